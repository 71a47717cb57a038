// The page's source editor: a CodeMirror view with line numbers, undo, search, the
// findings of the last check on their lines and the part of the text the tools do not
// read (behind a 0x1A byte) dimmed. The findings are the page's (app.js): the editor
// asks for those of the lines on the screen only, so a source of a million findings
// costs what its visible part costs. Bundled into the site as editor.js, one global:
//
//   const editor = TevoEditor.create(parent, {label, onChange, findingsOn, widget, fixAt});
//   await editor.load(text)    a new text (its lines split at CR LF, CR and LF)
//   editor.text(lineBreak)     the text, its lines joined by lineBreak
//   editor.refresh()           the findings changed: draw them again
//   editor.goTo(line)          the cursor to a line's start, shown and focused
//   editor.apply(line, column, endColumn, text)   a fix, as one undoable change
import {EditorState, Text, StateEffect, RangeSetBuilder} from '@codemirror/state';
import {EditorView, ViewPlugin, Decoration, WidgetType, keymap, lineNumbers,
        highlightSpecialChars, drawSelection, highlightActiveLine} from '@codemirror/view';
import {defaultKeymap, history, historyKeymap} from '@codemirror/commands';
import {search, searchKeymap} from '@codemirror/search';

const refreshEffect = StateEffect.define();

// The editor lives in a shadow root of its box, so that CodeMirror's styles go into a
// constructed style sheet there (the page's policy allows no inline style); its looks
// follow the page's colours (custom properties reach into the shadow root).
const pageTheme = EditorView.theme({
  '&': {height: 'var(--editor-height, 28rem)', background: '#fff', color: 'var(--ink, #1c1c1c)',
        font: '14px/1.5 ui-monospace, "BIZ UDGothic", "Noto Sans Mono CJK JP", monospace'},
  '&.cm-focused': {outline: '3px solid #f0a500'},
  '.cm-scroller': {fontFamily: 'inherit'},
  '.cm-gutters': {background: '#f3f1ec', color: '#5c5c5c', borderRight: '1px solid var(--line, #d6d2c8)'},
  '.cm-finding-line.cm-finding-warning': {background: 'var(--warn-bg, #fff1e0)'},
  '.cm-finding-line.cm-finding-note': {background: 'var(--note-bg, #eef4fb)'},
  '.cm-finding-mark': {textDecoration: 'underline wavy var(--warn, #9a3b00)', textUnderlineOffset: '3px'},
  '.cm-finding-mark.cm-finding-note': {textDecorationColor: 'var(--accent, #0b5cad)'},
  '.cm-unread': {color: '#6b6b6b', background: '#ecebe8'},
  // Under the line's text, as wide as the line: the line ends with it, no empty row behind.
  '.cm-findings': {display: 'inline-block', width: '100%', verticalAlign: 'top',
                   font: '13px/1.4 system-ui, sans-serif', whiteSpace: 'normal', margin: '0.1rem 0 0.2rem'},
  '.cm-finding .about': {color: 'var(--accent, #0b5cad)'},
  '.cm-finding': {padding: '0.1rem 0.4rem', marginBottom: '0.15rem', color: 'var(--warn, #9a3b00)',
                  background: '#fff8ef'},
  '.cm-finding.finding-note': {color: '#0a4f96', background: '#f5f9fd'},
  '.cm-finding .kind': {fontWeight: 'bold'},
  '.cm-finding .title': {fontWeight: 'bold', color: 'var(--ink, #1c1c1c)'},
  '.cm-finding .fix': {font: 'inherit', fontSize: '0.85rem', padding: '0.05rem 0.5rem', marginLeft: '0.3rem',
                       border: '1px solid var(--accent, #0b5cad)', background: '#fff',
                       color: 'var(--accent, #0b5cad)', borderRadius: '0.3rem', cursor: 'pointer'},
  '.cm-finding .fix:hover': {background: '#e9f1fb'},
  '.cm-finding .fix:focus-visible': {outline: '3px solid #f0a500'},
});

// A widget of the page's making (the findings of one line), redrawn when `key` changes.
class LineWidget extends WidgetType {
  constructor(line, key, make) {
    super();
    this.line = line;
    this.key = key;
    this.make = make;
  }
  eq(other) {
    return other.line === this.line && other.key === this.key;
  }
  toDOM() {
    return this.make(this.line);
  }
  ignoreEvent() {
    return false;
  }
}

function create(parent, options) {
  let generation = 0;  // bumped by refresh(): the widgets are drawn anew
  let loads = 0;
  const lineClass = {
    warning: Decoration.line({class: 'cm-finding-line cm-finding-warning'}),
    note: Decoration.line({class: 'cm-finding-line cm-finding-note'}),
  };
  const markClass = {
    warning: Decoration.mark({class: 'cm-finding-mark cm-finding-warning'}),
    note: Decoration.mark({class: 'cm-finding-mark cm-finding-note'}),
  };
  const unread = Decoration.mark({class: 'cm-unread'});

  // The decorations of the visible lines: a class on each line with findings, a mark
  // under the characters a finding covers, the findings' widget behind the line, and
  // the text from the first 0x1A on dimmed.
  function decorate(view) {
    const builder = new RangeSetBuilder();
    const doc = view.state.doc;
    const end = options.endMarker ? options.endMarker() : -1;
    for (const {from, to} of view.visibleRanges) {
      const first = doc.lineAt(from).number;
      const last = doc.lineAt(to).number;
      const found = options.findingsOn(first, last);  // [{line, column, endColumn, severity}]
      let k = 0;
      for (let n = first; n <= last; n++) {
        const line = doc.line(n);
        const mine = [];
        while (k < found.length && found[k].line < n) k++;
        while (k < found.length && found[k].line === n) mine.push(found[k++]);
        const marks = [];
        if (mine.length > 0) {
          builder.add(line.from, line.from, lineClass[mine.some((f) => f.severity === 'warning') ? 'warning' : 'note']);
          const chars = [...line.text];
          const offset = (column) => {
            let at = line.from;
            for (let c = 1; c < column && c - 1 < chars.length; c++) at += chars[c - 1].length;
            return at;
          };
          for (const f of mine) {
            if (!f.column || !f.endColumn || f.endColumn <= f.column) continue;
            const a = offset(f.column);
            const b = Math.min(offset(f.endColumn), line.to);
            if (b > a) marks.push([a, b, markClass[f.severity]]);
          }
        }
        if (end >= 0 && end < line.to) marks.push([Math.max(end, line.from), line.to, unread]);
        marks.sort((x, y) => x[0] - y[0] || x[1] - y[1]);
        for (const [a, b, deco] of marks) builder.add(a, b, deco);
        if (mine.length > 0) {
          builder.add(line.to, line.to, Decoration.widget({
            widget: new LineWidget(n, generation, options.widget), side: 1}));
        }
      }
    }
    return builder.finish();
  }

  const findings = ViewPlugin.fromClass(class {
    constructor(view) {
      this.decorations = decorate(view);
    }
    update(update) {
      if (update.docChanged || update.viewportChanged ||
          update.transactions.some((tr) => tr.effects.some((e) => e.is(refreshEffect)))) {
        this.decorations = decorate(update.view);
      }
    }
  }, {decorations: (plugin) => plugin.decorations});

  const fixKey = {key: 'Mod-.', run: (view) => {
    const line = view.state.doc.lineAt(view.state.selection.main.head).number;
    options.fixAt(line);
    return true;
  }};

  const extensions = [
    lineNumbers(),
    highlightSpecialChars(),
    history(),
    drawSelection(),
    highlightActiveLine(),
    EditorView.lineWrapping,
    search({top: true}),
    keymap.of([fixKey, ...searchKeymap, ...historyKeymap, ...defaultKeymap]),
    EditorView.contentAttributes.of({'aria-label': options.label()}),
    EditorView.updateListener.of((update) => {
      if (update.docChanged) options.onChange();
    }),
    findings,
    pageTheme,
  ];

  const root = parent.attachShadow({mode: 'open'});
  const view = new EditorView({state: EditorState.create({doc: '', extensions}), parent: root, root});

  return {
    view,
    // A megabyte of lines at a time, the page's thread free between them; false when
    // a later load took its place.
    async load(text) {
      const mine = ++loads;
      let doc = null;
      let at = 0;
      do {
        let end = Math.min(text.length, at + (1 << 20));
        if (end < text.length) {
          const lf = text.indexOf('\n', end);
          end = lf < 0 ? text.length : lf + 1;
        }
        const part = Text.of(text.slice(at, end).split(/\r\n|\r|\n/));
        doc = doc ? doc.append(part) : part;
        at = end;
        if (at < text.length) {
          await new Promise((resolve) => setTimeout(resolve, 0));
          if (mine !== loads) return false;
        }
      } while (at < text.length);
      view.setState(EditorState.create({doc, extensions}));
      return true;
    },
    text(lineBreak) {
      return view.state.doc.sliceString(0, view.state.doc.length, lineBreak);
    },
    lines() {
      return view.state.doc.lines;
    },
    lineText(n) {
      return n >= 1 && n <= view.state.doc.lines ? view.state.doc.line(n).text : '';
    },
    refresh() {
      generation++;
      view.dispatch({effects: refreshEffect.of(null)});
    },
    relabel() {
      view.contentDOM.setAttribute('aria-label', options.label());
    },
    goTo(n) {
      const line = view.state.doc.line(Math.max(1, Math.min(n, view.state.doc.lines)));
      view.dispatch({selection: {anchor: line.from}, effects: EditorView.scrollIntoView(line.from, {y: 'center'})});
      view.focus();
    },
    apply(n, column, endColumn, text) {
      const line = view.state.doc.line(n);
      const chars = [...line.text];
      const offset = (c) => {
        let at = line.from;
        for (let k = 1; k < c && k - 1 < chars.length; k++) at += chars[k - 1].length;
        return at;
      };
      const from = offset(column);
      view.dispatch({changes: {from, to: Math.max(from, offset(endColumn)), insert: text},
                     selection: {anchor: from + text.length}, userEvent: 'input.fix'});
      view.focus();
    },
  };
}

globalThis.TevoEditor = {create};
