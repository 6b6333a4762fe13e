// The slash menu of the writing editor.
export function hideSlash() {
  document.getElementById('slash-menu').hidden = true;
}

// Called on every cursor report of the writing editor; the menu itself is still to come.
export function scheduleSlash() {}
