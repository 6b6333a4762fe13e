// The insert commands the slash menu offers, in menu order, and the filter
// that picks those a query names.
export const slashCommands = [
  { id: 'highlight', label: '高亮块', icon: 'highlight', aliases: '高亮区块 note highlight callout gaoliang glk kuai' },
  { id: 'image', label: '插入图片', icon: 'image', aliases: 'image photo tupian' },
  { id: 'table', label: '插入表格', icon: 'table', aliases: 'table grid biaoge bg' },
  { id: 'math', label: '插入公式', icon: 'code', aliases: 'math latex formula gongshi' },
];

// An empty query matches every command.
export function matchingCommands(query) {
  const needle = query.toLowerCase();
  return slashCommands.filter(({ label, aliases }) => `${label} ${aliases}`.toLowerCase().includes(needle));
}
