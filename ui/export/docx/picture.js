// An inline picture: the paragraph that shows embedded image `number`.
import { xml } from './xml.js';
import { ns } from './namespaces.js';

const emuPerPixel = 9525;

export function imageXML(number, caption, width, height) {
  const cx = width * emuPerPixel;
  const cy = height * emuPerPixel;
  const text = xml(caption);
  return `<w:p><w:r><w:drawing><wp:inline><wp:extent cx="${cx}" cy="${cy}"/>`
    + `<wp:docPr id="${number}" name="Image ${number}" descr="${text}"/>`
    + `<a:graphic><a:graphicData uri="${ns.pic}"><pic:pic>`
    + `<pic:nvPicPr><pic:cNvPr id="${number}" name="${text}"/><pic:cNvPicPr/></pic:nvPicPr>`
    + `<pic:blipFill><a:blip r:embed="rIdMedia${number}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>`
    + `<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="${cx}" cy="${cy}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>`
    + '</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>';
}
