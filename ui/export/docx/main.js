// The DOCX writer.
window.VessaWriteDOCX = async () => {
  throw new Error('导出功能暂未实现');
};
