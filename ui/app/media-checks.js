// What an attachment file may be, and how its name and reference are written.
export const maxMediaBytes = 6291456;
export const maxMediaPerDocument = 64;

export const mediaAccept = {
  image: 'image/png,image/jpeg,image/gif,image/webp,image/avif',
  audio: 'audio/mpeg,audio/wav,audio/mp4,audio/ogg,audio/x-m4a,.m4a',
};

const imageTypes = new Set(mediaAccept.image.split(','));
const audioTypes = new Set(['audio/mpeg', 'audio/wav', 'audio/mp4', 'audio/ogg', 'audio/x-m4a']);

// The type an attachment is stored with: browsers report WAV under an old
// name, and some report nothing for M4A.
export function mediaType(file) {
  if (file.type === 'audio/x-wav') return 'audio/wav';
  if (file.type === '' && /\.m4a$/i.test(file.name)) return 'audio/mp4';
  return file.type;
}

const typesByExtension = new Map(Object.entries({
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', webp: 'image/webp', avif: 'image/avif',
  mp3: 'audio/mpeg', wav: 'audio/wav', m4a: 'audio/mp4', mp4: 'audio/mp4', ogg: 'audio/ogg', oga: 'audio/ogg',
}));

// The type a file named `name` has by its extension, as a browser would report
// it; '' for anything else. For files that come without one, as from the host.
export function typeOfName(name) {
  const extension = /\.([^.]+)$/.exec(name)?.[1].toLowerCase();
  return typesByExtension.get(extension) ?? '';
}

// "image", "audio", or null for anything else.
export function kindOfType(type) {
  if (imageTypes.has(type)) return 'image';
  if (audioTypes.has(type)) return 'audio';
  return null;
}

export function mediaKind(file) {
  return kindOfType(mediaType(file));
}

// Characters that would end the reference or the path early, or turn it into
// something else: a backtick opens inline code, which hides the whole link.
const unsafe = /[()[\]<>\\/\r\n#%?`]/g;

export function safeMediaName(name) {
  return name.replace(unsafe, '_');
}

// The angle brackets keep spaces in the path legal.
export function mediaReference(kind, name) {
  return `\n\n${kind === 'image' ? '!' : ''}[${name}](<./assets/${name}>)\n`;
}
