// Words, paragraphs and reading minutes as a reader sees them: every Han
// character is a word, and in Markdown only what is read counts.
import { markdownLanguage } from './markdown.js';

// Longer Markdown falls back to the plain rule, so the parse stays cheap.
const parsedLimit = 32000;
const wordsPerMinute = 350;

// Addresses, references, tags and fence info strings are not read.
const unread = new Set(['URL', 'LinkTitle', 'LinkReference', 'LinkDefinition', 'Image', 'HTMLTag', 'CodeInfo']);
const han = /\p{Script=Han}/gu;
const word = /[\p{L}\p{N}]+(?:['’][\p{L}\p{N}]+)*/gu;
const blankLine = /\r?\n\s*\r?\n/;

function readMarkdown(source) {
  const pieces = [];
  let paragraphs = 0;
  let kept = 0;
  markdownLanguage.parser.parse(source).iterate({
    enter(node) {
      if (unread.has(node.name)) {
        pieces.push(source.slice(kept, node.from));
        kept = node.to;
        return false;
      }
      if (node.name === 'Paragraph') paragraphs += 1;
      return true;
    },
  });
  pieces.push(source.slice(kept));
  // Joined with spaces, so a cut never glues two words together.
  return { text: pieces.join(' '), paragraphs };
}

function readPlain(source) {
  const trimmed = source.trim();
  return { text: source, paragraphs: trimmed === '' ? 0 : trimmed.split(blankLine).length };
}

function countWords(text) {
  return text.replace(han, ' 字 ').match(word)?.length ?? 0;
}

export function measure(source, isMarkdown) {
  const { text, paragraphs } = isMarkdown && source.length <= parsedLimit ? readMarkdown(source) : readPlain(source);
  const words = countWords(text);
  return { words, paragraphs, minutes: Math.ceil(words / wordsPerMinute) };
}
