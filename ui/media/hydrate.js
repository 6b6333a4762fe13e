// Loads an attachment entry's bytes once, however many callers ask.
const missing = '草稿附件已缺失';

async function load(entry, read) {
  const bytes = await read(entry.id);
  if (!bytes) throw new Error(missing);
  entry.file = new File([bytes], entry.name, { type: entry.type });
  entry.url = URL.createObjectURL(entry.file);
  return entry;
}

// `read(id)` resolves to the bytes (a buffer or a blob) or to nothing.
export function hydrateWith(read) {
  return (entry) => {
    if (entry.file) return Promise.resolve(entry);
    entry.loading ??= load(entry, read).finally(() => {
      delete entry.loading;
    });
    return entry.loading;
  };
}
