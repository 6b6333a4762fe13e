// The workspace as browser mode keeps it: one record in IndexedDB, and the
// localStorage key earlier versions used. Each function runs in the page.

// An init script: the tab's first load finds `text` stored (or nothing, for
// null) and `legacy` under the old key; reloads keep what the page wrote.
// Written inside the database's creation, which the page's own opening waits
// for, and with the store's own put, so a watcher installed later sees only
// the page's writes.
export function seedWorkspace([text, legacy]) {
  if (sessionStorage.getItem('vessa-seeded')) return;
  sessionStorage.setItem('vessa-seeded', 'yes');
  if (legacy === null) localStorage.removeItem('vessa-markdown-workspace-v1');
  else localStorage.setItem('vessa-markdown-workspace-v1', legacy);
  const put = IDBObjectStore.prototype.put;
  const request = indexedDB.open('vessa-markdown-workspace', 1);
  request.onupgradeneeded = () => {
    const store = request.result.createObjectStore('workspace');
    if (text !== null) put.call(store, text, 'snapshot');
  };
  request.onsuccess = () => request.result.close();
}

// The stored record's text, or null.
export function readStoredText() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('vessa-markdown-workspace', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('workspace');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const database = request.result;
      const read = database.transaction('workspace').objectStore('workspace').get('snapshot');
      read.onsuccess = () => {
        database.close();
        resolve(read.result ?? null);
      };
      read.onerror = () => reject(read.error);
    };
  });
}

// An init script: records every write of the workspace record in
// `window.recorded.writes`, marked once committed. Its time is that of the
// opening of the database it went through, which the page does in the same
// task that takes the snapshot. While `window.refuseStorage` is set a write is
// put and its transaction aborted, as a full disk or quota would end it.
export function watchWrites() {
  window.recorded ??= {};
  window.recorded.writes = [];
  window.refuseStorage = false;
  let opened = null;
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    opened = performance.now();
    return open.apply(this, args);
  };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    const request = put.call(this, value, key);
    if (this.name !== 'workspace') return request;
    if (window.refuseStorage) {
      this.transaction.abort();
      return request;
    }
    const write = { at: opened, value, committed: false };
    window.recorded.writes.push(write);
    this.transaction.addEventListener('complete', () => { write.committed = true; });
    return request;
  };
}

// Waits until the page has committed `count` writes in all.
export function committedWrites(page, count) {
  return page.waitForFunction(
    (expected) => window.recorded.writes.filter((write) => write.committed).length >= expected, count);
}

// Replaces the stored record with `text`, as a page that owns the workspace
// would.
export function storeText(text) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('vessa-markdown-workspace', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('workspace');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const database = request.result;
      const transaction = database.transaction('workspace', 'readwrite');
      transaction.objectStore('workspace').put(text, 'snapshot');
      transaction.oncomplete = () => {
        database.close();
        resolve();
      };
      transaction.onabort = () => reject(transaction.error);
    };
  });
}
