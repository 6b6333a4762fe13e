// The DOCX writer: export blocks in, an editable WordprocessingML package out.
import { documentXML } from './document.js';
import { createMedia } from './media.js';
import { contentTypes, documentRelations, packageRelations } from './package.js';
import { styles } from './styles.js';
import { zip } from './zip.js';

const docxType = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

async function exportDocx(blocks, checkpoint) {
  const media = createMedia();
  const document = await documentXML(blocks, media, checkpoint);
  const parts = [
    { name: '[Content_Types].xml', data: contentTypes(media) },
    { name: '_rels/.rels', data: packageRelations() },
    { name: 'word/_rels/document.xml.rels', data: documentRelations(media) },
    { name: 'word/styles.xml', data: styles() },
    { name: 'word/document.xml', data: document },
    ...media.files.map((file) => ({ name: `word/${file.path}`, data: file.data })),
  ];
  return new Blob(zip(parts, checkpoint), { type: docxType });
}

window.VessaWriteDOCX = exportDocx;
