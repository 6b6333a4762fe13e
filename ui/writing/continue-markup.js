// Enter at the end of a line continues the Markdown around it: list items,
// quotes and highlight blocks. Declining leaves Enter to the default binding.
import { closingMarker } from './highlight-block.js';
import { nodesAt, within } from './syntax.js';

const listPrefix = /^([\t ]*)([-+*]|\d+[.)])([\t ]+|$)(\[[ xX]\](?:[\t ]+|$))?/;
const quotePrefix = /^([\t ]*(?:>[\t ]*)+)(.*)$/;
const lastQuoteLevel = />[\t ]*$/;
const hasText = (text) => /\S/.test(text);

function nextMarker(marker) {
  const numbered = /^(\d+)([.)])$/.exec(marker);
  return numbered ? `${Number(numbered[1]) + 1}${numbered[2]}` : marker;
}

// Replaces from..to and leaves the cursor after the inserted text.
function write(view, from, to, insert) {
  view.dispatch({
    changes: { from, to, insert },
    selection: { anchor: from + insert.length },
    scrollIntoView: true,
    userEvent: 'input',
  });
  return true;
}

function continueHighlight(view, line, block) {
  const { doc } = view.state;
  if (line.from === block.from || closingMarker.test(line.text)) return false;
  if (hasText(line.text)) return write(view, line.to, line.to, '\n');
  if (line.number < doc.lines) {
    // A blank last line before ":::" closes the block above the cursor.
    const next = doc.line(line.number + 1);
    if (next.to === block.to && closingMarker.test(next.text)) return write(view, line.from, next.to, `${next.text}\n`);
    return false;
  }
  // A blank last line of an unclosed block closes it.
  if (line.to === block.to) return write(view, line.from, line.to, ':::\n');
  return false;
}

function continueList(view, line, prefix, nodes, item) {
  if (hasText(line.text.slice(prefix[0].length))) {
    const task = prefix[4] ? '[ ] ' : '';
    return write(view, line.to, line.to, `\n${prefix[1]}${nextMarker(prefix[2])} ${task}`);
  }
  // An empty item moves out to the enclosing list, continuing its numbering,
  // or ends the list.
  const outer = nodes.slice(nodes.indexOf(item) + 1).find((node) => node.name === 'ListItem');
  const outerPrefix = outer && listPrefix.exec(view.state.doc.lineAt(outer.from).text);
  const lifted = outerPrefix ? `${outerPrefix[1]}${nextMarker(outerPrefix[2])} ` : '';
  return write(view, line.from, line.to, lifted);
}

function continueQuote(view, line, [, prefix, rest]) {
  if (hasText(rest)) return write(view, line.to, line.to, `\n${prefix}`);
  return write(view, line.from, line.to, prefix.replace(lastQuoteLevel, ''));
}

export function continueMarkup(view) {
  const { state } = view;
  const { main } = state.selection;
  if (view.composing || state.selection.ranges.length > 1 || !main.empty) return false;
  const line = state.doc.lineAt(main.head);
  if (main.head !== line.to) return false;
  const nodes = nodesAt(state, main.head);
  const block = nodes.find((node) => node.name === 'HighlightBlock');
  if (block) return continueHighlight(view, line, block);
  if (within(nodes, ['FencedCode', 'CodeBlock', 'HTMLBlock'])) return false;
  const item = nodes.find((node) => node.name === 'ListItem');
  const prefix = item && listPrefix.exec(line.text);
  if (prefix) return continueList(view, line, prefix, nodes, item);
  const quote = quotePrefix.exec(line.text);
  if (quote && within(nodes, ['Blockquote'])) return continueQuote(view, line, quote);
  return false;
}
