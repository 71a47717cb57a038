// The page: three views over the six tools of the WebAssembly module. Every tool run is
// a fresh instance with an empty folder (run.js), in a worker of its view (worker.js),
// so no run ever meets a file left by another, no overwrite question comes up and the
// page's thread never waits for a tool. The user's files are handed over as the bytes
// they are; an edited source as the bytes it is saved as (its own encoding, the
// module's converter making Shift-JIS). Long lists are drawn as they scroll into view.
'use strict';

const texts = {
  ja: {
    subtitle: 'ブラウザ版',
    warning: '警告',
    note: '注意',
    fix: (title) => `直す：${title}（Ctrl+.）`,
    empty: 'このファイルは空です（0 バイト）。',
    emptyFile: (name) => `${name} は空です（0 バイト）。`,
    lacking: (lines) => `Shift_JIS にない文字があります（${lines.slice(0, 10).join('、')} 行目）。直すまでは UTF-8 のテキストとして調べ、コンパイルします。`,
    cannotSave: (lines) => `Shift_JIS にない文字があるので、Shift_JIS では保存できません（${lines.slice(0, 10).join('、')} 行目）。`,
    busy: '処理中…',
    saveSource: 'ソースを保存',
    saveEncoding: '保存する文字コード',
    saveReport: '調べた結果を保存',
    jump: '警告と注意の一覧',
    promise: 'ファイルはこのページの中だけで処理され、どこにも送られません。コマンドラインのツールと同じ C++ のコードが WebAssembly で動きます。',
    loading: '読み込み中…',
    ready: '準備ができました。',
    loadFailed: 'ツールを読み込めませんでした：',
    'update.ready': 'このページの新しい版があります。切り替えると、読み込んだファイルは閉じます。',
    'update.use': '新しい版に切り替える',
    'route.tab': '経路データを作る',
    'alias.tab': 'エイリアステーブルを作る',
    'back.tab': 'ファイルから元に戻す',
    'route.intro': '経路ソース（Shift_JIS または UTF-8 のテキスト）を選ぶと、routechk が調べた結果を行の横に示します。「コンパイル」で routepak が TEVO_USD.RT と TEVO_URT.DAT を作ります。',
    'alias.intro': 'エイリアスソースを選ぶと、aliaschk が調べた結果を行の横に示します。「コンパイル」で aliaspak が TEVO_USD.DAT を作り、aliaslst の一覧を表にします。',
    'back.intro': 'TEVO_USD.RT と TEVO_URT.DAT を選ぶと routelst が経路ソースに戻します。TEVO_USD.DAT を選ぶと aliaslst が一覧にします。',
    'route.pick': '経路ソースを選ぶ',
    'alias.pick': 'エイリアスソースを選ぶ',
    'back.pick': 'ファイルを選ぶ（複数可）',
    drop: '（ここにファイルをドロップしても読み込めます）',
    source: 'ソース',
    findings: '警告と注意',
    'tabs.label': '表示の切り替え',
    compile: 'コンパイル',
    'route.listing': '経路一覧（TEVO_USD.RT）',
    'alias.listing': 'エイリアステーブルの一覧（aliaslst）',
    'back.result': '結果',
    filter: '絞り込み',
    log: 'ツールの表示',
    footer: 'tevo-udtools — コマンドラインの各ツールの説明は README をご覧ください。',
    picked: (name, bytes, encoding) => `${name}（${bytes} バイト、${encoding} として表示）`,
    noFindings: '警告も注意もありません。',
    someFindings: (w, n) => `警告 ${w} 件、注意 ${n} 件です。項目を選ぶとその行を示します。`,
    about: (code) => `${code} の説明`,
    lineOf: (n) => `${n} 行目`,
    moreOutput: 'すべて表示',
    download: (name) => `${name} を保存`,
    openInRoute: 'この経路ソースを「経路データを作る」で開く',
    none: '（なし）',
    seconds: (s) => `${s} 秒`,
    code: (c) => c === null ? 'モジュールの失敗' :
      c === 0 ? '終了コード 0: 完了' :
      c === 1 ? '終了コード 1: 中止' :
      c === 2 ? '終了コード 2: 警告あり' :
      c === 120 ? '終了コード 120: Shift_JIS にない文字があり、何も書き込んでいません' :
      c === 255 ? '終了コード 255: 中断' :
      `終了コード ${c}: ファイル操作のエラー`,
    recognised: (list) => `読み込んだファイル：${list}`,
    needPair: 'TEVO_USD.RT（経路一覧）と TEVO_URT.DAT（経路データ）を一緒に選んでください。',
    unknownFile: (name) => `${name} は TEVO_USD.RT、TEVO_URT.DAT、TEVO_USD.DAT のどれにも当たらないので使いません。`,
    columns: ['レコード', '区分', 'コード', '名前', '種別', '番号'],
    sections: {header: 'ヘッダ', station: '発着駅', reading: '読み'},
    sortBy: (c) => `${c}で並べ替え`,
    rows: (matching, all) => `${all} 件中 ${matching} 件が該当`,
  },
  en: {
    subtitle: 'in the browser',
    warning: 'warning',
    note: 'note',
    fix: (title) => `Fix: ${title} (Ctrl+.)`,
    empty: 'This file is empty (0 bytes).',
    emptyFile: (name) => `${name} is empty (0 bytes).`,
    lacking: (lines) => `Some characters have no Shift_JIS form (line ${lines.slice(0, 10).join(', ')}). Until they are mended the text is checked and compiled as UTF-8.`,
    cannotSave: (lines) => `Some characters have no Shift_JIS form, so the text cannot be saved as Shift_JIS (line ${lines.slice(0, 10).join(', ')}).`,
    busy: 'Working…',
    saveSource: 'Save the source',
    saveEncoding: 'Save as',
    saveReport: 'Save the findings',
    jump: 'The warnings and notes',
    promise: 'Your files are processed inside this page only and sent nowhere. The same C++ code as the command-line tools runs as WebAssembly.',
    loading: 'Loading…',
    ready: 'Ready.',
    loadFailed: 'The tools could not be loaded: ',
    'update.ready': 'A new version of this page is ready. Switching to it closes the files read so far.',
    'update.use': 'Switch to the new version',
    'route.tab': 'Make route data',
    'alias.tab': 'Make an alias table',
    'back.tab': 'Back from the files',
    'route.intro': 'Pick a route source (Shift-JIS or UTF-8 text): routechk\'s findings are shown beside their lines. "Compile" has routepak make TEVO_USD.RT and TEVO_URT.DAT.',
    'alias.intro': 'Pick an alias source: aliaschk\'s findings are shown beside their lines. "Compile" has aliaspak make TEVO_USD.DAT, and aliaslst\'s listing is shown as a table.',
    'back.intro': 'Pick TEVO_USD.RT and TEVO_URT.DAT and routelst writes them back as a route source; pick TEVO_USD.DAT and aliaslst lists it.',
    'route.pick': 'Pick a route source',
    'alias.pick': 'Pick an alias source',
    'back.pick': 'Pick files (several at once)',
    drop: '(or drop a file here)',
    source: 'Source',
    findings: 'Warnings and notes',
    'tabs.label': 'Views',
    compile: 'Compile',
    'route.listing': 'Route listing (TEVO_USD.RT)',
    'alias.listing': 'The alias table, as aliaslst lists it',
    'back.result': 'Result',
    filter: 'Filter',
    log: 'What the tools printed',
    footer: 'tevo-udtools — the README describes each command-line tool.',
    picked: (name, bytes, encoding) => `${name} (${bytes} bytes, shown as ${encoding})`,
    noFindings: 'No warnings and no notes.',
    someFindings: (w, n) => `${w} ${w === 1 ? 'warning' : 'warnings'}, ${n} ${n === 1 ? 'note' : 'notes'}. Pick one to see its line.`,
    about: (code) => `About ${code}`,
    lineOf: (n) => `line ${n}`,
    moreOutput: 'Show all of it',
    download: (name) => `Save ${name}`,
    openInRoute: 'Open this route source in "Make route data"',
    none: '(none)',
    seconds: (s) => `${s} s`,
    code: (c) => c === null ? 'the module failed' :
      c === 0 ? 'exit code 0: completed' :
      c === 1 ? 'exit code 1: stopped' :
      c === 2 ? 'exit code 2: warnings' :
      c === 120 ? 'exit code 120: a character Shift_JIS lacks; nothing was written' :
      c === 255 ? 'exit code 255: interrupted' :
      `exit code ${c}: a file operation failed`,
    recognised: (list) => `Files read: ${list}`,
    needPair: 'Pick TEVO_USD.RT (the route listing) and TEVO_URT.DAT (the route data) together.',
    unknownFile: (name) => `${name} is none of TEVO_USD.RT, TEVO_URT.DAT and TEVO_USD.DAT, so it is not used.`,
    columns: ['Record', 'Part', 'Code', 'Name', 'Kind', 'Number'],
    sections: {header: 'header', station: 'station', reading: 'reading'},
    sortBy: (c) => `Sort by ${c}`,
    rows: (matching, all) => `${matching} of ${all} match`,
  },
};

let language = 'ja';
const t = (key, ...args) => {
  const value = texts[language][key];
  return typeof value === 'function' ? value(...args) : value;
};

// ---- The tools, in a worker per view -------------------------------------------------

let wasm = null;
const sjis = new TextDecoder('shift_jis');
const show = (bytes) => sjis.decode(bytes);
const utf8 = new TextEncoder();

class Cancelled extends Error {}

// A view's worker (worker.js): its requests answered in order; cancel() ends the run in
// progress by ending the worker, and the next request starts a new one. The view's busy
// mark shows while a request is open.
class Tools {
  constructor(view) {
    this.view = view;
    this.worker = null;
    this.open = new Map();
    this.next = 1;
  }
  start() {
    this.worker = new Worker('worker.js');
    this.worker.postMessage({op: 'module', wasm});
    this.worker.onmessage = (e) => {
      const pending = this.open.get(e.data.id);
      if (!pending) return;
      this.open.delete(e.data.id);
      this.mark();
      if (e.data.ok) pending.resolve(e.data);
      else pending.reject(new Error(e.data.error));
    };
  }
  ask(op, payload, transfer) {
    if (!this.worker) this.start();
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.open.set(id, {resolve, reject});
      this.mark();
      this.worker.postMessage({id, op, ...payload}, transfer || []);
    });
  }
  busy() {
    return this.open.size > 0;
  }
  cancel() {
    if (!this.worker || this.open.size === 0) return;
    this.worker.terminate();
    this.worker = null;
    const open = [...this.open.values()];
    this.open.clear();
    this.mark();
    for (const pending of open) pending.reject(new Cancelled('cancelled'));
  }
  mark() {
    const on = this.open.size > 0;
    this.view.dataset.busy = String(on);
    const busy = this.view.querySelector('.busy');
    if (busy) busy.hidden = !on;
  }
}
const tools = {};  // by view id

// Runs one tool and puts what it printed into the view's log; returns the result.
async function runTool(view, tool, args, files, printed) {
  const {result} = await tools[view.id].ask('run', {tool, args, files});
  addLog(view, tool, args, result, printed);
  return result;
}

const kLogLines = 200;

function concat(a, b) {
  const both = new Uint8Array(a.length + b.length);
  both.set(a);
  both.set(b, a.length);
  return both;
}

// The offset just behind the `lines`-th LF of `bytes`, or their length.
function lineEndAfter(bytes, lines) {
  let at = -1;
  for (let n = 0; n < lines; n++) {
    at = bytes.indexOf(0x0a, at + 1);
    if (at < 0) return bytes.length;
  }
  return at + 1;
}

// A log entry; `replace` names a kind of entry (a check) whose last one it takes the
// place of, so that checks after edits do not pile up.
function addLog(view, tool, args, result, printed, replace) {
  const log = view.querySelector('.log');
  const entry = document.createElement('div');
  entry.className = 'entry';
  entry.dataset.tool = tool;
  entry.dataset.code = String(result.code);
  entry.dataset.ms = result.ms.toFixed(1);
  const head = document.createElement('p');
  head.className = 'command';
  const command = document.createElement('code');
  command.textContent = [tool].concat(args).join(' ');
  const verdict = document.createElement('span');
  verdict.className = 'code code-' + (result.code === 0 ? 'ok' : result.code === 2 ? 'findings' : 'stop');
  verdict.dataset.code = String(result.code);
  verdict.textContent = t('code', result.code);
  const time = document.createElement('span');
  time.className = 'time';
  time.textContent = t('seconds', (result.ms / 1000).toFixed(2));
  head.append(command, ' ', verdict, ' ', time);
  entry.append(head);
  // The error channel always; standard output where it is not shown elsewhere. A long
  // report (aliaspak announces every record) shows its start, the rest on demand.
  const bytes = printed ? concat(result.stderr, result.stdout) : result.stderr;
  const pre = document.createElement('pre');
  pre.tabIndex = 0;  // a long report scrolls, with the keyboard too
  const cut = lineEndAfter(bytes, kLogLines);
  pre.textContent = show(bytes.subarray(0, cut)) + (result.failure ? result.failure : '');
  entry.append(pre);
  if (cut < bytes.length) {
    const more = document.createElement('button');
    more.type = 'button';
    more.className = 'more';
    more.textContent = t('moreOutput');
    more.addEventListener('click', () => {
      pre.textContent = show(bytes);
      more.remove();
    });
    entry.append(more);
  }
  if (replace) {
    entry.dataset.replace = replace;
    const old = log.querySelector(`.entry[data-replace="${replace}"]`);
    if (old) old.remove();
  }
  log.prepend(entry);
}

// ---- Files ---------------------------------------------------------------------------

// The name a picked file keeps in the tools' folder: its own when it is a plain
// short name (the tools print it), else a stand-in.
function folderName(name, fallback) {
  return /^[A-Za-z0-9_.\-]{1,64}$/.test(name) && !/^\.+$/.test(name) ? name : fallback;
}

async function readFiles(fileList) {
  const files = [];
  for (const file of fileList) {
    files.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
  }
  return files;
}

function save(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function downloadButton(name, bytes) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'download';
  button.dataset.file = name;
  button.textContent = t('download', name);
  button.addEventListener('click', () => save(name, bytes));
  return button;
}

// ---- Long lists, drawn as they scroll into view --------------------------------------

// Rows of one height in a box of its own: only the rows on the screen (and a few
// around them) are elements, so a list of a million rows costs what twenty cost. A list
// taller than a browser lets a box be is scrolled to scale: the scroll bar's range
// stands for the whole list.
const kMostListHeight = 4000000;

class VirtualList {
  constructor(box, rowHeight, draw) {
    this.box = box;
    this.rowHeight = rowHeight;
    this.draw = draw;
    this.count = 0;
    this.space = document.createElement('div');
    this.space.className = 'vspace';
    box.append(this.space);
    this.pending = false;
    box.addEventListener('scroll', () => this.schedule());
    // A box that changes size (a phone turned, a view shown) draws the rows it now holds.
    new ResizeObserver(() => {
      this.drawn = null;
      this.schedule();
    }).observe(box);
    this.drawn = null;
  }
  schedule() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.render();
    });
  }
  setCount(count) {
    this.count = count;
    this.space.style.height = `${Math.min(count * this.rowHeight, kMostListHeight)}px`;
    this.box.scrollTop = 0;
    this.redraw();
  }
  redraw() {
    this.drawn = null;
    this.render();
  }
  // The list's own offset at the box's scroll position, and back.
  ratio() {
    const view = this.box.clientHeight || 400;
    const whole = this.count * this.rowHeight;
    const room = Math.min(whole, kMostListHeight);
    return room > view && whole > room ? (whole - view) / (room - view) : 1;
  }
  render() {
    const height = this.box.clientHeight || 400;
    const top = this.box.scrollTop;
    const at = top * this.ratio();
    const first = Math.max(0, Math.floor(at / this.rowHeight) - 5);
    const last = Math.min(this.count, Math.ceil((at + height) / this.rowHeight) + 5);
    const key = `${first} ${last} ${Math.round(top)}`;
    if (key === this.drawn) return;
    this.drawn = key;
    const fragment = document.createDocumentFragment();
    for (let i = first; i < last; i++) {
      const row = this.draw(i);
      row.classList.add('vrow');
      row.style.top = `${top + i * this.rowHeight - at}px`;
      row.style.height = `${this.rowHeight}px`;
      fragment.append(row);
    }
    this.space.replaceChildren(fragment);
  }
}

// A text shown as its lines in a virtual list (a listing, a route source written back).
class LinesView {
  constructor(box) {
    this.lines = [];
    this.box = box;
    this.list = new VirtualList(box, 21, (i) => {
      const row = document.createElement('div');
      row.className = 'listing-line';
      row.textContent = this.lines[i] === '' ? '\u200b' : this.lines[i];
      return row;
    });
  }
  set(lines) {
    this.lines = lines;
    this.box.hidden = lines.length === 0;
    this.list.setCount(lines.length);
  }
}

// ---- Findings --------------------------------------------------------------------------

// A code's title in English (finding-titles.js, from the registry), on the English page
// only: the Japanese text says it already.
const englishTitle = (code) => (language === 'en' ? TevoFindings.titleOf(code, 'en') : undefined);

// A check's findings in columns (worker.js), with an index by line.
class Findings {
  constructor(found) {
    Object.assign(this, found);
    this.decoder = new TextDecoder('utf-8');
    const order = new Uint32Array(found.count);
    let sorted = true;
    for (let i = 0; i < found.count; i++) {
      order[i] = i;
      if (i > 0 && found.line[i] < found.line[i - 1]) sorted = false;
    }
    if (!sorted) order.sort((a, b) => found.line[a] - found.line[b] || a - b);
    this.order = order;
    this.warnings = 0;
    for (let i = 0; i < found.count; i++) this.warnings += found.severity[i];
    this.notes = found.count - this.warnings;
    this.fixes = new Map();  // finding -> fix, or null for none; absent while unasked
  }
  message(i) {
    return this.decoder.decode(this.messages.subarray(this.offsets[i], this.offsets[i + 1]));
  }
  codeOf(i) {
    return this.codes[this.code[i]];
  }
  severityOf(i) {
    return this.severity[i] ? 'warning' : 'note';
  }
  // The findings on lines [first, last], by line.
  on(first, last) {
    let lo = 0;
    let hi = this.count;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.line[this.order[mid]] < first) lo = mid + 1;
      else hi = mid;
    }
    const out = [];
    for (let k = lo; k < this.count && this.line[this.order[k]] <= last; k++) {
      const i = this.order[k];
      out.push({index: i, line: this.line[i], column: this.column[i], endColumn: this.endColumn[i],
                severity: this.severityOf(i)});
    }
    return out;
  }
}

// "[警告 R012]" / "[warning R012]"
function kindLabel(severity, code) {
  return `[${t(severity)} ${code}]`;
}

// ---- The compile views -----------------------------------------------------------------

const kinds = {
  route: {checker: 'routechk', compiler: 'routepak', fallback: 'ROUTE.TXT',
          outputs: ['TEVO_USD.RT', 'TEVO_URT.DAT']},
  alias: {checker: 'aliaschk', compiler: 'aliaspak', fallback: 'ALIAS.TXT',
          outputs: ['TEVO_USD.DAT']},
};
const state = {};   // by view id: the source, its encoding, its findings
const editors = {};
const kDebounce = 350;

function setupCompileView(view) {
  const editorBox = view.querySelector('.source');
  const editor = TevoEditor.create(editorBox, {
    label: () => t('source'),
    onChange: () => edited(view),
    findingsOn: (first, last) => {
      const st = state[view.id];
      return st && st.findings ? st.findings.on(first, last) : [];
    },
    endMarker: () => (state[view.id] ? state[view.id].endMarker : -1),
    widget: (line) => findingsWidget(view, line),
    fixAt: (line) => fixAt(view, line),
  });
  editors[view.id] = editor;
  const list = new VirtualList(view.querySelector('.findings'), 30, (k) => jumpRow(view, k));
  view.jumpList = list;
}

// The full form of a line's findings, under it in the editor: kind and code, in English
// the code's English title with the Japanese text beside it, and the certain fix.
function findingsWidget(view, line) {
  const st = state[view.id];
  const box = document.createElement('div');
  box.className = 'cm-findings';
  if (!st || !st.findings) return box;
  const found = st.findings;
  const wanted = [];
  for (const f of found.on(line, line)) {
    const i = f.index;
    const item = document.createElement('div');
    item.className = `cm-finding finding-${f.severity}`;
    item.dataset.code = found.codeOf(i);
    const kind = document.createElement('span');
    kind.className = 'kind';
    kind.textContent = kindLabel(f.severity, found.codeOf(i));
    item.append(kind, ' ');
    const english = englishTitle(found.codeOf(i));
    if (english) {
      const title = document.createElement('span');
      title.className = 'title';
      title.lang = 'en';
      title.textContent = english;
      item.append(title, ' ');
    }
    const message = document.createElement('span');
    message.className = 'message';
    message.lang = 'ja';
    message.textContent = found.message(i);
    item.append(message);
    const fix = found.fixes.get(i);
    if (fix) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'fix';
      button.textContent = t('fix', fix.title);
      button.addEventListener('mousedown', (e) => e.preventDefault());
      button.addEventListener('click', () => applyFix(view, fix));
      item.append(' ', button);
    } else if (!found.fixes.has(i)) {
      wanted.push(i);
    }
    // The code's explanation, on the findings page of the page's language.
    const href = TevoFindings.pageOf(found.codeOf(i), language);
    if (href) {
      const about = document.createElement('a');
      about.className = 'about';
      about.href = href;
      about.target = '_blank';
      about.rel = 'noopener';
      about.textContent = t('about', found.codeOf(i));
      item.append(' ', about);
    }
    box.append(item);
  }
  if (wanted.length > 0) askFixes(view, found, wanted);
  return box;
}

// Asks the module for the certain fixes of findings on the screen, a batch at a time;
// the editor draws the fixes once they are known.
function askFixes(view, found, wanted) {
  for (const i of wanted) found.fixes.set(i, null);
  found.asking = (found.asking || []).concat(wanted);
  if (found.asked) return;
  found.asked = true;
  queueMicrotask(async () => {
    const batch = found.asking;
    found.asking = [];
    found.asked = false;
    const editor = editors[view.id];
    const requests = batch.map((i) => ({code: found.codeOf(i), line: found.line[i], column: found.column[i],
                                        endColumn: found.endColumn[i], text: editor.lineText(found.line[i])}));
    try {
      const {fixes} = await tools[view.id].ask('fixes', {requests});
      if (state[view.id].findings !== found) return;
      let any = false;
      batch.forEach((i, k) => {
        if (fixes[k]) {
          found.fixes.set(i, fixes[k]);
          any = true;
        }
      });
      if (any) editor.refresh();
    } catch (e) {
      if (!(e instanceof Cancelled)) throw e;
    }
  });
}

function applyFix(view, fix) {
  editors[view.id].apply(fix.line, fix.column, fix.endColumn, fix.text);
}

// Mod-.: the first certain fix of the line's findings.
function fixAt(view, line) {
  findFix(view, line).catch((e) => {
    if (!(e instanceof Cancelled)) throw e;
  });
}

async function findFix(view, line) {
  const st = state[view.id];
  if (!st || !st.findings) return;
  const found = st.findings;
  const here = found.on(line, line).map((f) => f.index);
  for (const i of here) {
    if (found.fixes.get(i)) return applyFix(view, found.fixes.get(i));
  }
  const editor = editors[view.id];
  const requests = here.map((i) => ({code: found.codeOf(i), line, column: found.column[i],
                                     endColumn: found.endColumn[i], text: editor.lineText(line)}));
  if (requests.length === 0) return;
  const {fixes} = await tools[view.id].ask('fixes', {requests});
  const fix = fixes.find((f) => f);
  if (fix && state[view.id].findings === found) applyFix(view, fix);
}

// A row of the short jump list: the line, the kind and the code; a click shows the
// line in the editor.
function jumpRow(view, k) {
  const found = state[view.id] && state[view.id].findings;
  if (!found || k >= found.count) return document.createElement('div');
  const i = found.order[k];
  const button = document.createElement('button');
  button.type = 'button';
  const severity = found.severityOf(i);
  button.className = 'finding finding-' + severity;
  button.dataset.line = String(found.line[i]);
  button.dataset.index = String(i);
  const where = document.createElement('span');
  where.className = 'where';
  where.textContent = t('lineOf', found.line[i]);
  const kind = document.createElement('span');
  kind.className = 'kind';
  kind.textContent = kindLabel(severity, found.codeOf(i));
  const title = document.createElement('span');
  title.className = 'title';
  // The short list: the code's title in the page's language.
  title.lang = language;
  title.textContent = TevoFindings.titleOf(found.codeOf(i), language) || '';
  button.dataset.code = found.codeOf(i);
  button.append(where, ' ', kind, ' ', title);
  button.addEventListener('click', () => editors[view.id].goTo(found.line[i]));
  const item = document.createElement('div');
  item.setAttribute('role', 'listitem');
  item.setAttribute('aria-setsize', String(found.count));
  item.setAttribute('aria-posinset', String(k + 1));
  item.append(button);
  return item;
}

// A new file in a compile view: the run in progress ends, the log starts anew.
// "ROUTE.TXT (291 bytes, shown as Shift_JIS)", and that it is empty when it is.
function sayPicked(el) {
  const [name, bytes, encoding] = JSON.parse(el.dataset.picked);
  return t('picked', name, bytes, encoding) + (bytes === 0 ? ' ' + t('empty') : '');
}

async function takeSource(view, file) {
  const kind = kinds[view.dataset.kind];
  tools[view.id].cancel();
  clearTimeout(view.debounce);
  const name = folderName(file.name, kind.fallback);
  view.querySelector('.log').textContent = '';
  view.querySelector('.downloads').textContent = '';
  view.jumpList.setCount(0);
  clearProduct(view);
  view.dataset.state = 'checking';
  const {text, encoding} = await tools[view.id].ask('decode', {bytes: file.bytes});
  const lineBreak = /\r\n/.test(text.slice(0, 65536)) || !/[\r\n]/.test(text.slice(0, 65536)) ? '\r\n' :
    /\n/.test(text.slice(0, 65536)) ? '\n' : '\r';
  state[view.id] = {name, fileName: file.name, encoding, lineBreak, bytes: file.bytes, bytesEncoding: encoding,
                    findings: null, endMarker: -1, lacking: [], edits: 0, loading: true};
  const st = state[view.id];
  const picked = view.querySelector('.name');
  picked.dataset.picked = JSON.stringify([file.name, file.bytes.length, encoding]);
  picked.textContent = sayPicked(picked);
  view.querySelector('.save-encoding').value = encoding;
  if (!(await editors[view.id].load(text))) return;
  // Where the tools stop reading, in the editor's offsets (a line break counts one).
  if (text.includes('\x1a')) st.endMarker = editors[view.id].text('\n').indexOf('\x1a');
  st.loading = false;
  view.querySelector('.compile').disabled = false;
  view.querySelector('.save-source').disabled = false;
  view.querySelector('.save-report').disabled = false;
  await check(view);
}

// The checker on the bytes the source would be saved as, its findings drawn.
async function check(view) {
  const st = state[view.id];
  const kind = kinds[view.dataset.kind];
  view.dataset.state = 'checking';
  try {
    const answer = await tools[view.id].ask('check', {tool: kind.checker, name: st.name, bytes: st.bytes});
    addLog(view, kind.checker, ['--format=json', st.name], answer.result, false, 'check');
    st.findings = new Findings(answer.findings);
    editors[view.id].refresh();
    view.jumpList.setCount(st.findings.count);
    view.dataset.warnings = String(st.findings.warnings);
    view.dataset.notes = String(st.findings.notes);
    sayVerdict(view);
    await stamp(view, 'checkedAt');
    view.dataset.state = 'checked';
  } catch (e) {
    if (!(e instanceof Cancelled)) throw e;
  }
}

// An edit: after a pause in typing, the text is made into the bytes it would be saved
// as and checked again; a check still running is ended.
function edited(view) {
  const st = state[view.id];
  if (!st || st.loading) return;
  st.edits++;
  st.stale = true;
  view.dataset.state = 'editing';
  clearTimeout(view.debounce);
  view.debounce = setTimeout(() => recheck(view), kDebounce);
}

async function recheck(view) {
  tools[view.id].cancel();
  try {
    await settle(view);
  } catch (e) {
    if (!(e instanceof Cancelled)) throw e;
    return;
  }
  await check(view);
}

// Makes the source's bytes from the editor's text: UTF-8 as it is, else Shift-JIS by
// the module's converter; a text with characters Shift-JIS lacks is checked (and
// compiled) as UTF-8 until they are mended.
async function settle(view) {
  const st = state[view.id];
  if (!st.stale) return;
  const text = editors[view.id].text(st.lineBreak);
  st.endMarker = text.includes('\x1a') ? editors[view.id].text('\n').indexOf('\x1a') : -1;
  if (st.encoding === 'UTF-8') {
    st.bytes = utf8.encode(text);
    st.bytesEncoding = 'UTF-8';
    st.lacking = [];
  } else {
    const {bytes, faulty} = await tools[view.id].ask('shiftJis', {text});
    st.lacking = faulty;
    st.bytes = faulty.length === 0 ? bytes : utf8.encode(text);
    st.bytesEncoding = faulty.length === 0 ? 'Shift_JIS' : 'UTF-8';
  }
  st.stale = false;
  view.querySelector('.source-note').textContent = st.lacking.length > 0 ? t('lacking', st.lacking) : '';
}

async function saveSource(view) {
  const st = state[view.id];
  if (!st) return;
  clearTimeout(view.debounce);
  await settle(view);
  const want = view.querySelector('.save-encoding').value;
  const note = view.querySelector('.source-note');
  let bytes = st.bytes;
  if (want !== st.bytesEncoding) {
    const text = editors[view.id].text(st.lineBreak);
    if (want === 'UTF-8') {
      bytes = utf8.encode(text);
    } else {
      const answer = await tools[view.id].ask('shiftJis', {text});
      if (answer.faulty.length > 0) {
        note.textContent = t('cannotSave', answer.faulty);
        return;
      }
      bytes = answer.bytes;
    }
  }
  note.textContent = '';
  save(st.fileName, bytes);
}

// The checker's whole report in its text form, as a file.
async function saveReport(view) {
  const st = state[view.id];
  if (!st) return;
  clearTimeout(view.debounce);
  await settle(view);
  const kind = kinds[view.dataset.kind];
  const {result} = await tools[view.id].ask('run', {tool: kind.checker, args: [st.name], files: {[st.name]: st.bytes}});
  save(`${st.name}.${kind.checker}.txt`, result.stdout);
}

function clearProduct(view) {
  if (view.listing) view.listing.set([]);
  if (view.table) setTableRows(view, []);
}

// Notes on the view when a step is on the screen (after the next frame is drawn), for
// the browser test's timings.
async function stamp(view, name) {
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  view.dataset[name] = performance.now().toFixed(1);
}

async function compile(view) {
  const kind = kinds[view.dataset.kind];
  const st = state[view.id];
  if (!st) return;
  clearTimeout(view.debounce);
  view.dataset.state = 'compiling';
  const downloads = view.querySelector('.downloads');
  downloads.textContent = '';
  clearProduct(view);
  try {
    await settle(view);
    const result = await runTool(view, kind.compiler, [st.name], {[st.name]: st.bytes}, true);
    for (const output of kind.outputs) {
      if (output in result.files && output !== st.name) {
        downloads.append(downloadButton(output, result.files[output]));
      }
    }
    if (view.dataset.kind === 'route' && 'TEVO_USD.RT' in result.files) {
      const {lines} = await tools[view.id].ask('lines', {bytes: result.files['TEVO_USD.RT']});
      view.listing.set(lines);
    }
    await stamp(view, 'compiledAt');
    if (view.dataset.kind === 'alias' && 'TEVO_USD.DAT' in result.files) {
      const listed = await runTool(view, 'aliaslst', ['TEVO_USD.DAT'],
                                   {'TEVO_USD.DAT': result.files['TEVO_USD.DAT']}, false);
      await showAliasTable(view, listed.stdout);
    }
    await stamp(view, 'listedAt');
    view.dataset.state = 'compiled';
  } catch (e) {
    if (!(e instanceof Cancelled)) throw e;
  }
}

// The count of a view's warnings and notes, in the page's language.
function sayVerdict(view) {
  const warnings = Number(view.dataset.warnings);
  const notes = Number(view.dataset.notes);
  const st = state[view.id];
  let words = warnings + notes === 0 ? t('noFindings') : t('someFindings', warnings, notes);
  if (st && st.bytes.length === 0) words = t('empty') + ' ' + words;
  view.querySelector('.verdict').textContent = words;
}

// ---- The alias table -------------------------------------------------------------------

const collator = new Intl.Collator('ja');
let tableSort = {column: 0, up: true};

// aliaslst's lines: code, name, kind, number, tab-separated; the header record first.
async function showAliasTable(view, stdout) {
  const {rows} = await tools[view.id].ask('table', {bytes: stdout});
  const header = rows.length > 0 ? rows[0] : [];
  const stations = header.length === 4 ? Number(header[3].trim()) : 0;
  setTableRows(view, rows.map((f, i) => {
    const part = i === 0 ? 'header' : i <= stations ? 'station' : 'reading';
    return [i, part, (f[0] || '').trimEnd(), (f[1] || '').trimEnd(), Number((f[2] || '').trim()),
            Number((f[3] || '').trim())];
  }));
}

function setTableRows(view, rows) {
  view.tableRows = rows;
  tableSort = {column: 0, up: true};
  drawTable(view);
}

// The table's head, sorted and filtered rows; its body drawn as it scrolls into view.
function drawTable(view) {
  const table = view.querySelector('.table');
  const rows = view.tableRows || [];
  table.textContent = '';
  view.querySelector('.table-wrap').hidden = rows.length === 0;
  if (rows.length === 0) {
    view.shownRows = [];
    return;
  }
  const filter = view.querySelector('.filter').value.trim().toLowerCase();
  const columns = t('columns');
  const caption = table.createCaption();
  const head = table.createTHead().insertRow();
  columns.forEach((name, c) => {
    const th = document.createElement('th');
    th.scope = 'col';
    if (tableSort.column === c) th.setAttribute('aria-sort', tableSort.up ? 'ascending' : 'descending');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = name + (tableSort.column === c ? (tableSort.up ? ' ▲' : ' ▼') : '');
    button.setAttribute('aria-label', t('sortBy', name));
    button.addEventListener('click', () => {
      tableSort = {column: c, up: tableSort.column === c ? !tableSort.up : true};
      drawTable(view);
      view.querySelectorAll('.table th button')[c].focus();
    });
    th.append(button);
    head.append(th);
  });
  const sections = t('sections');
  const shown = filter === '' ? rows.slice() : rows.filter((r) =>
    [r[2], r[3], sections[r[1]], String(r[4]), String(r[5])].some((v) => v.toLowerCase().includes(filter)));
  if (!(tableSort.column === 0 && tableSort.up)) {
    const c = tableSort.column;
    const sign = tableSort.up ? 1 : -1;
    const key = c === 1 ? (r) => sections[r[1]] : (r) => r[c];
    shown.sort((a, b) => {
      const x = key(a);
      const y = key(b);
      const order = typeof x === 'number' ? x - y : collator.compare(x, y);
      return sign * order || a[0] - b[0];
    });
  }
  view.shownRows = shown;
  caption.textContent = t('rows', shown.length, rows.length);
  table.createTBody();
  view.tableWindow = [-1, -1];
  drawTableRows(view);
}

const kRowHeight = 29;

function drawTableRows(view) {
  const wrap = view.querySelector('.table-wrap');
  const body = view.querySelector('.table tbody');
  if (!body) return;
  const shown = view.shownRows;
  const first = Math.max(0, Math.floor(wrap.scrollTop / kRowHeight) - 10);
  const last = Math.min(shown.length, Math.ceil((wrap.scrollTop + (wrap.clientHeight || 500)) / kRowHeight) + 10);
  if (view.tableWindow[0] === first && view.tableWindow[1] === last) return;
  view.tableWindow = [first, last];
  const sections = t('sections');
  const fragment = document.createDocumentFragment();
  const spacer = (rows) => {
    const tr = document.createElement('tr');
    tr.className = 'spacer';
    tr.setAttribute('aria-hidden', 'true');
    tr.style.height = `${rows * kRowHeight}px`;
    return tr;
  };
  if (first > 0) fragment.append(spacer(first));
  for (let k = first; k < last; k++) {
    const r = shown[k];
    const row = document.createElement('tr');
    row.className = 'part-' + r[1];
    row.style.height = `${kRowHeight}px`;
    [r[0], sections[r[1]], r[2], r[3], r[4], r[5]].forEach((v) => {
      row.insertCell().textContent = String(v);
    });
    fragment.append(row);
  }
  if (last < shown.length) fragment.append(spacer(shown.length - last));
  body.replaceChildren(fragment);
}

// ---- Back from the files ---------------------------------------------------------------

async function takeBackFiles(view, files) {
  tools[view.id].cancel();
  const downloads = view.querySelector('.downloads');
  downloads.textContent = '';
  view.querySelector('.log').textContent = '';
  view.querySelector('.problem').textContent = '';
  view.listing.set([]);
  view.dataset.state = 'running';
  const found = {};
  const notes = [];
  const problems = [];
  for (const file of files) {
    const upper = file.name.toUpperCase();
    if (upper.endsWith('.RT')) found['TEVO_USD.RT'] = file.bytes;
    else if (upper.endsWith('.DAT') && upper.includes('URT')) found['TEVO_URT.DAT'] = file.bytes;
    else if (upper.endsWith('.DAT')) found['TEVO_USD.DAT'] = file.bytes;
    else problems.push(t('unknownFile', file.name));
  }
  const names = Object.keys(found);
  notes.push(t('recognised', names.length > 0 ? names.join(', ') : t('none')));
  for (const name of names) {
    if (found[name].length === 0) notes.push(t('emptyFile', name));
  }
  let lines = [];
  try {
    if ('TEVO_USD.RT' in found || 'TEVO_URT.DAT' in found) {
      if (!('TEVO_USD.RT' in found && 'TEVO_URT.DAT' in found)) {
        problems.push(t('needPair'));
      } else {
        const result = await runTool(view, 'routelst', ['TEVO_USD.RT'],
                                     {'TEVO_USD.RT': found['TEVO_USD.RT'], 'TEVO_URT.DAT': found['TEVO_URT.DAT']},
                                     false);
        if (result.stdout.length > 0) {
          lines = lines.concat((await tools[view.id].ask('lines', {bytes: result.stdout})).lines);
          downloads.append(downloadButton('ROUTE.TXT', result.stdout));
          const open = document.createElement('button');
          open.type = 'button';
          open.className = 'open-route';
          open.textContent = t('openInRoute');
          open.addEventListener('click', async () => {
            selectTab('tab-route');
            await takeSource(document.getElementById('view-route'), {name: 'ROUTE.TXT', bytes: result.stdout});
          });
          downloads.append(open);
        }
      }
    }
    if ('TEVO_USD.DAT' in found) {
      const result = await runTool(view, 'aliaslst', ['TEVO_USD.DAT'],
                                   {'TEVO_USD.DAT': found['TEVO_USD.DAT']}, false);
      if (result.stdout.length > 0) {
        lines = lines.concat((await tools[view.id].ask('lines', {bytes: result.stdout})).lines);
        downloads.append(downloadButton('ALIAS-LIST.TXT', result.stdout));
      }
    }
  } catch (e) {
    if (!(e instanceof Cancelled)) throw e;
    return;
  }
  view.listing.set(lines);
  view.querySelector('.name').textContent = notes.join(' ');
  const problem = view.querySelector('.problem');
  problem.textContent = problems.join(' ');
  view.dataset.state = 'done';
}

// ---- Tabs, language, wiring --------------------------------------------------------------

function selectTab(id) {
  for (const tab of document.querySelectorAll('[role=tab]')) {
    const on = tab.id === id;
    tab.setAttribute('aria-selected', String(on));
    tab.tabIndex = on ? 0 : -1;
    document.getElementById(tab.getAttribute('aria-controls')).hidden = !on;
  }
  for (const view of document.querySelectorAll('.view:not([hidden])')) {
    if (view.jumpList) view.jumpList.redraw();
    if (view.listing) view.listing.list.redraw();
    if (view.tableWindow) {
      view.tableWindow = [-1, -1];
      drawTableRows(view);
    }
  }
}

function applyLanguage() {
  document.documentElement.lang = language;
  for (const el of document.querySelectorAll('[data-i18n]')) el.textContent = t(el.dataset.i18n);
  const button = document.getElementById('lang');
  button.textContent = language === 'ja' ? 'English' : '日本語';
  button.lang = language === 'ja' ? 'en' : 'ja';
  // What the page made so far, said again in the new language.
  for (const el of document.querySelectorAll('.code[data-code]')) {
    el.textContent = t('code', el.dataset.code === 'null' ? null : Number(el.dataset.code));
  }
  for (const el of document.querySelectorAll('.log .entry')) {
    el.querySelector('.time').textContent = t('seconds', (Number(el.dataset.ms) / 1000).toFixed(2));
  }
  for (const el of document.querySelectorAll('.download[data-file]')) el.textContent = t('download', el.dataset.file);
  for (const el of document.querySelectorAll('.open-route')) el.textContent = t('openInRoute');
  for (const el of document.querySelectorAll('.log .more')) el.textContent = t('moreOutput');
  for (const el of document.querySelectorAll('[data-i18n-label]')) {
    el.setAttribute('aria-label', t(el.dataset.i18nLabel));
  }
  for (const view of document.querySelectorAll('.view[data-warnings]')) sayVerdict(view);
  for (const el of document.querySelectorAll('.name[data-picked]')) el.textContent = sayPicked(el);
  for (const view of document.querySelectorAll('.view')) {
    if (editors[view.id]) {
      editors[view.id].relabel();
      editors[view.id].refresh();
    }
    if (view.jumpList) view.jumpList.redraw();
    if (view.tableRows && view.tableRows.length > 0) {
      // The sort and the filter stay; only the words change.
      const keep = tableSort;
      drawTable(view);
      tableSort = keep;
    }
  }
}

function wire() {
  const tabs = [...document.querySelectorAll('[role=tab]')];
  tabs.forEach((tab, i) => {
    tab.addEventListener('click', () => selectTab(tab.id));
    tab.addEventListener('keydown', (e) => {
      const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
      if (step === 0) return;
      const next = tabs[(i + step + tabs.length) % tabs.length];
      selectTab(next.id);
      next.focus();
      e.preventDefault();
    });
  });
  document.getElementById('lang').addEventListener('click', () => {
    language = language === 'ja' ? 'en' : 'ja';
    try {
      localStorage.setItem('tevo-language', language);
    } catch (e) { /* a page without storage keeps the choice until it is closed */ }
    applyLanguage();
  });
  for (const view of document.querySelectorAll('.view')) {
    tools[view.id] = new Tools(view);
    if (view.dataset.kind !== 'back') setupCompileView(view);
    const listing = view.querySelector('.listing');
    if (listing) view.listing = new LinesView(listing);
    const input = view.querySelector('.pick');
    const take = async (fileList) => {
      const files = await readFiles(fileList);
      if (files.length === 0) return;
      try {
        if (view.dataset.kind === 'back') await takeBackFiles(view, files);
        else await takeSource(view, files[0]);
      } catch (e) {
        // A later file took this one's place.
        if (!(e instanceof Cancelled)) throw e;
      }
    };
    input.addEventListener('change', () => {
      const picked = [...input.files];
      input.value = '';  // the same file picked again (after an edit) is read again
      take(picked);
    });
    const drop = view.querySelector('.drop');
    drop.addEventListener('dragover', (e) => {
      e.preventDefault();
      drop.classList.add('over');
    });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', (e) => {
      e.preventDefault();
      drop.classList.remove('over');
      take(e.dataTransfer.files);
    });
    const compileButton = view.querySelector('.compile');
    if (compileButton) compileButton.addEventListener('click', () => compile(view));
    for (const [selector, action] of [['.save-source', saveSource], ['.save-report', saveReport]]) {
      const button = view.querySelector(selector);
      if (button) {
        button.addEventListener('click', () => action(view).catch((e) => {
          if (!(e instanceof Cancelled)) throw e;
        }));
      }
    }
    const filter = view.querySelector('.filter');
    if (filter) {
      filter.addEventListener('input', () => {
        const keep = tableSort;
        drawTable(view);
        tableSort = keep;
      });
      const wrap = view.querySelector('.table-wrap');
      let pending = false;
      wrap.addEventListener('scroll', () => {
        if (pending) return;
        pending = true;
        requestAnimationFrame(() => {
          pending = false;
          drawTableRows(view);
        });
      });
    }
  }
}

// What the browser test reads beside the screen: a view's findings and lines whole,
// though only those on the screen are drawn.
globalThis.tevoPage = {
  findings(id) {
    const found = state[id] && state[id].findings;
    if (!found) return [];
    return [...found.order].map((i) => [found.line[i], `${found.severityOf(i) === 'warning' ? '警告' : '注意'} ${found.codeOf(i)}`,
                                       found.message(i)]);
  },
  lines(id) {
    const view = document.getElementById(id);
    return view.listing ? view.listing.lines : [];
  },
  rows(id) {
    return document.getElementById(id).shownRows || [];
  },
  source(id) {
    return editors[id] ? editors[id].text('\n') : null;
  },
  editor(id) {
    return editors[id] ? editors[id].view : null;
  },
};

async function start() {
  const asked = new URLSearchParams(location.search).get('lang');
  let stored = null;
  try {
    stored = localStorage.getItem('tevo-language');
  } catch (e) { /* no storage: the default */ }
  language = asked === 'en' || asked === 'ja' ? asked : stored === 'en' ? 'en' : 'ja';
  applyLanguage();
  wire();
  const status = document.getElementById('status');
  try {
    // A server that does not say application/wasm still serves the bytes.
    try {
      wasm = await WebAssembly.compileStreaming(fetch('tevo_web.wasm'));
    } catch (e) {
      const response = await fetch('tevo_web.wasm');
      wasm = await WebAssembly.compile(new Uint8Array(await response.arrayBuffer()));
    }
    status.dataset.i18n = 'ready';
    status.textContent = t('ready');
    for (const input of document.querySelectorAll('.pick')) input.disabled = false;
    document.body.dataset.ready = 'true';
  } catch (e) {
    status.removeAttribute('data-i18n');
    status.textContent = t('loadFailed') + e;
    document.body.dataset.ready = 'failed';
  }
}

start();
