// The icon set: stroke paths in a 24 × 24 view box, drawn without fill in the
// current text colour (see paintIcon). Rounded rectangles and dots are arcs so
// every icon stays a single path.
const frame = 'M6 5h12a2.5 2.5 0 0 1 2.5 2.5v9a2.5 2.5 0 0 1-2.5 2.5H6a2.5 2.5 0 0 1-2.5-2.5v-9A2.5 2.5 0 0 1 6 5Z';
const page = 'M14 3.5H7.5a2 2 0 0 0-2 2v13a2 2 0 0 0 2 2h9a2 2 0 0 0 2-2V8ZM14 3.5V8h4.5';
const tray = 'M4.5 15v2.5a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2V15';
const dot = (x, y) => `M${x - 0.8} ${y}a.8.8 0 1 0 1.6 0a.8.8 0 1 0-1.6 0`;

export const icons = {
  sidebar: `${frame}M9.5 5v14`,
  outline: `${dot(5, 7)}${dot(5, 12)}${dot(5, 17)}M9 7h10.5M9 12h10.5M9 17h10.5`,
  search: 'M4.5 10.5a6 6 0 1 0 12 0a6 6 0 1 0-12 0M14.8 14.8 20 20',
  layout: `${frame}M9.2 5v14M14.8 5v14`,
  moon: 'M19.5 14.5A7.5 7.5 0 0 1 9.5 4.5a7.9 7.9 0 1 0 10 10Z',
  sun:
    'M8.5 12a3.5 3.5 0 1 0 7 0a3.5 3.5 0 1 0-7 0M12 3.5V6M12 18v2.5M3.5 12H6M18 12h2.5' +
    'M5.99 5.99l1.77 1.77M16.24 16.24l1.77 1.77M5.99 18.01l1.77-1.77M16.24 7.76l1.77-1.77',
  folder: 'M3.5 7.5a2 2 0 0 1 2-2h3.6l2 2.2h7.4a2 2 0 0 1 2 2V17a2 2 0 0 1-2 2h-13a2 2 0 0 1-2-2Z',
  plus: 'M12 5v14M5 12h14',
  file: `${page}M9 13h6M9 16.5h4`,
  markdown: `${page}M8 17.5v-5l2 2.2 2-2.2v5M15.2 12v5.5M13.8 16.1l1.4 1.4 1.4-1.4`,
  highlight: 'M9 10l6-6 5 5-6 6ZM9 10l-2.5 4.5 3 3L14 15M6.5 14.5 5 19h2.5l2-1.5M13 20.5h7',
  table: 'M6 5h12a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2ZM4 9.7h16M4 14.3h16M12 5v14',
  copy:
    'M15.5 8.5v-2a2 2 0 0 0-2-2h-7a2 2 0 0 0-2 2v7a2 2 0 0 0 2 2h2' +
    'M10.5 8.5h7a2 2 0 0 1 2 2v7a2 2 0 0 1-2 2h-7a2 2 0 0 1-2-2v-7a2 2 0 0 1 2-2Z',
  format: 'M4.5 6h15M8.5 10h11M8.5 14h11M4.5 18h15',
  code: 'M8 7.5 3.5 12 8 16.5M16 7.5l4.5 4.5-4.5 4.5M13.5 5.5l-3 13',
  plugin: 'M9 3.5V7M15 3.5V7M6.5 7h11v3.5a5.5 5.5 0 0 1-11 0ZM12 16v4.5',
  chevron: 'M9.5 6l6 6-6 6',
  layers: 'M12 3.5l8 4-8 4-8-4ZM4 12l8 4 8-4M4 16.5l8 4 8-4',
  close: 'M6.5 6.5l11 11M17.5 6.5l-11 11',
  attach: 'M17 8v7.5a5 5 0 0 1-10 0V6.5a3 3 0 0 1 6 0V15a1 1 0 0 1-2 0V8.5',
  download: `M12 4v11M7.5 10.5 12 15l4.5-4.5${tray}`,
  export: `M12 15V4M7.5 8.5 12 4l4.5 4.5${tray}`,
  more: `${dot(6, 12)}${dot(12, 12)}${dot(18, 12)}`,
  archive:
    'M4.5 5h15a1 1 0 0 1 1 1v2.5a1 1 0 0 1-1 1h-15a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1Z' +
    'M5 9.5v8a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2v-8M10 13h4',
  image: `${frame}M7.4 9.5a1.6 1.6 0 1 0 3.2 0a1.6 1.6 0 1 0-3.2 0M3.5 16 8 11.5l7.5 7.5M13 16.5l3-3 4.5 3`,
  audio: 'M9 17.5V6l10-2v11.5M4 17.5a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0-5 0M14 15.5a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0-5 0',
};
