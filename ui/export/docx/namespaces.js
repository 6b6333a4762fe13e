// The Office Open XML namespaces (ECMA-376, transitional).
const openxml = 'http://schemas.openxmlformats.org';

export const ns = {
  w: `${openxml}/wordprocessingml/2006/main`,
  r: `${openxml}/officeDocument/2006/relationships`,
  relationships: `${openxml}/package/2006/relationships`,
  contentTypes: `${openxml}/package/2006/content-types`,
  wp: `${openxml}/drawingml/2006/wordprocessingDrawing`,
  a: `${openxml}/drawingml/2006/main`,
  pic: `${openxml}/drawingml/2006/picture`,
};

export const relationType = (kind) => `${ns.r}/${kind}`;
