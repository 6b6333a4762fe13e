// What one export may hold, for both writers (pages for the PDF alone); each
// limit fails the whole export with its text.
export const maxPages = 36;
export const tooManyPages = 'PDF 最多生成 36 页，请拆分文档。';
export const maxImages = 12;
export const tooManyImages = '每次最多导出 12 张本机图片。';
export const maxAudio = 12;
export const tooManyAudio = '每次最多导出 12 条音频。';
