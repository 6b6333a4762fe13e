// The Markdown language of the writing editor: CommonMark, the GFM set and
// our highlight block. @lezer/markdown is not an LR grammar, so it is
// wrapped in a plain Language whose data facet is attached to the document
// node. Edits reparse only the blocks around them.
import { defineLanguageFacet, Language, languageDataProp } from '@codemirror/language';
import { GFM, parser } from '@lezer/markdown';
import { BlockReparser } from './block-reparse.js';
import { highlightBlock } from './highlight-block.js';

const data = defineLanguageFacet();

export const markdownLanguage = new Language(
  data,
  new BlockReparser(parser.configure([GFM, highlightBlock, { props: [languageDataProp.add({ Document: data })] }])),
  [],
  'markdown',
);
