// The inspector column. It stays empty until its outline, details and metrics
// are built.
export function refreshInspector() {}

// Label and value pairs for the details.
export function updateDraftStats() {
  return [];
}

export function showDetails() {}
