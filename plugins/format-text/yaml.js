// YAML: the `yaml` package parses and rewrites; its concrete syntax tree,
// which keeps every offset, gives the preview tokens.
import { Composer, Parser } from 'yaml';
import { Problem, pushToken } from './problem.js';

const numberPattern = /^(?:[-+]?(?:\.[0-9]+|[0-9]+(?:\.[0-9]*)?)(?:[eE][-+]?[0-9]+)?|0x[0-9a-fA-F]+|0o[0-7]+|[-+]?\.(?:inf|Inf|INF)|\.(?:nan|NaN|NAN))$/;
const literalPattern = /^(?:true|True|TRUE|false|False|FALSE|null|Null|NULL|~)$/;
const punctuationTypes = new Set([
  'seq-item-ind', 'map-value-ind', 'explicit-key-ind', 'flow-map-start', 'flow-map-end', 'flow-seq-start',
  'flow-seq-end', 'comma', 'doc-start', 'doc-end', 'block-scalar-header',
]);
const metaTypes = new Set(['anchor', 'tag', 'alias', 'directive', 'directive-line']);

function plainRole(text) {
  if (numberPattern.test(text)) return 'code-number';
  if (literalPattern.test(text)) return 'code-literal';
  return 'code-string';
}

function roleOf(token, isKey) {
  switch (token.type) {
    case 'scalar': return isKey ? 'code-key' : plainRole(token.source);
    case 'single-quoted-scalar':
    case 'double-quoted-scalar': return isKey ? 'code-key' : 'code-string';
    case 'block-scalar': return 'code-string';
    case 'comment': return 'code-comment';
    default:
      if (punctuationTypes.has(token.type)) return 'code-punctuation';
      return metaTypes.has(token.type) ? 'code-meta' : null;
  }
}

// The parts of a tree node, in source order, each marked when it is a key.
function partsOf(token) {
  const parts = [];
  const push = (part, isKey = false) => { if (part) parts.push({ token: part, isKey }); };
  switch (token.type) {
    case 'document':
      token.start.forEach((part) => push(part));
      push(token.value);
      break;
    case 'block-map':
    case 'block-seq':
    case 'flow-collection':
      if (token.type === 'flow-collection') push(token.start);
      for (const item of token.items) {
        item.start.forEach((part) => push(part));
        push(item.key, true);
        item.sep?.forEach((part) => push(part));
        push(item.value);
      }
      break;
    case 'block-scalar':
      token.props.forEach((part) => push(part));
      return parts;
    default:
  }
  token.end?.forEach((part) => push(part));
  return parts;
}

const isCollection = (token) => token.type === 'block-map' || token.type === 'block-seq' || token.type === 'flow-collection';

// The composer recurses once per level; deeper trees would exhaust a
// worker's stack, which in browsers is smaller than in Node.
const depthLimit = 256;

function tooDeep(tree) {
  const pending = tree.map((token) => ({ token, depth: 0 }));
  while (pending.length > 0) {
    const { token, depth } = pending.pop();
    const inner = depth + (isCollection(token) ? 1 : 0);
    if (inner > depthLimit) return token;
    for (const part of partsOf(token)) pending.push({ token: part.token, depth: inner });
  }
  return null;
}

// A block scalar's offset is its header's; its body follows its props.
function bodyStart(token) {
  const last = token.props[token.props.length - 1];
  return last ? last.offset + last.source.length : token.offset;
}

// Every source token of the tree in source order; a stack, so deep nesting
// cannot exhaust the call stack.
function collectTokens(source, tree, visible) {
  const tokens = [];
  const pending = tree.map((token) => ({ token, isKey: false })).reverse();
  while (pending.length > 0) {
    const { token, isKey } = pending.pop();
    if (token.offset >= visible) break;
    const role = roleOf(token, isKey);
    if (role && typeof token.source === 'string') {
      const start = token.type === 'block-scalar' ? bodyStart(token) : token.offset;
      pushToken(tokens, source, start, start + token.source.length, role, visible);
    }
    const parts = partsOf(token);
    for (let index = parts.length - 1; index >= 0; index -= 1) pending.push(parts[index]);
  }
  // A block scalar's header is one of its parts yet comes before its body.
  return tokens.sort((a, b) => a.index - b.index);
}

function parse(source) {
  const tree = Array.from(new Parser().parse(source));
  const deep = tooDeep(tree);
  if (deep) return { tree, documents: [], problem: new Problem(source, deep.offset, `嵌套超过 ${depthLimit} 层`) };
  const documents = Array.from(new Composer().compose(tree));
  const errors = documents.flatMap((document) => document.errors);
  const first = errors.reduce((best, error) => (!best || error.pos[0] < best.pos[0] ? error : best), null);
  const problem = first && new Problem(source, first.pos[0], first.message.split('\n')[0]);
  return { tree, documents, problem };
}

export const yaml = {
  format(source) {
    const { documents, problem } = parse(source);
    if (problem) throw problem;
    return documents.map((document) => document.toString({ indent: 2, lineWidth: 0, flowCollectionPadding: false })).join('');
  },
  preview(source, visible) {
    const { tree, problem } = parse(source);
    return { tokens: collectTokens(source, tree, visible), error: problem ? problem.message : null };
  },
};
