// Text for XML parts. Characters XML 1.0 cannot hold (controls other than tab,
// LF and CR, lone surrogates, U+FFFE and U+FFFF) become U+FFFD, so a stray
// byte in a document never makes the whole package unreadable.
const special = /[&<>"'\0-\x08\x0B\x0C\x0E-\x1F\uD800-\uDFFF\uFFFE\uFFFF]/gu;
const entities = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' };

export function xml(value) {
  return String(value).replace(special, (found) => entities[found] ?? '\uFFFD');
}

export const declaration = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';
