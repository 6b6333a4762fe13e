// Line breaking by measured width: at blanks where it can, between
// characters where a run alone is wider than the line (Chinese text has no
// blanks). A blank at a break is dropped; an empty text is one empty line.
export function* wrap(context, text, maxWidth) {
  const fits = (candidate) => context.measureText(candidate).width <= maxWidth;
  let line = '';
  for (const run of text.match(/\s+|\S+/gu) ?? []) {
    if (fits(line + run)) {
      line += run;
    } else if (fits(run)) {
      if (line) yield line;
      line = /^\s/u.test(run) ? '' : run;
    } else {
      for (const character of run) {
        if (line && !fits(line + character)) {
          yield line;
          line = '';
        }
        line += character;
      }
    }
  }
  yield line;
}
