// Realistic long Markdown for the typing benches: headings, paragraphs of
// Chinese and Latin text, lists and quotes, the same on every run.

// A small deterministic generator, so every run types into the same text.
function random(seed) {
  let state = seed;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const chinese = [
  '清晨六点半，码头比街道早醒。', '雾贴在水面，渡轮靠岸的声音先传过来。', '回程沿着旧仓库走，石阶的凹处还积着水。',
  '太阳照不到的地方，砖墙留着一整夜的湿气。', '我们在防波堤尽头停下，等第一班船掉头。', '记录的时候，风从西北来，潮位还在涨。',
  '试验的第二组数据比预想的稳定，误差在千分之三以内。', '下午把草稿整理成三段，删掉了重复的描述。',
];
const latin = [
  'The ferry turns slowly before the breakwater.', 'Notes are kept in plain text so they survive every tool.',
  'Measure twice, then write down what changed and why.', 'A quiet harbour at dawn sounds mostly like gulls.',
  'See `render()` and the **line window** for the large case.', 'Links such as [the guide](https://example.org/guide) stay short.',
];

// About `length` UTF-16 units. `mark` appears in every block, so a view
// showing any part of the text shows which document it is.
export function longMarkdown(mark, seed, length) {
  const next = random(seed);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const sentences = (count) => Array.from({ length: count }, () => pick(next() < 0.65 ? chinese : latin)).join(' ');
  const blocks = [`# ${mark} 长稿\n`];
  let size = blocks[0].length;
  for (let section = 1; size < length; section += 1) {
    const kind = next();
    let block;
    if (section % 9 === 1) block = `## ${mark} 第 ${section} 节 · ${pick(latin).slice(0, 24)}\n`;
    else if (kind < 0.55) block = `${mark} ${sentences(3 + Math.floor(next() * 4))}\n`;
    else if (kind < 0.7) block = Array.from({ length: 3 }, () => `- ${mark} ${sentences(1)}`).join('\n') + '\n';
    else if (kind < 0.8) block = Array.from({ length: 3 }, (_, i) => `${i + 1}. ${mark} ${sentences(1)}`).join('\n') + '\n';
    else if (kind < 0.9) block = `> ${mark} ${sentences(2)}\n`;
    else block = `### ${mark} 小结 ${section}\n`;
    if (size + block.length + 1 > length) break;
    blocks.push(block);
    size += block.length + 1;
  }
  return blocks.join('\n');
}
