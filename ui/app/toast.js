// The one toast: a new message replaces the text and restarts the timer.
const shownFor = 3800;
let toastTimer;

export function flash(text) {
  clearTimeout(toastTimer);
  const toast = document.getElementById('toast');
  toast.textContent = text;
  toast.hidden = false;
  toastTimer = setTimeout(() => {
    toast.hidden = true;
  }, shownFor);
}

// What a failure says: an error's message, or the text a host answer carried.
export function messageOf(failure) {
  return failure instanceof Error ? failure.message : String(failure);
}
