// Loads an attachment entry's bytes once, however many callers ask: callers of
// one entry share its load, entries of one id share the read.
const missing = '草稿附件已缺失';

// `read(id)` resolves to the bytes (a buffer or a blob) or to nothing.
export function hydrateWith(read) {
  const reading = new Map();
  const readOnce = (id) => {
    if (!reading.has(id)) reading.set(id, read(id).finally(() => reading.delete(id)));
    return reading.get(id);
  };

  async function load(entry) {
    const bytes = await readOnce(entry.id);
    if (!bytes) throw new Error(missing);
    entry.file = new File([bytes], entry.name, { type: entry.type });
    entry.url = URL.createObjectURL(entry.file);
    return entry;
  }

  return (entry) => {
    if (entry.file) return Promise.resolve(entry);
    entry.loading ??= load(entry).finally(() => {
      delete entry.loading;
    });
    return entry.loading;
  };
}
