// Hands a generated file to the host's save panel, as Base64 inside JSON.
const maxExportBytes = 33554432;

function readDataAddress(blob) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = reader.onabort = () => reject(new Error('无法读取导出数据'));
    reader.readAsDataURL(blob);
  });
}

// Resolves to true when the host wrote the file, false when the panel was dismissed.
export async function exportBlob(invoke, blob, name) {
  if (blob.size > maxExportBytes) throw new Error('导出文件超过 32 MiB');
  const address = await readDataAddress(blob);
  return invoke('save_export', { name, base64: address.slice(address.indexOf(',') + 1) });
}
