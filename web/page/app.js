// The page: three views over the six tools of the WebAssembly module. Every tool run is
// a fresh instance with an empty folder (run.js), so no run ever meets a file left by
// another and no overwrite question comes up. The user's files are handed over as the
// bytes they are; text is decoded here only to be shown.
'use strict';

const texts = {
  ja: {
    subtitle: 'ブラウザ版',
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
    moreLines: (from, to, all) => `${from}〜${to} 行目を表示（全 ${all} 行）`,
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
    rows: (drawn, matching, all) => `${all} 件中 ${matching} 件が該当` +
      (drawn < matching ? `（先頭の ${drawn} 件を表示。絞り込みで探せます）` : ''),
  },
  en: {
    subtitle: 'in the browser',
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
    moreLines: (from, to, all) => `Show lines ${from} to ${to} (of ${all})`,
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
    rows: (drawn, matching, all) => `${matching} of ${all} match` +
      (drawn < matching ? ` (the first ${drawn} shown; the filter finds the others)` : ''),
  },
};

let language = 'ja';
const t = (key, ...args) => {
  const value = texts[language][key];
  return typeof value === 'function' ? value(...args) : value;
};

// ---- Running the tools ---------------------------------------------------------------

let wasm = null;
const sjis = new TextDecoder('shift_jis');
const show = (bytes) => sjis.decode(bytes);

// Runs one tool and puts what it printed into the view's log; returns the result.
async function runTool(view, tool, args, files, printed) {
  const started = performance.now();
  const result = await TevoRun.run(TevoTools, wasm, tool, args, files);
  const ms = performance.now() - started;
  result.ms = ms;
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

function addLog(view, tool, args, result, printed) {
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
  log.prepend(entry);
}

// ---- Files ---------------------------------------------------------------------------

// The name a picked file keeps in the tools' folder: its own when it is a plain
// short name (the tools print it), else a stand-in.
function folderName(name, fallback) {
  return /^[A-Za-z0-9_.\-]{1,64}$/.test(name) && !/^\.+$/.test(name) ? name : fallback;
}

// Text for showing only: UTF-8 when the bytes are that, else Shift-JIS.
function decodeForShow(bytes) {
  try {
    return {text: new TextDecoder('utf-8', {fatal: true}).decode(bytes), encoding: 'UTF-8'};
  } catch (e) {
    return {text: sjis.decode(bytes), encoding: 'Shift_JIS'};
  }
}

async function readFiles(fileList) {
  const files = [];
  for (const file of fileList) {
    files.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
  }
  return files;
}

function downloadButton(name, bytes) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'download';
  button.dataset.file = name;
  button.textContent = t('download', name);
  button.addEventListener('click', () => {
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  });
  return button;
}

// ---- The source with its findings ----------------------------------------------------

// A finding line of routechk or aliaschk: "[kind CODE] NAME: line No.   N: text"
// ("[警告 R012] ..."): its kind, its code, line and message.
const kFinding = /^\[([^\] ]+)(?: ([A-Z][0-9]{3}))?\] .*?: line No\. *(\d+): (.*)$/;

// The source is drawn a window of kWindow lines at a time, so that a source of 65,535
// lines shows as quickly as a short one; a finding's line is always reachable.
const kWindow = 500;
const sources = {};  // by view id: {lines, notes: Map(line -> [text]), first}

function showSource(view, bytes) {
  const {text} = decodeForShow(bytes);
  // The tools end a line at CR LF, CR or LF, and the text at the byte 0x1A.
  const end = text.indexOf('\x1a');
  const lines = (end >= 0 ? text.slice(0, end) : text).split(/\r\n|\r|\n/);
  if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
  sources[view.id] = {lines, notes: new Map(), first: 1};
  drawSource(view);
}

function drawSource(view) {
  const source = sources[view.id];
  const box = view.querySelector('.source');
  box.textContent = '';
  if (!source) return;
  const kind = view.dataset.kind;
  const last = Math.min(source.lines.length, source.first + kWindow - 1);
  const fragment = document.createDocumentFragment();
  if (source.first > 1) fragment.append(pageButton(view, -1, source.first));
  for (let n = source.first; n <= last; n++) {
    const row = document.createElement('div');
    row.className = 'line';
    row.id = `${kind}-line-${n}`;
    row.tabIndex = -1;
    const no = document.createElement('span');
    no.className = 'no';
    no.textContent = String(n);
    const body = document.createElement('span');
    body.className = 'text';
    body.textContent = source.lines[n - 1];
    row.append(no, body);
    const notes = source.notes.get(n);
    if (notes) {
      row.classList.add('has-finding');
      for (const text of notes) {
        const note = document.createElement('span');
        note.className = 'note';
        note.textContent = text;
        row.append(note);
      }
    }
    fragment.append(row);
  }
  if (last < source.lines.length) fragment.append(pageButton(view, 1, last));
  box.append(fragment);
}

// The button that moves the window to the lines before or after it.
function pageButton(view, direction, edge) {
  const source = sources[view.id];
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'more';
  const from = direction < 0 ? Math.max(1, edge - kWindow) : edge + 1;
  const to = Math.min(source.lines.length, from + kWindow - 1);
  button.textContent = t('moreLines', from, to, source.lines.length);
  button.addEventListener('click', () => {
    source.first = from;
    drawSource(view);
    const row = document.getElementById(`${view.dataset.kind}-line-${direction < 0 ? to : from}`);
    if (row) row.focus();
  });
  return button;
}

function showFindings(view, stdout) {
  const list = view.querySelector('.findings');
  list.textContent = '';
  const source = sources[view.id];
  // Warnings and notes are counted apart, as the checker's closing line counts only
  // the warnings.
  let warnings = 0;
  let notes = 0;
  const fragment = document.createDocumentFragment();
  for (const line of show(stdout).split(/\r\n|\n/)) {
    const m = kFinding.exec(line);
    if (!m) continue;
    if (m[1] === '警告') warnings++;
    else notes++;
    const number = Number(m[3]);
    const label = m[2] ? `${m[1]} ${m[2]}` : m[1];
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'finding finding-' + (m[1] === '警告' ? 'warning' : 'note');
    button.dataset.line = String(number);
    const where = document.createElement('span');
    where.className = 'where';
    where.textContent = t('lineOf', number);
    const kindText = document.createElement('span');
    kindText.className = 'kind';
    kindText.textContent = `[${label}]`;
    if (m[2]) button.dataset.code = m[2];
    const message = document.createElement('span');
    message.className = 'message';
    message.textContent = m[4];
    button.append(where, ' ', kindText, ' ', message);
    button.addEventListener('click', () => goToLine(view, number));
    item.append(button);
    showTitle(button);
    fragment.append(item);
    // Beside its line in the source as well.
    if (source) {
      if (!source.notes.has(number)) source.notes.set(number, []);
      source.notes.get(number).push(`[${label}] ${m[4]}`);
    }
  }
  list.append(fragment);
  drawSource(view);
  view.dataset.warnings = String(warnings);
  view.dataset.notes = String(notes);
  sayVerdict(view);
}

// A finding's title in English beside its Japanese text, on the English page; none on
// the Japanese page, whose finding text says it already. Beside the finding, the link to
// its code's explanation on the findings page of the page's language.
function showTitle(button) {
  showPageLink(button);
  const message = button.querySelector('.message');
  message.lang = 'ja';
  // The kind in the page's language ("[warning R005]" or "[警告 R005]").
  const kind = button.querySelector('.kind');
  const severity = button.dataset.code ? TevoFindings.severityOf(button.dataset.code) : undefined;
  if (!kind.dataset.ja) kind.dataset.ja = kind.textContent;
  kind.textContent = language === 'en' && severity ? `[${severity} ${button.dataset.code}]` : kind.dataset.ja;
  let title = button.querySelector('.title');
  const text = language === 'en' && button.dataset.code ? TevoFindings.titleOf(button.dataset.code, 'en') : undefined;
  if (!text) {
    if (title) title.remove();
    return;
  }
  if (!title) {
    title = document.createElement('span');
    title.className = 'title';
    title.lang = 'en';
    button.insertBefore(title, message);
  }
  title.textContent = text;
}

function showPageLink(button) {
  const code = button.dataset.code;
  const href = code ? TevoFindings.pageOf(code, language) : undefined;
  let link = button.parentElement.querySelector('.about');
  if (!href) return;
  if (!link) {
    link = document.createElement('a');
    link.className = 'about';
    link.target = '_blank';
    link.rel = 'noopener';
    button.after(link);
  }
  link.href = href;
  link.textContent = t('about', code);
}

// The count of a view's warnings and notes, in the page's language.
function sayVerdict(view) {
  const warnings = Number(view.dataset.warnings);
  const notes = Number(view.dataset.notes);
  view.querySelector('.verdict').textContent =
    warnings + notes === 0 ? t('noFindings') : t('someFindings', warnings, notes);
}

function goToLine(view, number) {
  const source = sources[view.id];
  if (!source || number < 1 || number > source.lines.length) return;
  if (number < source.first || number >= source.first + kWindow) {
    source.first = Math.max(1, number - Math.floor(kWindow / 2));
    drawSource(view);
  }
  const row = document.getElementById(`${view.dataset.kind}-line-${number}`);
  for (const shown of view.querySelectorAll('.line.shown')) shown.classList.remove('shown');
  row.classList.add('shown');
  row.scrollIntoView({block: 'center'});
  row.focus({preventScroll: true});
}

// ---- The compile views ---------------------------------------------------------------

const kinds = {
  route: {checker: 'routechk', compiler: 'routepak', fallback: 'ROUTE.TXT',
          outputs: ['TEVO_USD.RT', 'TEVO_URT.DAT']},
  alias: {checker: 'aliaschk', compiler: 'aliaspak', fallback: 'ALIAS.TXT',
          outputs: ['TEVO_USD.DAT']},
};
const state = {};

async function takeSource(view, file) {
  const kind = kinds[view.dataset.kind];
  const name = folderName(file.name, kind.fallback);
  state[view.id] = {name, bytes: file.bytes};
  view.dataset.state = 'checking';
  const picked = view.querySelector('.name');
  picked.dataset.picked = JSON.stringify([file.name, file.bytes.length, decodeForShow(file.bytes).encoding]);
  picked.textContent = t('picked', ...JSON.parse(picked.dataset.picked));
  view.querySelector('.downloads').textContent = '';
  clearProduct(view);
  showSource(view, file.bytes);
  const result = await runTool(view, kind.checker, [name], {[name]: file.bytes}, false);
  showFindings(view, result.stdout);
  view.querySelector('.compile').disabled = false;
  await stamp(view, 'checkedAt');
  view.dataset.state = 'checked';
}

function clearProduct(view) {
  const listing = view.querySelector('.listing');
  if (listing) listing.textContent = '';
  const table = view.querySelector('.table');
  if (table) table.textContent = '';
}

// Notes on the view when a step is on the screen (after the next frame is drawn), for
// the browser test's timings.
async function stamp(view, name) {
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  view.dataset[name] = performance.now().toFixed(1);
}

async function compile(view) {
  const kind = kinds[view.dataset.kind];
  const source = state[view.id];
  if (!source) return;
  view.dataset.state = 'compiling';
  const downloads = view.querySelector('.downloads');
  downloads.textContent = '';
  clearProduct(view);
  const result = await runTool(view, kind.compiler, [source.name], {[source.name]: source.bytes}, true);
  for (const output of kind.outputs) {
    if (output in result.files && output !== source.name) {
      downloads.append(downloadButton(output, result.files[output]));
    }
  }
  if (view.dataset.kind === 'route' && 'TEVO_USD.RT' in result.files) {
    view.querySelector('.listing').textContent = show(result.files['TEVO_USD.RT']);
  }
  await stamp(view, 'compiledAt');
  if (view.dataset.kind === 'alias' && 'TEVO_USD.DAT' in result.files) {
    const listed = await runTool(view, 'aliaslst', ['TEVO_USD.DAT'],
                                 {'TEVO_USD.DAT': result.files['TEVO_USD.DAT']}, false);
    showAliasTable(view, listed.stdout);
  }
  await stamp(view, 'listedAt');
  view.dataset.state = 'compiled';
}

// ---- The alias table -----------------------------------------------------------------

let tableRows = [];
// The rows drawn at most: a table of 65,535 records is sorted and filtered whole, and
// shown in part, so the page stays quick.
const kMostRows = 1000;
let tableSort = {column: 0, up: true};

// aliaslst's lines: code, name, kind, number, tab-separated; the header record first.
function showAliasTable(view, stdout) {
  const lines = show(stdout).split(/\r\n/).filter((l) => l !== '');
  const header = lines.length > 0 ? lines[0].split('\t') : [];
  const stations = header.length === 4 ? Number(header[3].trim()) : 0;
  tableRows = lines.map((line, i) => {
    const f = line.split('\t');
    const part = i === 0 ? 'header' : i <= stations ? 'station' : 'reading';
    return [i, part, (f[0] || '').trimEnd(), (f[1] || '').trimEnd(), Number((f[2] || '').trim()),
            Number((f[3] || '').trim())];
  });
  tableSort = {column: 0, up: true};
  drawTable(view);
}

function drawTable(view) {
  const table = view.querySelector('.table');
  table.textContent = '';
  if (tableRows.length === 0) return;
  const filter = view.querySelector('.filter').value.trim().toLowerCase();
  const columns = t('columns');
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
  const shownRows = tableRows
      .filter((r) => filter === '' ||
              [r[2], r[3], sections[r[1]], String(r[4]), String(r[5])].some((v) => v.toLowerCase().includes(filter)))
      .sort(tableSort.column === 0 && tableSort.up ? () => 0 : (a, b) => {
        const x = a[tableSort.column];
        const y = b[tableSort.column];
        const order = typeof x === 'number' ? x - y : String(x).localeCompare(String(y), 'ja');
        return (tableSort.up ? order : -order) || a[0] - b[0];
      });
  const body = table.createTBody();
  for (const r of shownRows.slice(0, kMostRows)) {
    const row = body.insertRow();
    row.className = 'part-' + r[1];
    [r[0], sections[r[1]], r[2], r[3], r[4], r[5]].forEach((v) => {
      row.insertCell().textContent = String(v);
    });
  }
  const caption = table.createCaption();
  caption.textContent = t('rows', Math.min(shownRows.length, kMostRows), shownRows.length, tableRows.length);
}

// ---- Back from the files -------------------------------------------------------------

async function takeBackFiles(view, files) {
  const downloads = view.querySelector('.downloads');
  downloads.textContent = '';
  const listing = view.querySelector('.listing');
  listing.textContent = '';
  const problem = view.querySelector('.problem');
  problem.textContent = '';
  view.dataset.state = 'running';
  const found = {};
  const notes = [];
  // What keeps a file from being used, said as an error.
  const problems = [];
  for (const file of files) {
    const upper = file.name.toUpperCase();
    if (upper.endsWith('.RT')) found['TEVO_USD.RT'] = file.bytes;
    else if (upper.endsWith('.DAT') && upper.includes('URT')) found['TEVO_URT.DAT'] = file.bytes;
    else if (upper.endsWith('.DAT')) found['TEVO_USD.DAT'] = file.bytes;
    else problems.push(t('unknownFile', file.name));
  }
  const names = Object.keys(found);
  notes.unshift(t('recognised', names.length > 0 ? names.join(', ') : t('none')));
  let text = '';
  if ('TEVO_USD.RT' in found || 'TEVO_URT.DAT' in found) {
    if (!('TEVO_USD.RT' in found && 'TEVO_URT.DAT' in found)) {
      problems.push(t('needPair'));
    } else {
      const result = await runTool(view, 'routelst', ['TEVO_USD.RT'],
                                   {'TEVO_USD.RT': found['TEVO_USD.RT'], 'TEVO_URT.DAT': found['TEVO_URT.DAT']},
                                   false);
      if (result.stdout.length > 0) {
        text += show(result.stdout);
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
      text += show(result.stdout);
      downloads.append(downloadButton('ALIAS-LIST.TXT', result.stdout));
    }
  }
  listing.textContent = text;
  view.querySelector('.name').textContent = notes.join(' ');
  problem.textContent = problems.join(' ');
  view.dataset.state = 'done';
}

// ---- Tabs, language, wiring ----------------------------------------------------------

function selectTab(id) {
  for (const tab of document.querySelectorAll('[role=tab]')) {
    const on = tab.id === id;
    tab.setAttribute('aria-selected', String(on));
    tab.tabIndex = on ? 0 : -1;
    document.getElementById(tab.getAttribute('aria-controls')).hidden = !on;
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
  for (const el of document.querySelectorAll('.finding[data-line] .where')) {
    el.textContent = t('lineOf', Number(el.parentElement.dataset.line));
  }
  for (const el of document.querySelectorAll('.open-route')) el.textContent = t('openInRoute');
  for (const el of document.querySelectorAll('.log .more')) el.textContent = t('moreOutput');
  for (const el of document.querySelectorAll('[data-i18n-label]')) {
    el.setAttribute('aria-label', t(el.dataset.i18nLabel));
  }
  for (const view of document.querySelectorAll('.view[data-warnings]')) sayVerdict(view);
  for (const el of document.querySelectorAll('.finding[data-line]')) showTitle(el);
  for (const el of document.querySelectorAll('.name[data-picked]')) el.textContent = t('picked', ...JSON.parse(el.dataset.picked));
  for (const view of document.querySelectorAll('.view')) {
    if (sources[view.id]) drawSource(view);
  }
  const alias = document.getElementById('view-alias');
  if (tableRows.length > 0) drawTable(alias);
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
    const input = view.querySelector('.pick');
    const take = async (fileList) => {
      const files = await readFiles(fileList);
      if (files.length === 0) return;
      if (view.dataset.kind === 'back') await takeBackFiles(view, files);
      else await takeSource(view, files[0]);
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
    const filter = view.querySelector('.filter');
    if (filter) filter.addEventListener('input', () => drawTable(view));
  }
}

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
      wasm = await TevoRun.compile(fetch('tevo_web.wasm'));
    } catch (e) {
      const response = await fetch('tevo_web.wasm');
      wasm = await TevoRun.compile(new Uint8Array(await response.arrayBuffer()));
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
