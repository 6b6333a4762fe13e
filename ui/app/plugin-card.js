// One card of the plugin centre: what the plugin is, and the actions the
// current view offers for it.
import { el, icon } from './dom.js';

const glyphs = { 'format-text': 'code', pdf: 'file', docx: 'markdown' };

// Without `onPress` the button only states something and stays disabled.
function actionButton(text, label, onPress) {
  const action = el('button', 'market-action', text);
  action.type = 'button';
  action.setAttribute('aria-label', `${text} ${label}`);
  if (onPress) action.addEventListener('click', () => onPress(action));
  else action.disabled = true;
  return action;
}

// `act(pressed, changes)` runs a change; `market` picks the market's actions.
export function pluginCard(entry, market, act) {
  const card = el('article', 'market-card');
  card.dataset.plugin = entry.id;
  const glyph = el('span', `market-glyph ${entry.kind}`);
  glyph.append(icon(glyphs[entry.id] ?? 'plugin'));
  const head = el('div', 'market-head');
  head.append(glyph, el('span', 'market-version', entry.version ? `v${entry.version}` : '内置'));
  const tags = el('div', 'market-tags');
  tags.append(...(entry.formats ?? []).map((name) => el('span', 'market-tag', name)));
  const actions = el('div', 'market-actions');
  if (market) {
    actions.append(entry.installed
      ? actionButton('已安装', entry.label)
      : actionButton('安装', entry.label, (pressed) => act(pressed, { installed: true, enabled: true })));
  } else {
    const toggle = entry.enabled ? '停用' : '启用';
    actions.append(
      actionButton(toggle, entry.label, (pressed) => act(pressed, { enabled: !entry.enabled })),
      actionButton('移除', entry.label, (pressed) => act(pressed, { installed: false })),
    );
  }
  card.append(head, el('h3', 'market-title', entry.label), el('p', 'market-detail', entry.detail), tags, actions);
  return card;
}
