// The whole document as one string, built from the strings of its parts.
// An edit replaces only the parts on the path to the changed lines, so the
// rest keep their strings and a new text costs a few joins, not a walk over
// every line.
const texts = new WeakMap();

export function documentText(doc) {
  let text = texts.get(doc);
  if (text === undefined) {
    // Joined with `+`, which links the parts instead of copying them.
    if (doc.children) {
      text = documentText(doc.children[0]);
      for (let i = 1; i < doc.children.length; i += 1) text += '\n' + documentText(doc.children[i]);
    } else {
      text = doc.toString();
    }
    texts.set(doc, text);
  }
  return text;
}
