// Browser mode: attachment bytes in IndexedDB, one record per id, the picked
// file object itself.
const databaseName = 'vessa-markdown-attachments';
const storeName = 'files';

let opening = null;
// Ids written by this page: their references may not have reached the
// workspace yet, so pruning leaves them alone.
const written = new Set();

function request(operation) {
  return new Promise((resolve, reject) => {
    operation.onsuccess = () => resolve(operation.result);
    operation.onerror = () => reject(operation.error);
  });
}

// One open per page; a failed open is forgotten so the next call tries again.
function database() {
  opening ??= new Promise((resolve, reject) => {
    const open = indexedDB.open(databaseName, 1);
    open.onupgradeneeded = () => open.result.createObjectStore(storeName);
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  }).catch((failure) => {
    opening = null;
    throw failure;
  });
  return opening;
}

function finished(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error);
  });
}

function randomId() {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export async function storeInBrowser(file) {
  const db = await database();
  const id = randomId();
  const transaction = db.transaction(storeName, 'readwrite');
  transaction.objectStore(storeName).put(file, id);
  written.add(id);
  await finished(transaction);
  return id;
}

// Resolves to the stored file, or undefined when there is none.
export async function readFromBrowser(id) {
  const db = await database();
  return request(db.transaction(storeName, 'readonly').objectStore(storeName).get(id));
}

// Deletes every record whose id is neither kept nor written by this page, in
// one transaction, so a store cannot slip between the listing and the deletes.
export async function pruneBrowser(keep) {
  const db = await database();
  const transaction = db.transaction(storeName, 'readwrite');
  const files = transaction.objectStore(storeName);
  const ids = await request(files.getAllKeys());
  for (const id of ids) if (!keep.has(id) && !written.has(id)) files.delete(id);
  await finished(transaction);
}
