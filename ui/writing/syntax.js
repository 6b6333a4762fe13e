// The syntax nodes around a position, innermost first.
import { syntaxTree } from '@codemirror/language';

// From the innermost node that ends at or contains `pos` (looking left of
// it) up to the document node.
export function nodesAt(state, pos) {
  const nodes = [];
  for (let node = syntaxTree(state).resolveInner(pos, -1); node; node = node.parent) nodes.push(node);
  return nodes;
}

export function within(nodes, names) {
  return nodes.some((node) => names.includes(node.name));
}
