// JSON and JSON Lines: one lexer for tokens, checking and rewriting, so
// numbers and strings keep their exact spelling.
import { Problem, pushToken } from './problem.js';

const stringPattern = /"(?:[^"\\\u0000-\u001f]|\\(?:["\\/bfnrt]|u[0-9a-fA-F]{4}))*"/y;
const numberPattern = /-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?/y;
const literalPattern = /(?:true|false|null)(?![A-Za-z0-9_$])/y;
const wordPattern = /[A-Za-z0-9_$.+\-']+/y;
const punctuation = new Set(['{', '}', '[', ']', ',', ':']);
// Deep nesting makes pretty output grow with the square of the depth.
const outputLimit = 32 * 1024 * 1024;

function matchAt(pattern, source, at) {
  pattern.lastIndex = at;
  return pattern.test(source) ? pattern.lastIndex : -1;
}

function badString(source, start, to) {
  for (let at = start + 1; at < to; at += 1) {
    const code = source.charCodeAt(at);
    if (code === 0x22) break;
    if (code === 0x0a || code === 0x0d) return { end: at, problem: '字符串没有结束', at: start };
    if (code < 0x20) return { end: at + 1, problem: '字符串中有未转义的控制字符', at };
    if (code === 0x5c) {
      const next = source[at + 1];
      if (next === 'u' ? !/^[0-9a-fA-F]{4}$/.test(source.slice(at + 2, at + 6)) : !'"\\/bfnrt'.includes(next ?? 'x')) {
        return { end: at + 2, problem: '无效的转义', at };
      }
      at += 1;
    }
  }
  const close = source.indexOf('"', start + 1);
  return { end: close < 0 || close >= to ? to : close + 1, problem: '字符串没有结束', at: start };
}

// Lexemes of source[from, to): { kind, start, end } plus { problem, at } when bad.
export function lex(source, from, to) {
  const lexemes = [];
  let at = from;
  if (at === 0 && source.charCodeAt(0) === 0xfeff) at = 1;
  while (at < to) {
    const char = source[at];
    if (char === ' ' || char === '\t' || char === '\n' || char === '\r') {
      at += 1;
      continue;
    }
    let lexeme;
    if (punctuation.has(char)) lexeme = { kind: char, start: at, end: at + 1 };
    else if (char === '"') {
      const end = matchAt(stringPattern, source, at);
      lexeme = end > 0 && end <= to ? { kind: 'string', start: at, end } : { kind: 'bad', start: at, ...badString(source, at, to) };
    } else if (char === '-' || (char >= '0' && char <= '9')) {
      const end = matchAt(numberPattern, source, at);
      const word = Math.min(Math.max(matchAt(wordPattern, source, at), end), to);
      lexeme = end > 0 && end === word ? { kind: 'number', start: at, end } : { kind: 'bad', start: at, end: Math.max(word, at + 1), problem: '无效的数字', at };
    } else {
      const end = matchAt(literalPattern, source, at);
      if (end > 0 && end <= to) lexeme = { kind: 'literal', start: at, end };
      else {
        const word = Math.min(matchAt(wordPattern, source, at), to);
        const problem = char === "'" ? '字符串须用双引号' : '无法识别的内容';
        lexeme = { kind: 'bad', start: at, end: Math.max(word, at + 1), problem, at };
      }
    }
    lexemes.push(lexeme);
    at = lexeme.end;
  }
  return lexemes;
}

const VALUE = 0, FIRST_VALUE = 1, KEY = 2, FIRST_KEY = 3, COLON = 4, AFTER = 5, END = 6;
const isValueStart = (kind) => kind === '{' || kind === '[' || kind === 'string' || kind === 'number' || kind === 'literal';

// The first problem of one JSON value spelt by the lexemes, or null. `end` is
// where the text ends, for what is missing there.
export function firstProblem(lexemes, end) {
  const open = [];
  let expect = VALUE;
  const afterValue = () => (open.length === 0 ? END : AFTER);
  for (const lexeme of lexemes) {
    const { kind } = lexeme;
    if (kind === 'bad') return { at: lexeme.at, message: lexeme.problem };
    const problem = (message) => ({ at: lexeme.start, message });
    switch (expect) {
      case VALUE:
      case FIRST_VALUE:
        if (kind === '{' || kind === '[') {
          open.push(kind);
          expect = kind === '{' ? FIRST_KEY : FIRST_VALUE;
        } else if (isValueStart(kind)) expect = afterValue();
        else if (kind === ']' && expect === FIRST_VALUE) {
          open.pop();
          expect = afterValue();
        } else return problem(expect === VALUE && open.length > 0 && (kind === ']' || kind === '}') ? '逗号后缺少值' : '缺少值');
        break;
      case KEY:
      case FIRST_KEY:
        if (kind === 'string') expect = COLON;
        else if (kind === '}' && expect === FIRST_KEY) {
          open.pop();
          expect = afterValue();
        } else return problem(kind === '}' ? '逗号后缺少键' : '键必须是带双引号的字符串');
        break;
      case COLON:
        if (kind !== ':') return problem('键后缺少冒号');
        expect = VALUE;
        break;
      case AFTER: {
        const top = open[open.length - 1];
        const close = top === '{' ? '}' : ']';
        if (kind === ',') expect = top === '{' ? KEY : VALUE;
        else if (kind === close) {
          open.pop();
          expect = afterValue();
        } else return problem(`缺少逗号或 ${close}`);
        break;
      }
      default:
        return problem('多余的内容');
    }
  }
  if (expect === END) return null;
  if (open.length === 0) return { at: end, message: '没有内容' };
  return { at: end, message: expect === AFTER ? `缺少 ${open[open.length - 1] === '{' ? '}' : ']'}` : '内容不完整' };
}

function tokensOf(source, lexemes, visible, tokens) {
  for (let index = 0; index < lexemes.length; index += 1) {
    const { kind, start, end } = lexemes[index];
    if (start >= visible) break;
    let role = 'code-punctuation';
    if (kind === 'string') role = lexemes[index + 1]?.kind === ':' ? 'code-key' : 'code-string';
    else if (kind === 'number') role = 'code-number';
    else if (kind === 'literal') role = 'code-literal';
    else if (kind === 'bad') continue;
    pushToken(tokens, source, start, end, role, visible);
  }
}

function check(source, lexemes, end) {
  const problem = firstProblem(lexemes, end);
  if (problem) throw new Problem(source, problem.at, problem.message);
}

function pretty(source, lexemes) {
  const parts = [];
  const indents = [''];
  let length = 0;
  let depth = 0;
  const newline = () => {
    while (indents.length <= depth) indents.push(`${indents[indents.length - 1]}  `);
    parts.push('\n', indents[depth]);
    length += depth * 2 + 1;
  };
  for (let index = 0; index < lexemes.length; index += 1) {
    const { kind, start, end } = lexemes[index];
    if (length > outputLimit) throw new Error('格式化结果过大');
    if (kind === '{' || kind === '[') {
      const next = lexemes[index + 1].kind;
      if (next === '}' || next === ']') {
        parts.push(kind === '{' ? '{}' : '[]');
        index += 1;
        continue;
      }
      parts.push(kind);
      depth += 1;
      newline();
    } else if (kind === '}' || kind === ']') {
      depth -= 1;
      newline();
      parts.push(kind);
    } else if (kind === ',') {
      parts.push(',');
      newline();
    } else if (kind === ':') parts.push(': ');
    else {
      parts.push(source.slice(start, end));
      length += end - start;
    }
  }
  parts.push('\n');
  return parts.join('');
}

export const json = {
  format(source) {
    const lexemes = lex(source, 0, source.length);
    check(source, lexemes, source.length);
    return pretty(source, lexemes);
  },
  preview(source, visible) {
    const lexemes = lex(source, 0, source.length);
    const tokens = [];
    tokensOf(source, lexemes, visible, tokens);
    const problem = firstProblem(lexemes, source.length);
    return { tokens, error: problem && new Problem(source, problem.at, problem.message).message };
  },
};

// Lines holding something, as [start, end) without the line break.
function* filledLines(source) {
  for (let start = 0; start < source.length;) {
    const newline = source.indexOf('\n', start);
    const end = newline < 0 ? source.length : newline;
    if (source.slice(start, end).trim() !== '') yield [start, end];
    start = end + 1;
  }
}

export const jsonLines = {
  format(source) {
    const records = [];
    for (const [start, end] of filledLines(source)) {
      const lexemes = lex(source, start, end);
      check(source, lexemes, end);
      records.push(lexemes.map((lexeme) => source.slice(lexeme.start, lexeme.end)).join(''), '\n');
    }
    return records.join('');
  },
  preview(source, visible) {
    const tokens = [];
    let error = null;
    for (const [start, end] of filledLines(source)) {
      const lexemes = lex(source, start, end);
      if (start < visible) tokensOf(source, lexemes, visible, tokens);
      const problem = error ? null : firstProblem(lexemes, end);
      if (problem) error = new Problem(source, problem.at, problem.message).message;
      if (error && start >= visible) break;
    }
    return { tokens, error };
  },
};
