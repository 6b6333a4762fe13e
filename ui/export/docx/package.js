// The package's bookkeeping parts: content types and relationships.
import { declaration, xml } from './xml.js';
import { ns, relationType } from './namespaces.js';

// `entries`: [{ id, type, target }], type one of the relationship kinds.
export function relations(entries) {
  const items = entries.map(({ id, type, target }) => `<Relationship Id="${id}" Type="${relationType(type)}" Target="${target}"/>`);
  return `${declaration}<Relationships xmlns="${ns.relationships}">${items.join('')}</Relationships>`;
}

export const packageRelations = () => relations([{ id: 'rId1', type: 'officeDocument', target: 'word/document.xml' }]);

export function documentRelations(media) {
  return relations([
    { id: 'rIdStyles', type: 'styles', target: 'styles.xml' },
    ...media.images.map((image) => ({ id: `rIdMedia${image.number}`, type: 'image', target: image.path })),
    ...media.audio.map((audio) => ({ id: `rIdAudio${audio.number}`, type: 'audio', target: audio.path })),
  ]);
}

const wordprocessing = 'application/vnd.openxmlformats-officedocument.wordprocessingml';

export function contentTypes(media) {
  const overrides = media.audio.map((audio) => `<Override PartName="/word/${audio.path}" ContentType="${xml(audio.type)}"/>`);
  return `${declaration}<Types xmlns="${ns.contentTypes}">`
    + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    + '<Default Extension="xml" ContentType="application/xml"/>'
    + '<Default Extension="png" ContentType="image/png"/>'
    + `<Override PartName="/word/document.xml" ContentType="${wordprocessing}.document.main+xml"/>`
    + `<Override PartName="/word/styles.xml" ContentType="${wordprocessing}.styles+xml"/>`
    + `${overrides.join('')}</Types>`;
}
