// Shortcut hints in the platform's own spelling: the command key on macOS,
// Ctrl everywhere else. The keys themselves take either modifier (keys.js).
const platform = navigator.userAgentData?.platform ?? navigator.platform ?? '';
const mac = /^mac/i.test(platform) || document.documentElement.dataset.desktop === 'mac';

// `key` as the label of a shortcut: "⌘K" or "Ctrl+K", with Shift "⇧⌘F" or
// "Ctrl+Shift+F".
export function shortcut(key, shift = false) {
  if (mac) return `${shift ? '⇧' : ''}⌘${key}`;
  return `Ctrl+${shift ? 'Shift+' : ''}${key}`;
}

// The page's own hints; the sidebar's key cap spaces the command key from its letter.
export function showShortcutLabels() {
  document.getElementById('command-button').title = `命令面板 · ${shortcut('K')}`;
  document.querySelector('#quick-open kbd').textContent = mac ? '⌘ K' : shortcut('K');
}
