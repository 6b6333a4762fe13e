// The DOCX writer: export blocks in, an editable WordprocessingML package out.
import { textBlock } from './body.js';
import { createMedia } from './media.js';
import { contentTypes, documentRelations, packageRelations } from './package.js';
import { styles } from './styles.js';
import { declaration } from './xml.js';
import { ns } from './namespaces.js';
import { zip } from './zip.js';

const docxType = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const yieldEvery = 160;
const section = '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
  + '<w:pgMar w:top="1260" w:right="1340" w:bottom="1260" w:left="1340" w:header="500" w:footer="500" w:gutter="0"/></w:sectPr>';

// A message rather than a timer: timers nested this deep are clamped to 4 ms.
function nextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

async function body(blocks, media, checkpoint) {
  const parts = [];
  for (let index = 0; index < blocks.length; index += 1) {
    if (index > 0 && index % yieldEvery === 0) await nextTask();
    checkpoint();
    const block = blocks[index];
    if (block.kind === 'image') parts.push(await media.image(block, checkpoint));
    else if (block.kind === 'audio') parts.push(await media.sound(block));
    else parts.push(textBlock(block));
  }
  return parts.length ? parts.join('') : '<w:p/>';
}

async function exportDocx(blocks, checkpoint) {
  const media = createMedia();
  const content = await body(blocks, media, checkpoint);
  const document = `${declaration}<w:document xmlns:w="${ns.w}" xmlns:r="${ns.r}" xmlns:wp="${ns.wp}" xmlns:a="${ns.a}" xmlns:pic="${ns.pic}">`
    + `<w:body>${content}${section}</w:body></w:document>`;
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
