// Loads an export script on first use and keeps its entry function for the
// page's life. A failed load leaves nothing behind, so the next export tries
// again from scratch.
const unavailable = '无法加载本地插件文件，请检查原型目录是否完整。';

// Script path → pending or finished load of its entry function.
const loaded = new Map();

function appendScript(path) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = path;
    script.onload = () => resolve(script);
    script.onerror = () => {
      script.remove();
      reject(new Error(unavailable));
    };
    document.head.append(script);
  });
}

async function loadEntry(path, readEntry) {
  const script = await appendScript(path);
  let entry;
  try {
    entry = readEntry();
    if (typeof entry !== 'function') throw new Error('Invalid plugin entry');
  } catch {
    script.remove();
    throw new Error(unavailable);
  }
  return entry;
}

export function load(path, readEntry) {
  if (!loaded.has(path)) {
    const pending = loadEntry(path, readEntry);
    loaded.set(path, pending);
    pending.catch(() => loaded.delete(path));
  }
  return loaded.get(path);
}
