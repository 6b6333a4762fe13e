// The four built-in sample documents. Recovery matches restored sample tabs to
// them by name, so the names are fixed.
import { newDocument } from './documents.js';
import { shell } from './state.js';

const travelNote = [
  '# 雾散之前',
  '北岸手记 · 11 月 24 日',
  '',
  '---',
  '',
  '## 沿岸',
  '清晨六点半，码头比街道早醒。雾贴在水面，渡轮靠岸的声音先传过来。走到防波堤尽头，我们才第一次看清天色。',
  '',
  '> 潮位在涨，风从西北来。',
  '',
  '## 归途',
  '回程沿着旧仓库走。石阶的凹处还积着水，太阳照不到的地方，砖墙留着一整夜的湿气。',
  '',
  '## 下次到访',
  '- 记录渡轮掉头的位置。',
  '- 沿防波堤走到灯塔，补拍北面的岸线。',
].join('\n');

const interfaceSample = `{
  "workspace": "Vessa Markdown",
  "localOnly": true,
  "formats": ["markdown", "json", "yaml"],
  "attachments": "./assets",
  "appearance": {
    "theme": "paper",
    "outline": true
  }
}
`;

const workspaceSettings = `# Vessa Markdown 工作台设置
workspace: 本机工作区
appearance:
  theme: paper
  outline: true
formats:
  - markdown
  - json
  - yaml
`;

const trialNotes = `# 验证大文件

## 文本窗口
在工作台打开大文件示例，跳到指定行后编辑当前窗口。

## 观察指标
记录打开耗时、输入延迟、滚动帧率和进程树内存。
`;

const samples = [
  ['雾散之前.md', travelNote],
  ['接口样例.json', interfaceSample],
  ['工作台配置.yaml', workspaceSettings],
  ['试验笔记.md', trialNotes],
];

// Creates the samples (ids 1 to 4); only the first gets a tab, and it is active.
export function createSamples() {
  const [first] = samples.map(([name, source]) =>
    newDocument(name, source, { sample: true, mode: name.endsWith('.md') ? 'write' : 'split' }));
  shell.tabs.push(first.id);
  shell.activeId = first.id;
}
