// The main document part: the blocks in order, then the A4 section.
import { textBlock } from './body.js';
import { declaration } from './xml.js';
import { ns } from './namespaces.js';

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

export async function documentXML(blocks, media, checkpoint) {
  const content = await body(blocks, media, checkpoint);
  return `${declaration}<w:document xmlns:w="${ns.w}" xmlns:r="${ns.r}" xmlns:wp="${ns.wp}" xmlns:a="${ns.a}" xmlns:pic="${ns.pic}">`
    + `<w:body>${content}${section}</w:body></w:document>`;
}
