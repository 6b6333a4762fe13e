// Find and replace on CodeMirror's search package, with a panel of the page's
// own: Chinese labels through the phrases facet, the first match selected
// while the query is typed, and the replace row only when it is asked for.
import { isolateHistory } from '@codemirror/commands';
import {
  SearchQuery, closeSearchPanel, findNext, findPrevious, getSearchQuery, openSearchPanel, replaceAll, replaceNext,
  search, searchPanelOpen, setSearchQuery,
} from '@codemirror/search';
import { EditorState } from '@codemirror/state';
import { EditorView, keymap, runScopeHandlers } from '@codemirror/view';
import { element } from './element.js';
import { focusView } from './focus.js';

const phrases = {
  Find: '查找',
  Replace: '替换',
  next: '下一个',
  previous: '上一个',
  'match case': '区分大小写',
  'by word': '全词匹配',
  regexp: '正则表达式',
  replace: '替换',
  'replace all': '全部替换',
  close: '关闭',
  'current match': '当前匹配',
  'on line': '所在行',
  'replaced match on line $': '已替换第 $ 行的匹配',
  'replaced $ matches': '已替换 $ 处匹配',
  'No results': '无结果',
  'Invalid regular expression': '正则表达式无效',
  '$1 of $2': '第 $1 / $2 个',
  '$ matches': '共 $ 个',
};

// Counting stops here, so a query that matches everywhere stays cheap.
const countLimit = 1000;

// The open panel of each editor, for the shortcuts that switch its rows.
const panels = new WeakMap();

// The first non-empty match at or after `from`, wrapping to the start.
function firstMatch(state, query, from) {
  for (const [start, end] of [[from, state.doc.length], [0, from]]) {
    const cursor = query.getCursor(state, start, end);
    for (let next = cursor.next(); !next.done; next = cursor.next()) {
      if (next.value.to > next.value.from) return next.value;
    }
  }
  return null;
}

// The match count ("1000+" past the limit) and the position of the selected
// match among them, 0 when it is not one of them.
function countMatches(state, query) {
  const { from, to } = state.selection.main;
  let count = 0;
  let current = 0;
  const cursor = query.getCursor(state);
  for (let next = cursor.next(); !next.done; next = cursor.next()) {
    if (next.value.to === next.value.from) continue;
    if (count === countLimit) return { count: `${countLimit}+`, current };
    count += 1;
    if (next.value.from === from && next.value.to === to) current = count;
  }
  return { count: String(count), current };
}

const sameSearch = (a, b) => a.search === b.search && a.caseSensitive === b.caseSensitive
  && a.regexp === b.regexp && a.wholeWord === b.wholeWord;

class FindPanel {
  constructor(view) {
    this.view = view;
    this.query = getSearchQuery(view.state);
    const phrase = (text) => view.state.phrase(text);
    const field = (name, label, value) => element('input', {
      class: 'field find-field', name, type: 'text', value, placeholder: label, 'aria-label': label, spellcheck: 'false',
    });
    const action = (name, label, run) => {
      const node = element('button', { class: 'find-button', name, type: 'button' }, [label]);
      node.addEventListener('click', () => run(view));
      return node;
    };
    const toggle = (name, label, checked) => {
      const box = element('input', { type: 'checkbox', name });
      box.checked = checked;
      return [box, element('label', { class: 'find-toggle', title: label }, [box, label])];
    };

    this.findField = field('search', phrase('Find'), this.query.search);
    this.findField.setAttribute('main-field', 'true');
    this.replaceField = field('replace', phrase('Replace'), this.query.replace);
    const [caseBox, caseLabel] = toggle('case', phrase('match case'), this.query.caseSensitive);
    const [wordBox, wordLabel] = toggle('word', phrase('by word'), this.query.wholeWord);
    const [regexpBox, regexpLabel] = toggle('re', phrase('regexp'), this.query.regexp);
    Object.assign(this, { caseBox, wordBox, regexpBox });
    this.status = element('span', { class: 'find-status', 'aria-live': 'polite' });
    const close = action('close', '×', closeFind);
    close.setAttribute('aria-label', phrase('close'));
    close.title = phrase('close');

    this.replaceRow = element('div', { class: 'find-row find-replace-row' }, [
      this.replaceField,
      action('replace', phrase('replace'), replaceNext),
      action('replaceAll', phrase('replace all'), replaceAll),
    ]);
    this.dom = element('div', { class: 'find-panel', role: 'search' }, [
      element('div', { class: 'find-row' }, [
        this.findField,
        this.status,
        action('prev', phrase('previous'), findPrevious),
        action('next', phrase('next'), findNext),
        caseLabel, wordLabel, regexpLabel,
        close,
      ]),
      this.replaceRow,
    ]);
    this.replaceRow.hidden = true;
    // An input method's unfinished syllables are no query yet.
    for (const input of [this.findField, this.replaceField]) {
      input.addEventListener('input', (event) => {
        if (!event.isComposing) this.commit();
      });
      input.addEventListener('compositionend', () => this.commit());
    }
    for (const box of [caseBox, wordBox, regexpBox]) box.addEventListener('change', () => this.commit());
    this.dom.addEventListener('keydown', (event) => this.keydown(event));
    panels.set(view, this);
    this.showStatus();
  }

  get top() {
    return true;
  }

  mount() {
    this.findField.focus();
    this.findField.select();
  }

  destroy() {
    panels.delete(this.view);
  }

  showReplace(shown) {
    this.replaceRow.hidden = !shown;
  }

  // A changed query selects its first match from the current selection on,
  // so the next typed character narrows the match in place.
  commit() {
    const query = new SearchQuery({
      search: this.findField.value,
      replace: this.replaceField.value,
      caseSensitive: this.caseBox.checked,
      wholeWord: this.wordBox.checked,
      regexp: this.regexpBox.checked,
    });
    if (query.eq(this.query)) return;
    const moved = !sameSearch(query, this.query);
    this.query = query;
    const { state } = this.view;
    const match = moved && query.valid ? firstMatch(state, query, state.selection.main.from) : null;
    this.view.dispatch(match
      ? {
        effects: [setSearchQuery.of(query), EditorView.scrollIntoView(match.from, { y: 'center' })],
        selection: { anchor: match.from, head: match.to },
        userEvent: 'select.search',
      }
      : { effects: setSearchQuery.of(query) });
  }

  keydown(event) {
    if (runScopeHandlers(this.view, event, 'search-panel')) {
      event.preventDefault();
      return;
    }
    if (event.key !== 'Enter' || event.isComposing) return;
    if (event.target === this.findField) {
      event.preventDefault();
      (event.shiftKey ? findPrevious : findNext)(this.view);
    } else if (event.target === this.replaceField) {
      event.preventDefault();
      replaceNext(this.view);
    }
  }

  update(update) {
    for (const tr of update.transactions) {
      for (const effect of tr.effects) {
        if (effect.is(setSearchQuery) && !effect.value.eq(this.query)) this.setQuery(effect.value);
      }
    }
    this.showStatus();
  }

  setQuery(query) {
    this.query = query;
    this.findField.value = query.search;
    this.replaceField.value = query.replace;
    this.caseBox.checked = query.caseSensitive;
    this.wordBox.checked = query.wholeWord;
    this.regexpBox.checked = query.regexp;
  }

  showStatus() {
    const { state } = this.view;
    const { search: text, valid } = this.query;
    let status = '';
    let missing = false;
    if (text && !valid) {
      status = state.phrase('Invalid regular expression');
      missing = true;
    } else if (valid) {
      const { count, current } = countMatches(state, this.query);
      missing = count === '0';
      if (missing) status = state.phrase('No results');
      else if (current) status = state.phrase('$1 of $2', current, count);
      else status = state.phrase('$ matches', count);
    }
    this.status.textContent = status;
    this.dom.classList.toggle('find-missing', missing);
  }
}

// The selected match while find is open: the text around it shows as typed
// (its syntax, a table as text), so the match is seen where it is.
export function revealedMatch(state) {
  const { main } = state.selection;
  return searchPanelOpen(state) && !main.empty ? main : null;
}

// Opens the panel, or focuses it, with the replace row shown or not.
export function openFind(view, withReplace = false) {
  openSearchPanel(view);
  const panel = panels.get(view);
  if (!panel) return false;
  panel.showReplace(withReplace);
  panel.mount();
  return true;
}

// Escape hands the focus back to the text before the panel goes.
function closeFind(view) {
  if (!searchPanelOpen(view.state)) return false;
  focusView(view);
  return closeSearchPanel(view);
}

// A replacement, one or all, is an undo step of its own, never merged with
// typing around it.
const isolateReplacements = EditorState.transactionExtender.of((tr) => (
  tr.isUserEvent('input.replace') ? { annotations: isolateHistory.of('full') } : null));

const findKeys = keymap.of([
  { key: 'Mod-f', run: (view) => openFind(view, false), scope: 'editor search-panel', preventDefault: true },
  { key: 'Mod-h', mac: 'Mod-Alt-f', run: (view) => openFind(view, true), scope: 'editor search-panel', preventDefault: true },
  { key: 'F3', run: findNext, shift: findPrevious, scope: 'editor search-panel', preventDefault: true },
  { key: 'Mod-g', run: findNext, shift: findPrevious, scope: 'editor search-panel', preventDefault: true },
  { key: 'Escape', run: closeFind, scope: 'editor search-panel' },
]);

export const findAndReplace = [
  search({ createPanel: (view) => new FindPanel(view) }),
  EditorState.phrases.of(phrases),
  isolateReplacements,
  findKeys,
];
