// The plugin centre: the market and the installed plugins, by category and
// search, with their install, enable and remove actions.
import { closeDrawers } from './columns.js';
import { el } from './dom.js';
import { showPanel } from './dialog.js';
import { refreshFormatControls } from './format-controls.js';
import { pluginCard } from './plugin-card.js';
import { messageOf } from './toast.js';

export { formatDocument } from './format-action.js';
export { refreshFormatControls };

const views = [['插件市场', true], ['已安装', false]];
const categories = [['全部', undefined], ['格式编辑', 'format'], ['文档导出', 'export']];

// A group of toggle buttons; `choose(value)` runs when one is pressed.
function toggleGroup(label, choices, choose) {
  const group = el('div', 'plugin-toggles');
  group.setAttribute('role', 'group');
  group.setAttribute('aria-label', label);
  for (const [text, value] of choices) {
    const choice = el('button', '', text);
    choice.type = 'button';
    choice.addEventListener('click', () => choose(value));
    group.append(choice);
  }
  return group;
}

function markPressed(group, choices, value) {
  choices.forEach(([, choice], index) => group.children[index].setAttribute('aria-pressed', String(choice === value)));
}

export function showPlugins() {
  closeDrawers();
  const shown = { market: true, kind: undefined };
  const viewGroup = toggleGroup('插件视图', views, (market) => {
    shown.market = market;
    draw();
  });
  const categoryGroup = toggleGroup('插件分类', categories, (kind) => {
    shown.kind = kind;
    draw();
  });
  categoryGroup.classList.add('plugin-categories');
  const search = el('input', 'field plugin-search');
  search.type = 'search';
  search.placeholder = '搜索插件或文件格式';
  search.setAttribute('aria-label', '搜索插件或文件格式');
  search.addEventListener('input', () => draw());
  const toolbar = el('div', 'plugin-toolbar');
  toolbar.append(viewGroup, search);
  const cards = el('div', 'market-list');
  const status = el('p', 'plugin-status');
  status.setAttribute('role', 'status');

  function draw() {
    markPressed(viewGroup, views, shown.market);
    markPressed(categoryGroup, categories, shown.kind);
    const query = search.value.trim().toLowerCase();
    const entries = VessaPlugins.list(shown.kind, shown.market).filter((entry) =>
      [entry.label, entry.detail, ...(entry.formats ?? [])].join(' ').toLowerCase().includes(query));
    cards.replaceChildren(...(entries.length
      ? entries.map((entry) => pluginCard(entry, shown.market, (pressed, changes) => act(entry, pressed, changes)))
      : [el('p', 'empty', '没有匹配的插件')]));
  }

  async function act(entry, pressed, changes) {
    pressed.disabled = true;
    status.textContent = entry.remote && changes.installed ? '正在下载并校验插件…' : '';
    try {
      await VessaPlugins.configure(entry.id, changes);
      refreshFormatControls();
      draw();
      if ('installed' in changes) status.textContent = changes.installed ? '已安装，可离线使用' : '已移除';
      const next = cards.querySelector(`[data-plugin="${entry.id}"] button:not(:disabled)`);
      // A card left without an enabled button, or gone from this view,
      // hands the focus to the search field rather than to nothing.
      (next ?? search).focus();
    } catch (error) {
      status.textContent = messageOf(error);
    } finally {
      pressed.disabled = false;
    }
  }

  draw();
  showPanel('插件中心', (body) => body.append(toolbar, categoryGroup, cards, status), 'plugin-center');
  search.focus();
}
