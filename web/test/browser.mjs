// The page in a real browser: Debian's chromium, headless, driven by puppeteer-core.
//   node web/test/browser.mjs SITE_DIR NATIVE_BUILD_DIR [SCREENSHOT_DIR]
// Serves SITE_DIR from a local server of its own, loads the page and, in each of its
// three views, gives it the examples (those with mistakes too): the findings shown must
// be the native checker's, line by line; the files saved through the page's download
// buttons and the listings it shows must be the native tools' bytes. It checks that no
// request leaves the page's own origin and that nothing fails on the page (a blocked
// script or module included), takes a screenshot of each view at desktop and phone
// width, measures the page's files gzip-compressed (at most 600 KB) and times the
// checking and compiling of bench/run's largest inputs (under 1 s each).
// The browser is $TEVO_CHROMIUM, else chromium on PATH. Exit status 0 when all held.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {launch, serve} from './harness.mjs';
import {nativeEnv} from './native-env.mjs';

if (process.argv.length < 4) {
  console.error('usage: node browser.mjs SITE_DIR NATIVE_BUILD_DIR [SCREENSHOT_DIR]');
  process.exit(2);
}
const site = path.resolve(process.argv[2]);
const native = path.resolve(process.argv[3]);
const shots = path.resolve(process.argv[4] || path.join(site, '..', 'screenshots'));
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const examples = path.join(root, 'examples');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tevo-web-browser-'));
fs.mkdirSync(shots, {recursive: true});

let failures = 0;
function expect(ok, what) {
  if (ok) {
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.error(`FAILED: ${what}`);
  }
}
const sjis = new TextDecoder('shift_jis');
const same = (a, b) => a !== null && b !== null && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

// ---- The native side -----------------------------------------------------------------

// One run of a native tool in a fresh directory holding `files`; stdin empty; the
// environment the page's module answers as (native-env.mjs).
function runNative(tool, args, files) {
  const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const r = spawnSync(path.join(native, tool, tool), args,
                      {cwd: dir, input: '', maxBuffer: 1 << 26, env: nativeEnv});
  if (r.error) throw r.error;
  const left = {};
  for (const name of fs.readdirSync(dir)) left[name] = fs.readFileSync(path.join(dir, name));
  return {code: r.status, stdout: r.stdout, stderr: r.stderr, files: left, dir};
}
const example = (name) => ({[name]: fs.readFileSync(path.join(examples, name))});
// The findings of a checker's report: [line, kind and code ("警告 R012"), text] each;
// every finding has its code.
function findingsOf(stdout) {
  return sjis.decode(stdout).split(/\r\n/).map((l) => /^\[((?:警告|注意) [SRA][0-9]{3})\] .*?: line No\. *(\d+): (.*)$/.exec(l))
      .filter((m) => m).map((m) => [Number(m[2]), m[1], m[3]]);
}

// ---- The page's files: size, server ----------------------------------------------------

const siteFiles = fs.readdirSync(site).filter((f) => fs.statSync(path.join(site, f)).isFile()).sort();
let gzipped = 0;
let raw = 0;
for (const file of siteFiles) {
  const bytes = fs.readFileSync(path.join(site, file));
  raw += bytes.length;
  gzipped += zlib.gzipSync(bytes, {level: 9}).length;
}
console.log(`size: ${siteFiles.length} files (${siteFiles.join(', ')}), ${(raw / 1024).toFixed(1)} KB, ` +
            `${(gzipped / 1024).toFixed(1)} KB gzip-compressed`);
expect(gzipped <= 600 * 1024, `the page's files are at most 600 KB compressed (${(gzipped / 1024).toFixed(1)} KB)`);

const server = await serve(site);
const origin = server.origin;

// ---- The browser -----------------------------------------------------------------------

const browser = await launch(scratch);
const page = await browser.newPage();
const requests = [];
const problems = [];
page.on('request', (r) => requests.push(r.url()));
page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
page.on('console', (m) => {
  if (m.type() === 'error') problems.push(`console: ${m.text()}`);
});
const cdp = await browser.target().createCDPSession();

// Clicks `selector` and returns the bytes of the file the page saves, or null.
let downloads = 0;
async function download(selector) {
  const dir = path.join(scratch, `download-${++downloads}`);
  fs.mkdirSync(dir);
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: dir, eventsEnabled: true});
  const done = new Promise((resolve) => {
    const listener = (e) => {
      if (e.state === 'completed' || e.state === 'canceled') {
        cdp.off('Browser.downloadProgress', listener);
        resolve(e.state);
      }
    };
    cdp.on('Browser.downloadProgress', listener);
  });
  await page.click(selector);
  const state = await Promise.race([done, new Promise((r) => setTimeout(() => r('timeout'), 10000))]);
  const saved = fs.readdirSync(dir);
  if (state !== 'completed' || saved.length !== 1) return {name: null, bytes: null};
  return {name: saved[0], bytes: fs.readFileSync(path.join(dir, saved[0]))};
}

async function waitState(view, state) {
  await page.waitForFunction((v, s) => document.querySelector(v).dataset.state === s, {timeout: 30000}, view, state);
}
// Gives the view's file input the files and waits until the view is in `state`.
async function give(view, files, state) {
  const input = await page.$(`${view} input[type=file]`);
  await page.$eval(view, (v) => { v.dataset.state = 'picking'; });
  await input.uploadFile(...files);
  await waitState(view, state);
}
// The page's findings: [line, kind, text] each, as the page holds them (its lists draw
// only the rows on the screen).
async function pageFindings(view) {
  return page.evaluate((id) => tevoPage.findings(id), view.slice(1));
}
// The findings drawn under their lines in the editor: [line, kind, text] each.
async function drawnFindings(view) {
  return page.evaluate((id) => {
    const editor = tevoPage.editor(id);
    return [...editor.dom.querySelectorAll('.cm-finding')].map((f) => [
      editor.state.doc.lineAt(editor.posAtDOM(f)).number,
      f.querySelector('.kind').textContent.replace(/^\[|\]$/g, ''), f.querySelector('.message').textContent]);
  }, view.slice(1));
}
// The line of the editor's cursor, the editor focused; 0 when it is not.
async function cursorLine(id) {
  return page.evaluate((i) => {
    const editor = tevoPage.editor(i);
    return editor.hasFocus ? editor.state.doc.lineAt(editor.state.selection.main.head).number : 0;
  }, id);
}
// A listing as the page holds it, its lines ending in CR LF.
async function listingText(id) {
  return page.evaluate((i) => tevoPage.lines(i).map((l) => l + '\r\n').join(''), id);
}
async function lastLog(view, tool) {
  return page.$eval(`${view} .log .entry[data-tool=${tool}]`, (e) => ({
    code: e.dataset.code, ms: Number(e.dataset.ms), words: e.querySelector('.code').textContent,
    text: e.querySelector('pre').textContent,
  }));
}
async function screenshots(name) {
  for (const [label, viewport] of [['desktop', {width: 1280, height: 900}], ['phone', {width: 390, height: 844}]]) {
    await page.setViewport(viewport);
    const file = path.join(shots, `${name}-${label}.png`);
    await page.screenshot({path: file, fullPage: true});
    // At phone width nothing may stick out sideways.
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    expect(wide <= 0, `${name} at ${label} width fits the screen (${wide} px wider)`);
    console.log(`screenshot: ${file}`);
  }
  await page.setViewport({width: 1280, height: 900});
}

await page.setViewport({width: 1280, height: 900});
await page.goto(`${origin}/index.html`);
await page.waitForFunction(() => document.body.dataset.ready !== undefined, {timeout: 30000});
expect(await page.$eval('body', (b) => b.dataset.ready) === 'true', 'the page loaded the tools');

// ---- 経路データを作る ----------------------------------------------------------------------

const route = '#view-route';
// ROUTE.TXT saved as UTF-8 as well: the page hands it over as the bytes it is (the
// tools' findings and files are the native ones on those bytes) and shows it readable.
const utf8Dir = fs.mkdtempSync(path.join(scratch, 'utf8-'));
fs.writeFileSync(path.join(utf8Dir, 'ROUTE-UTF8.TXT'),
                 Buffer.from(sjis.decode(fs.readFileSync(path.join(examples, 'ROUTE.TXT'))), 'utf8'));
for (const [name, dir] of [['ROUTE-UTF8.TXT', utf8Dir], ['ROUTE-CHECK.TXT', examples], ['ROUTE.TXT', examples]]) {
  const bytes = fs.readFileSync(path.join(dir, name));
  const checked = runNative('routechk', [name], {[name]: bytes});
  await give(route, [path.join(dir, name)], 'checked');
  if (dir === utf8Dir) {
    const shownText = await page.evaluate(() => tevoPage.source('view-route'));
    expect(shownText.replaceAll('\n', '\r\n') === bytes.toString('utf8'), `route view, ${name}: the UTF-8 source shown as its text`);
    const compiled = runNative('routepak', [name], {[name]: bytes});
    await page.click(`${route} .compile`);
    await waitState(route, 'compiled');
    const saved = await download(`${route} .download[data-file="TEVO_USD.RT"]`);
    expect(same(saved.bytes, compiled.files['TEVO_USD.RT']), `route view, ${name}: the saved TEVO_USD.RT is routepak's`);
  }
  const want = findingsOf(checked.stdout);
  const got = await pageFindings(route);
  expect(JSON.stringify(got) === JSON.stringify(want),
         `route view, ${name}: the ${want.length} findings of routechk, each at its line`);
  const log = await lastLog(route, 'routechk');
  expect(log.code === String(checked.code) && log.words.includes(checked.code === 2 ? '警告あり' : '完了'),
         `route view, ${name}: exit code ${checked.code} said in words ("${log.words}")`);
  // The count says warnings and notes apart, as routechk's closing line counts only
  // the warnings.
  const warnings = want.filter((f) => f[1].startsWith('警告 ')).length;
  const verdict = await page.$eval(`${route} .verdict`, (v) => v.textContent);
  expect(verdict === (want.length === 0 ? '警告も注意もありません。' :
                      `警告 ${warnings} 件、注意 ${want.length - warnings} 件です。項目を選ぶとその行を示します。`),
         `route view, ${name}: the count of warnings and notes ("${verdict}")`);
  const lines = bytes.toString('latin1').split(/\r\n/).length - 1;
  const numbers = await page.evaluate(() => {
    const editor = tevoPage.editor('view-route');
    return [editor.state.doc.lines, [...editor.dom.querySelectorAll('.cm-lineNumbers .cm-gutterElement')]
      .filter((g) => g.style.visibility !== 'hidden').map((g) => g.textContent).slice(0, 3).join(' ')];
  });
  expect(numbers[0] === lines + 1 && numbers[1] === '1 2 3',
         `route view, ${name}: the source shown with its ${lines} lines (and the empty one behind the last), numbered (${numbers})`);
  const drawn = await drawnFindings(route);
  expect(JSON.stringify(drawn) === JSON.stringify(want), `route view, ${name}: each finding in full under its line`);
  if (name === 'ROUTE-CHECK.TXT' && want.length === 0) {
    expect(false, `route view, ${name}: routechk has findings on it to click`);
  } else if (name === 'ROUTE-CHECK.TXT') {
    // A click on a finding shows its line and puts the focus there.
    const last = want[want.length - 1][0];
    const rows = await page.$$(`${route} .findings .finding`);
    await rows[rows.length - 1].click();
    const shown = await cursorLine('view-route');
    expect(shown === last, `route view, ${name}: a click on the last of the jump list shows line ${last} (${shown})`);
    await screenshots('route-findings');
  }
}
// ROUTE.TXT is the source now: compile it and save both files.
{
  const compiled = runNative('routepak', ['ROUTE.TXT'], example('ROUTE.TXT'));
  // With the keyboard: the compile button focused, Enter.
  await page.focus(`${route} .compile`);
  await page.keyboard.press('Enter');
  await waitState(route, 'compiled');
  for (const file of ['TEVO_USD.RT', 'TEVO_URT.DAT']) {
    const saved = await download(`${route} .download[data-file="${file}"]`);
    expect(saved.name === file && same(saved.bytes, compiled.files[file]),
           `route view: the saved ${file} is routepak's, byte for byte`);
  }
  const listing = await listingText('view-route');
  expect(listing === sjis.decode(compiled.files['TEVO_USD.RT']), 'route view: the route listing shown');
  const log = await lastLog(route, 'routepak');
  expect(log.text === sjis.decode(compiled.stderr) + sjis.decode(compiled.stdout) && log.code === '0',
         'route view: what routepak printed, readable, with exit code 0');
  await screenshots('route');
}

// ---- エイリアステーブルを作る ---------------------------------------------------------------

const alias = '#view-alias';
// To the next tab with the keyboard.
await page.focus('#tab-route');
await page.keyboard.press('ArrowRight');
expect(await page.$eval(alias, (v) => !v.hidden) && await page.evaluate(() => document.activeElement.id) === 'tab-alias',
       'the arrow key moves to the alias view and its tab');
// ALIAS-CHECK.TXT dropped on the view, ALIAS.TXT picked.
async function drop(view, name, bytes) {
  await page.$eval(view, (v) => { v.dataset.state = 'picking'; });
  await page.$eval(`${view} .drop`, (zone, fileName, data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], fileName));
    zone.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, name, [...bytes]);
  await waitState(view, 'checked');
}
for (const name of ['ALIAS-CHECK.TXT', 'ALIAS.TXT']) {
  const checked = runNative('aliaschk', [name], example(name));
  if (name === 'ALIAS-CHECK.TXT') await drop(alias, name, example(name)[name]);
  else await give(alias, [path.join(examples, name)], 'checked');
  const want = findingsOf(checked.stdout);
  expect(JSON.stringify(await pageFindings(alias)) === JSON.stringify(want),
         `alias view, ${name}: the ${want.length} findings of aliaschk, each at its line`);
  if (name === 'ALIAS-CHECK.TXT') await screenshots('alias-findings');
}
{
  const compiled = runNative('aliaspak', ['ALIAS.TXT'], example('ALIAS.TXT'));
  const listed = runNative('aliaslst', ['TEVO_USD.DAT'], {'TEVO_USD.DAT': compiled.files['TEVO_USD.DAT']});
  await page.click(`${alias} .compile`);
  await waitState(alias, 'compiled');
  const saved = await download(`${alias} .download[data-file="TEVO_USD.DAT"]`);
  expect(saved.name === 'TEVO_USD.DAT' && same(saved.bytes, compiled.files['TEVO_USD.DAT']),
         "alias view: the saved TEVO_USD.DAT is aliaspak's, byte for byte");
  const lines = sjis.decode(listed.stdout).split('\r\n').filter((l) => l !== '').map((l) => l.split('\t').map((f) => f.trim()));
  const rows = await page.evaluate(() => tevoPage.rows('view-alias').map((r) => r.map(String)));
  const fromPage = rows.map((r) => [r[2], r[3], r[4], r[5]]);
  const drawnRows = await page.$$eval(`${alias} .table tbody tr:not(.spacer)`, (trs) => trs.map((tr) => [...tr.cells].slice(2).map((c) => c.textContent)));
  expect(JSON.stringify(fromPage) === JSON.stringify(lines) && drawnRows.length > 0 &&
         JSON.stringify(drawnRows) === JSON.stringify(lines.slice(0, drawnRows.length)),
         `alias view: the table holds aliaslst's ${lines.length} lines, the first ${drawnRows.length} drawn`);
  // Sorting by name, then filtering.
  await page.click(`${alias} .table th:nth-child(4) button`);
  const names = await page.evaluate(() => tevoPage.rows('view-alias').map((r) => r[3]));
  expect(JSON.stringify(names) === JSON.stringify([...names].sort((a, b) => a.localeCompare(b, 'ja'))) &&
         await page.$eval(`${alias} .table th:nth-child(4)`, (th) => th.getAttribute('aria-sort')) === 'ascending',
         'alias view: a click on the name column sorts the table by name');
  await page.type(`${alias} .filter`, 'JY');
  const filtered = await page.evaluate(() => tevoPage.rows('view-alias').length);
  expect(filtered === lines.filter((l) => l.some((f) => f.toLowerCase().includes('jy'))).length,
         `alias view: the filter "JY" keeps the ${filtered} matching rows`);
  await page.$eval(`${alias} .filter`, (f) => { f.value = ''; f.dispatchEvent(new Event('input')); });
  await screenshots('alias');
}

// ---- ファイルから元に戻す -------------------------------------------------------------------

const back = '#view-back';
await page.click('#tab-back');
{
  const compiled = runNative('routepak', ['ROUTE.TXT'], example('ROUTE.TXT'));
  const listed = runNative('routelst', ['TEVO_USD.RT'], compiled.files);
  await give(back, ['TEVO_USD.RT', 'TEVO_URT.DAT'].map((f) => path.join(compiled.dir, f)), 'done');
  const text = await listingText('view-back');
  expect(text === sjis.decode(listed.stdout), 'back view: the route source routelst writes back is shown');
  const saved = await download(`${back} .download[data-file="ROUTE.TXT"]`);
  expect(same(saved.bytes, listed.stdout), "back view: the saved ROUTE.TXT is routelst's output, byte for byte");
  await screenshots('back');
  // The source goes on to the route view, to be checked and compiled again.
  await page.click(`${back} .open-route`);
  await waitState(route, 'checked');
  expect(await page.$eval(route, (v) => v.dataset.warnings + v.dataset.notes) === '00', 'back view: its source opens in the route view, without findings');
  await page.click(`${route} .compile`);
  await waitState(route, 'compiled');
  const again = await download(`${route} .download[data-file="TEVO_URT.DAT"]`);
  expect(same(again.bytes, compiled.files['TEVO_URT.DAT']), 'back view: that source compiles to the same TEVO_URT.DAT');
  await page.click('#tab-back');
}
{
  const compiled = runNative('aliaspak', ['ALIAS.TXT'], example('ALIAS.TXT'));
  const listed = runNative('aliaslst', ['TEVO_USD.DAT'], compiled.files);
  await give(back, [path.join(compiled.dir, 'TEVO_USD.DAT')], 'done');
  expect(await listingText('view-back') === sjis.decode(listed.stdout),
         "back view: aliaslst's listing of TEVO_USD.DAT is shown");
  const saved = await download(`${back} .download[data-file="ALIAS-LIST.TXT"]`);
  expect(same(saved.bytes, listed.stdout), "back view: the saved listing is aliaslst's output, byte for byte");
}

// ---- English -------------------------------------------------------------------------

const labels = () => page.evaluate(() => [...document.querySelectorAll('[aria-label]')]
  .filter((e) => !e.closest('.table')).map((e) => e.getAttribute('aria-label')));
const editorLabels = () => page.evaluate(() => ['view-route', 'view-alias'].map((id) =>
  tevoPage.editor(id).contentDOM.getAttribute('aria-label')));
expect(JSON.stringify(await labels()) === JSON.stringify(['表示の切り替え', 'ソース', '警告と注意の一覧', 'ソース', '警告と注意の一覧']) &&
       JSON.stringify(await editorLabels()) === JSON.stringify(['ソース', 'ソース']),
       `the aria-labels of the Japanese page are Japanese (${await labels()}, ${await editorLabels()})`);
await page.click('#lang');
expect(JSON.stringify(await labels()) === JSON.stringify(['Views', 'Source', 'The warnings and notes', 'Source', 'The warnings and notes']) &&
       JSON.stringify(await editorLabels()) === JSON.stringify(['Source', 'Source']),
       `the aria-labels switch with the language (${await labels()}, ${await editorLabels()})`);
expect(await page.$eval('html', (h) => h.lang) === 'en' && await page.$eval('#tab-route', (b) => b.textContent) === 'Make route data',
       'the language switch turns the page into English');
await page.click('#tab-route');
expect(await page.$eval(`${route} .log .entry .code`, (c) => c.textContent) === 'exit code 0: completed' &&
       await page.$eval(`${route} .download[data-file="TEVO_USD.RT"]`, (b) => b.textContent) === 'Save TEVO_USD.RT',
       'what the page made so far is said in English too');
await screenshots('route-english');
await page.click('#lang');

// ---- The largest inputs of bench/run ---------------------------------------------------

// As bench/run writes them: 1,000 routes reaching 32,767 values; 32,767 station aliases
// and 32,767 reading entries.
function routeLargest() {
  const out = [];
  for (let r = 1; r <= 1000; r++) {
    out.push(Buffer.from(`# R${String(r).padStart(5, '0')} \x8eR\x8e\xe8\x90\xfc${r} ${r % 7}\r\n`, 'latin1'));
    const n = r <= 767 ? 33 : 32;
    let v = 1;
    for (; v + 1 < n; v += 2) out.push(Buffer.from(`${1000 + v} ${1001 + v}\r\n`));
    if (v < n) out.push(Buffer.from(`${1000 + v}\r\n`));
    out.push(Buffer.from('0\r\n'));
  }
  return Buffer.concat(out);
}
function aliasLargest() {
  const out = [];
  for (let k = 1; k <= 32767; k++) {
    out.push(Buffer.from(`${String(k).padStart(7, '0')} \x93\x8c\x8b\x9e${k} ${k % 8} ${k}\r\n`, 'latin1'));
  }
  out.push(Buffer.from('\r\n'));
  for (let k = 1; k <= 32767; k++) {
    out.push(Buffer.from(`JY${String(k).padStart(5, '0')} \x82\xe2\x82\xdc${k} 1 ${k}\r\n`, 'latin1'));
  }
  return Buffer.concat(out);
}
const timing = {};
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const pageNow = () => page.evaluate(() => performance.now());
for (const [view, selector, name, bytes, checker, compiler, output] of [
  ['route', route, 'ROUTE.TXT', routeLargest(), 'routechk', 'routepak', 'TEVO_URT.DAT'],
  ['alias', alias, 'ALIAS.TXT', aliasLargest(), 'aliaschk', 'aliaspak', 'TEVO_USD.DAT'],
]) {
  const dir = fs.mkdtempSync(path.join(scratch, 'largest-'));
  fs.writeFileSync(path.join(dir, name), bytes);
  await page.click(`#tab-${view}`);
  // From the file given (or the button pressed) to the result drawn on the screen, three
  // times each; the median counts.
  const runs = {checked: [], compiled: [], listed: [], checker: [], compiler: []};
  for (let round = 0; round < 3; round++) {
    let started = await pageNow();
    await give(selector, [path.join(dir, name)], 'checked');
    runs.checked.push(Number(await page.$eval(selector, (v) => v.dataset.checkedAt)) - started);
    started = await pageNow();
    await page.click(`${selector} .compile`);
    await waitState(selector, 'compiled');
    const stamps = await page.$eval(selector, (v) => [v.dataset.compiledAt, v.dataset.listedAt]);
    runs.compiled.push(Number(stamps[0]) - started);
    runs.listed.push(Number(stamps[1]) - started);
    runs.checker.push((await lastLog(selector, checker)).ms);
    runs.compiler.push((await lastLog(selector, compiler)).ms);
  }
  const m = Object.fromEntries(Object.entries(runs).map(([k, v]) => [k, median(v)]));
  timing[view] = {bytes: bytes.length, median: m, runs};
  console.log(`timing: ${view} largest (${(bytes.length / 1024).toFixed(0)} KB), medians of 3: ` +
              `checked and shown ${m.checked.toFixed(0)} ms (${checker} ${m.checker.toFixed(0)} ms), ` +
              `compiled and offered ${m.compiled.toFixed(0)} ms (${compiler} ${m.compiler.toFixed(0)} ms)` +
              (view === 'alias' ? `, listed as the table ${m.listed.toFixed(0)} ms` : ''));
  expect(m.checked < 1000 && m.compiled < 1000,
         `${view}: the largest input checked and compiled, each shown on the page in under 1 s`);
  // A finding far down the source: a click draws its part of the source and shows it.
  const all = await pageFindings(selector);
  if (all.length > 0) {
    await page.$eval(`${selector} .findings`, (l) => { l.scrollTop = l.scrollHeight; });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
    const rows = await page.$$(`${selector} .findings .finding`);
    await rows[rows.length - 1].click();
    const line = all[all.length - 1][0];
    expect(await cursorLine(`view-${view}`) === line,
           `${view}: a click on the finding at line ${line} of the largest input shows that line`);
  }
  const nat = runNative(compiler, [name], {[name]: bytes});
  const saved = await download(`${selector} .download[data-file="${output}"]`);
  expect(same(saved.bytes, nat.files[output]), `${view}: the largest input's ${output} is the native tool's`);
}
fs.writeFileSync(path.join(shots, 'timing.json'), JSON.stringify({gzipped, raw, timing}, null, 2) + '\n');

// ---- Only the page's own origin, nothing failed ------------------------------------------

const foreign = requests.filter((u) => !u.startsWith(origin + '/') && !u.startsWith('blob:') && !u.startsWith('data:'));
expect(requests.length > 0 && foreign.length === 0,
       `all ${requests.length} requests went to the page's own origin` + (foreign.length ? `: ${foreign.join(' ')}` : ''));
expect(problems.length === 0, 'no error on the page' + (problems.length ? `: ${problems.join('; ')}` : ''));

await browser.close();
await server.stop();
fs.rmSync(scratch, {recursive: true, force: true});
if (failures > 0) {
  console.error(`browser test: ${failures} checks failed`);
  process.exit(1);
}
console.log('browser test: all checks held');
