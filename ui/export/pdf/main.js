// The PDF writer.
window.VessaWritePDF = async () => {
  throw new Error('导出功能暂未实现');
};
