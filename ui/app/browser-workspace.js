// Browser mode keeps the workspace in IndexedDB as one record, replaced whole
// in one transaction: a write that fails leaves the previous snapshot.
import { exceedsBytes, workspaceLimit, workspaceText, workspaceTooLarge } from './workspace-limits.js';

const databaseName = 'vessa-markdown-workspace';
const storeName = 'workspace';
const recordKey = 'snapshot';
// Where earlier versions kept the workspace; read once at start and dropped
// once the copy in the database is committed.
const legacyKey = 'vessa-markdown-workspace-v1';

function openDatabase() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(databaseName, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(storeName);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// Opens the database for one transaction only, so no connection stays open
// for a deletion or an upgrade elsewhere to wait on. Resolves to the result of
// the request `use` makes once the transaction has committed.
async function transact(mode, use) {
  const database = await openDatabase();
  try {
    const transaction = database.transaction(storeName, mode);
    const request = use(transaction.objectStore(storeName));
    await new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      // An abort without an error of its own is no cancellation of the user's.
      transaction.onabort = () => reject(transaction.error ?? new Error('浏览器数据库的写入已中止'));
    });
    return request.result;
  } finally {
    database.close();
  }
}

// The stored workspace as JSON text, or null when there is none.
export async function readBrowserWorkspace() {
  let text = await transact('readonly', (store) => store.get(recordKey));
  const legacy = localStorage.getItem(legacyKey);
  if (text === undefined && legacy !== null) {
    await transact('readwrite', (store) => store.put(legacy, recordKey));
    text = legacy;
  }
  if (legacy !== null) localStorage.removeItem(legacyKey);
  if (text === undefined) return null;
  if (exceedsBytes(text, workspaceLimit)) throw new Error(workspaceTooLarge);
  return text;
}

export async function writeBrowserWorkspace(snapshot) {
  const text = workspaceText(snapshot);
  try {
    await transact('readwrite', (store) => store.put(text, recordKey));
  } catch {
    throw new Error('当前浏览器无法保存草稿');
  }
}
