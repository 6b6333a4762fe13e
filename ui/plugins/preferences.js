// Saved plugin preferences: plugin id → { installed, enabled }. Read once
// when the page loads; storage that cannot be read or written is no reason
// to stop the page, so such failures fall back to defaults or are ignored.
const key = 'vessa-markdown-plugins';

function load() {
  try {
    const saved = JSON.parse(localStorage.getItem(key));
    return saved && typeof saved === 'object' && !Array.isArray(saved) ? saved : {};
  } catch {
    return {};
  }
}

const preferences = load();

export function savedPreference(id) {
  return Object.hasOwn(preferences, id) ? preferences[id] : undefined;
}

export function rememberSlot(slot) {
  preferences[slot.descriptor.id] = { installed: slot.installed, enabled: slot.enabled };
  try {
    localStorage.setItem(key, JSON.stringify(preferences));
  } catch {
    // Quota or privacy settings: the change still holds for this page.
  }
}
