// The page as a place to work, in Debian's chromium, headless (puppeteer-core):
//   node web/test/editor.mjs SITE_DIR NATIVE_BUILD_DIR [SCREENSHOT_DIR]
// Edits typed into the editor are checked again after a pause (the findings are the
// native checker's on the saved source); the certain fixes apply by click and by key;
// the source saves in its encoding and in the other (Shift-JIS made by the module); an
// edited source compiles to the native compile of the saved file; the part behind a
// 0x1A byte is dimmed; an empty file is said to be empty; a new pick clears the log; in
// English each finding shows its code's English title beside the Japanese text. Then the
// large inputs: a 20 MB alias source (over a million findings) is checked while the
// page answers, a new file cancels that check, and no task on the page's thread lasts
// 200 ms or more (long tasks) through it, a 5 MB table file and the language switches.
// Exit status 0 when all held.
import {spawnSync, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {examples, expect, finish, launch, root, serve, sjis, watchProblems} from './harness.mjs';
import {nativeEnv} from './native-env.mjs';

if (process.argv.length < 4) {
  console.error('usage: node editor.mjs SITE_DIR NATIVE_BUILD_DIR [SCREENSHOT_DIR]');
  process.exit(2);
}
const site = path.resolve(process.argv[2]);
const native = path.resolve(process.argv[3]);
const shots = path.resolve(process.argv[4] || path.join(site, '..', 'screenshots'));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tevo-web-editor-'));
fs.mkdirSync(shots, {recursive: true});

const same = (a, b) => a != null && b != null && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
// Japanese text in Shift-JIS bytes, through the tools' own converter (iconv's CP932).
const toSjis = (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP932'], {input: Buffer.from(text, 'utf8'), maxBuffer: 1 << 26});

function runNative(tool, args, files) {
  const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const r = spawnSync(path.join(native, tool, tool), args, {cwd: dir, input: '', maxBuffer: 1 << 30, env: nativeEnv});
  if (r.error) throw r.error;
  const left = {};
  for (const name of fs.readdirSync(dir)) left[name] = fs.readFileSync(path.join(dir, name));
  return {code: r.status, stdout: r.stdout, stderr: r.stderr, files: left};
}
// The native checker's findings: [line, "警告 R003", message] each.
function nativeFindings(tool, name, bytes) {
  const r = runNative(tool, ['--format=json', name], {[name]: bytes});
  return JSON.parse(r.stdout.toString('utf8')).map((f) => [f.line, `${f.severity === 'warning' ? '警告' : '注意'} ${f.code}`, f.message]);
}

// ---- Server and browser -----------------------------------------------------------------

const server = await serve(site);
const origin = server.origin;
// The 20 MB check keeps the browser busy for minutes: its protocol waits that long.
const browser = await launch(scratch, {protocolTimeout: 600000});
const page = await browser.newPage();
const problems = watchProblems(page);
// Every task on the page's thread of 50 ms or more, from the start.
await page.evaluateOnNewDocument(() => {
  window.longTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.longTasks.push(Math.round(e.duration));
  }).observe({type: 'longtask', buffered: true});
});
const cdp = await browser.target().createCDPSession();
let downloads = 0;
async function download(click) {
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
  await click();
  const state = await Promise.race([done, new Promise((r) => setTimeout(() => r('timeout'), 30000))]);
  const saved = fs.readdirSync(dir);
  if (state !== 'completed' || saved.length !== 1) return {name: null, bytes: null};
  return {name: saved[0], bytes: fs.readFileSync(path.join(dir, saved[0]))};
}

const waitState = (view, state, timeout = 30000) => page.waitForFunction(
  (v, s) => document.querySelector(v).dataset.state === s, {timeout}, view, state);
// A file written to the scratch folder and given to the view's file input.
async function give(view, name, bytes, state = 'checked', timeout = 30000) {
  const dir = fs.mkdtempSync(path.join(scratch, 'given-'));
  fs.writeFileSync(path.join(dir, name), bytes);
  await page.$eval(view, (v) => { v.dataset.state = 'picking'; });
  await (await page.$(`${view} input[type=file]`)).uploadFile(path.join(dir, name));
  if (state) await waitState(view, state, timeout);
}
const findings = (id) => page.evaluate((i) => tevoPage.findings(i), id);
// Types `text` at the end of line `line` (0: the end of the text) and waits for the check
// after the pause.
async function typeAt(id, line, text) {
  await page.evaluate((i, n) => {
    const view = tevoPage.editor(i);
    const at = n === 0 ? view.state.doc.length : view.state.doc.line(n).to;
    view.dispatch({selection: {anchor: at}});
    view.focus();
  }, id, line);
  await page.keyboard.type(text);
  await waitState(`#${id}`, 'checked');
}
const saveSource = (view, encoding) => download(async () => {
  await page.select(`${view} .save-encoding`, encoding);
  await page.click(`${view} .save-source`);
});

await page.setViewport({width: 1280, height: 900});
await page.goto(`${origin}/index.html`);
await page.waitForFunction(() => document.body.dataset.ready !== undefined, {timeout: 30000});
expect(await page.$eval('body', (b) => b.dataset.ready) === 'true', 'the page loaded the tools');

// ---- Edits, live findings, quick fixes, saving, compiling ---------------------------------

const route = '#view-route';
const routeSource = fs.readFileSync(path.join(examples, 'ROUTE.TXT'));
await give(route, 'ROUTE.TXT', routeSource);
expect((await findings('view-route')).length === 0, 'ROUTE.TXT opens without findings');
{
  // A route typed at the end with the mark glued to its code and values not closed by 0.
  await typeAt('view-route', 0, '#ZZ1 テスト線 1\n1001 1002');
  const saved = await saveSource(route, 'Shift_JIS');
  const want = nativeFindings('routechk', 'ROUTE.TXT', saved.bytes);
  const got = await findings('view-route');
  expect(want.some((f) => f[1] === '警告 R003') && JSON.stringify(got) === JSON.stringify(want),
         `the findings follow the edit: routechk's ${want.length} on the saved source (${got.map((f) => f[1]).join(', ')})`);
  expect(same(saved.bytes, Buffer.concat([routeSource, toSjis('#ZZ1 テスト線 1\r\n1001 1002')])),
         'the edited source saves as Shift-JIS bytes, its lines ending as the file\'s did');
  const lines = await page.evaluate(() => tevoPage.editor('view-route').state.doc.lines);
  const widget = await page.$eval(`${route} >>> .cm-finding[data-code=R003] .message`, (m) => m.textContent);
  expect(widget === want.find((f) => f[1] === '警告 R003')[2], 'the finding shows its text under its line in the editor');
  await page.screenshot({path: path.join(shots, 'editor-edited-desktop.png')});

  // The fixes: Ctrl+. on the glued mark's line, a click on the closing 0's button.
  const glued = want.find((f) => f[1] === '警告 R003')[0];
  await page.evaluate((n) => {
    const view = tevoPage.editor('view-route');
    view.dispatch({selection: {anchor: view.state.doc.line(n).from}});
    view.focus();
  }, glued);
  await page.waitForFunction(() => tevoPage.editor('view-route').dom.getRootNode().querySelector('.cm-finding[data-code=R003] .fix'),
                             {timeout: 10000});
  await page.keyboard.down('Control');
  await page.keyboard.press('Period');
  await page.keyboard.up('Control');
  await waitState(route, 'checked');
  await page.waitForFunction(() => tevoPage.editor('view-route').dom.getRootNode().querySelector('.cm-finding[data-code=R022] .fix'),
                             {timeout: 10000});
  await page.click(`${route} >>> .cm-finding[data-code=R022] .fix`);
  await waitState(route, 'checked');
  const text = await page.evaluate(() => tevoPage.source('view-route'));
  expect(text.endsWith('# ZZ1 テスト線 1\n1001 1002\n0'), `Ctrl+. puts the blank behind "#", a click adds the closing 0 (${JSON.stringify(text.slice(-30))}, ${lines} lines before)`);
  const after = await findings('view-route');
  expect(after.length === 0, `after the two fixes the source has no findings (${after.map((f) => f[1]).join(', ')})`);

  // The edited source compiled in the page is the native compile of the saved file.
  const source = await saveSource(route, 'Shift_JIS');
  const compiled = runNative('routepak', ['ROUTE.TXT'], {'ROUTE.TXT': source.bytes});
  await page.click(`${route} .compile`);
  await waitState(route, 'compiled');
  for (const file of ['TEVO_USD.RT', 'TEVO_URT.DAT']) {
    const saved = await download(() => page.click(`${route} .download[data-file="${file}"]`));
    expect(compiled.code === 0 && same(saved.bytes, compiled.files[file]),
           `the edited source's ${file} from the page is routepak's on the saved source`);
  }
  const utf8 = await saveSource(route, 'UTF-8');
  expect(same(utf8.bytes, Buffer.from(sjis.decode(source.bytes), 'utf8')), 'the same source saves as UTF-8');
}
{
  // A UTF-8 source saves as the Shift-JIS bytes it came from, through the module.
  const bytes = Buffer.from(sjis.decode(routeSource), 'utf8');
  await give(route, 'ROUTE-UTF8.TXT', bytes);
  const back = await saveSource(route, 'Shift_JIS');
  expect(same(back.bytes, routeSource), 'a UTF-8 source saved as Shift_JIS is the Shift-JIS file, byte for byte');
  const kept = await saveSource(route, 'UTF-8');
  expect(same(kept.bytes, bytes), 'an unedited UTF-8 source saves as its own bytes');
  // A character with no Shift-JIS form: Shift_JIS saving is refused until it is fixed.
  await typeAt('view-route', 1, '\u2013');
  const refused = await saveSource(route, 'Shift_JIS');
  const said = await page.$eval(`${route} .source-note`, (p) => p.textContent);
  expect(refused.bytes === null && said.includes('Shift_JIS'), `a text with an en dash is not saved as Shift_JIS ("${said}")`);
}

// The certain fixes, one per kind: the text before, the line, the text after.
const fixes = [
  ['full-width digits', route, 'view-route', '# A1 経路 1\n１００１ 1002\n0\n', 'R002', '# A1 経路 1\n1001 1002\n0\n'],
  ['ideographic space', '#view-alias', 'view-alias', 'A1\u3000X 東京 1 1\n', 'S003', 'A1 X 東京 1 1\n'],
  ['full-width kind', '#view-alias', 'view-alias', 'A1 東京 ３ 1\n', 'A007', 'A1 東京 3 1\n'],
  ['no Shift-JIS form', route, 'view-route', '# A1 経路\u00a0X 1\n1001\n0\n', 'S005', '# A1 経路 X 1\n1001\n0\n'],
];
for (const [what, view, id, before, code, after] of fixes) {
  await page.click(`#tab-${id.slice(5)}`);
  await give(view, 'FIX.TXT', Buffer.from(before, 'utf8'));
  const found = (await findings(id)).map((f) => f[1]);
  await page.waitForFunction((i, c) => tevoPage.editor(i).dom.getRootNode().querySelector(`.cm-finding[data-code=${c}] .fix`),
                             {timeout: 10000}, id, code).catch(() => {});
  const button = await page.$(`${view} >>> .cm-finding[data-code=${code}] .fix`);
  if (button) {
    await button.click();
    await waitState(view, 'checked');
  }
  const text = await page.evaluate((i) => tevoPage.source(i), id);
  expect(button && text === after, `the fix of ${what} (${code} among ${found.join(', ')}) gives ${JSON.stringify(after)} (${JSON.stringify(text)})`);
}

// ---- What the page says about the file ---------------------------------------------------

await page.click('#tab-route');
{
  // Behind the 0x1A byte: dimmed, its finding drawn on its line.
  const bytes = Buffer.concat([toSjis('# A1 経路 1\r\n1001\r\n0\r\n'), Buffer.from('\x1a'), toSjis('# B2 残り 1\r\n')]);
  await give(route, 'EOF.TXT', bytes);
  const want = nativeFindings('routechk', 'EOF.TXT', bytes);
  const dimmed = await page.$$eval(`${route} >>> .cm-unread`, (d) => d.map((x) => x.textContent).join(''));
  const drawn = await page.$$eval(`${route} >>> .cm-finding`, (d) => d.map((x) => x.dataset.code));
  expect(dimmed.includes('# B2 残り 1') && want.length > 0 && want.every((f) => drawn.includes(f[1].split(' ')[1])),
         `the text behind 0x1A is dimmed ("${dimmed}") and its findings (${want.map((f) => f[1]).join(', ')}) drawn`);
  await page.screenshot({path: path.join(shots, 'editor-end-marker-desktop.png')});
  await give(route, 'EMPTY.TXT', Buffer.alloc(0));
  const verdict = await page.$eval(`${route} .verdict`, (v) => v.textContent);
  expect(verdict.includes('空です'), `an empty file is said to be empty ("${verdict}")`);
  const log = await page.$$eval(`${route} .log .entry code`, (c) => c.map((x) => x.textContent));
  expect(log.length === 1 && log[0].endsWith('EMPTY.TXT'), `a new pick starts the log anew (${log.join(' | ')})`);
}
{
  // In English: the code's English title, the Japanese text beside it.
  await give(route, 'ROUTE-CHECK.TXT', fs.readFileSync(path.join(examples, 'ROUTE-CHECK.TXT')));
  await page.click('#lang');
  const doc = fs.readFileSync(path.join(root, 'docs', 'findings.md'), 'utf8');
  const title = /^## R003 — (.*)$/m.exec(doc)[1];
  const shown = await page.$eval(`${route} >>> .cm-finding[data-code=R003]`, (f) => [f.querySelector('.title').textContent.trim(),
                                                                                        f.querySelector('.message').textContent]);
  expect(shown[0] === title && /[ぁ-ん]/.test(shown[1]), `in English R003 shows "${shown[0]}" beside its Japanese text`);
  for (const [label, viewport] of [['desktop', {width: 1280, height: 900}], ['phone', {width: 390, height: 844}]]) {
    await page.setViewport(viewport);
    await page.screenshot({path: path.join(shots, `editor-english-${label}.png`), fullPage: true});
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    expect(wide <= 0, `the editor at ${label} width fits the screen (${wide} px wider)`);
  }
  await page.setViewport({width: 1280, height: 900});
  await page.click('#lang');
}

// ---- Large inputs: the page answers, nothing blocks it ------------------------------------

const longest = async () => page.evaluate(() => {
  const most = Math.max(0, ...window.longTasks);
  window.longTasks = [];
  return most;
});
await longest();
const alias = '#view-alias';
await page.click('#tab-alias');
function bigAlias(bytes) {
  // Codes of 10 bytes (each over the 9 a code has): one finding a line.
  const parts = [];
  let size = 0;
  for (let k = 1; size < bytes; k++) {
    const line = Buffer.from(`${String(k).padStart(7, '0')}XYZ N 1 1\r\n`);
    parts.push(line);
    size += line.length;
  }
  return Buffer.concat(parts);
}
{
  const big = bigAlias(20 * 1024 * 1024);
  const started = Date.now();
  await give(alias, 'BIG.TXT', big, null);
  await page.waitForFunction((v) => document.querySelector(v).dataset.busy === 'true', {timeout: 30000}, alias);
  // While it is checked: the page answers, and the busy mark shows.
  const answers = [];
  for (let k = 0; k < 5; k++) {
    const asked = Date.now();
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    answers.push(Date.now() - asked);
    await new Promise((r) => setTimeout(r, 200));
  }
  const mark = await page.$eval(`${alias} .busy`, (b) => !b.hidden);
  expect(mark && Math.max(...answers) < 200, `the page answers while 20 MB are checked (frames in ${answers.join(', ')} ms), the busy mark shown`);
  await waitState(alias, 'checked', 300000);
  const count = await page.evaluate(() => tevoPage.findings('view-alias').length);
  const verdict = await page.$eval(`${alias} .verdict`, (v) => v.textContent);
  console.log(`large: 20 MB alias source checked in ${Date.now() - started} ms, ${count} findings`);
  expect(count > 1000000 && verdict.includes(String(count - 1)), `the ${count} findings are counted ("${verdict}")`);
  // The last finding: its row scrolled into view, a click shows its line.
  await page.$eval(`${alias} .findings`, (l) => { l.scrollTop = l.scrollHeight; });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
  const rows = await page.$$(`${alias} .findings .finding`);
  const last = await rows[rows.length - 1].evaluate((b) => Number(b.dataset.line));
  await rows[rows.length - 1].click();
  const at = await page.evaluate(() => {
    const view = tevoPage.editor('view-alias');
    return view.state.doc.lineAt(view.state.selection.main.head).number;
  });
  expect(rows.length < 100 && at === last, `the jump list draws ${rows.length} rows of ${count}; its last goes to line ${last} (${at})`);
  await page.click('#lang');
  await page.click('#lang');
  const most = await longest();
  expect(most < 200, `no long task of 200 ms or more through the 20 MB source (longest ${most} ms)`);
  // A new file while the big one is checked: that check ends, the new file's findings show.
  await give(alias, 'BIG.TXT', big, null);
  await page.waitForFunction((v) => document.querySelector(v).dataset.busy === 'true', {timeout: 30000}, alias);
  const small = fs.readFileSync(path.join(examples, 'ALIAS-CHECK.TXT'));
  const cancelStarted = Date.now();
  await give(alias, 'ALIAS-CHECK.TXT', small);
  const want = nativeFindings('aliaschk', 'ALIAS-CHECK.TXT', small);
  expect(JSON.stringify(await findings('view-alias')) === JSON.stringify(want) && Date.now() - cancelStarted < 10000,
         `a new file cancels the check in progress (its ${want.length} findings in ${Date.now() - cancelStarted} ms)`);
  expect(await longest() < 200, 'no long task through the cancel');
}
{
  // A 5 MB alias source compiled (as many stations as a table holds): its table drawn as it
  // scrolls, sorted, the language switched.
  const parts = [];
  for (let k = 1; k <= 65535; k++) {
    parts.push(`${String(k).padStart(7, '0')} 東京駅前${k}番地から北へ歩いて三分の角を左に曲がった先の停留所 ${k % 8} ${k}\r\n`);
  }
  const source = toSjis(parts.join(''));
  await give(alias, 'ALIAS5.TXT', source);
  await page.click(`${alias} .compile`);
  await waitState(alias, 'compiled', 120000);
  const rows = await page.evaluate(() => tevoPage.rows('view-alias').length);
  const drawn = await page.$$eval(`${alias} .table tbody tr:not(.spacer)`, (r) => r.length);
  await page.click(`${alias} .table th:nth-child(4) button`);
  await page.click('#lang');
  await page.click('#lang');
  const most = await longest();
  console.log(`large: ${(source.length / 1048576).toFixed(1)} MB alias source, ${rows} rows, ${drawn} drawn, longest task ${most} ms`);
  expect(rows > 30000 && drawn < 200 && most < 200,
         `a table of ${rows} rows draws ${drawn}; sorting and the language switch keep every task under 200 ms (${most} ms)`);
}
{
  // A 5 MB file given as a table in the back view, then the language switch.
  await page.click('#tab-back');
  let seed = 1;
  const bytes = Buffer.alloc(5 * 1024 * 1024);
  for (let i = 0; i < bytes.length; i++) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    bytes[i] = seed >> 16;
  }
  await give('#view-back', 'TEVO_USD.DAT', bytes, 'done', 120000);
  const listed = runNative('aliaslst', ['TEVO_USD.DAT'], {'TEVO_USD.DAT': bytes});
  const lines = await page.evaluate(() => tevoPage.lines('view-back').length);
  const drawn = await page.$$eval('#view-back .listing .listing-line', (r) => r.length);
  await page.click('#lang');
  await page.click('#lang');
  const most = await longest();
  const crlf = sjis.decode(listed.stdout).split('\r\n').length - 1;
  const saved = await download(() => page.click('#view-back .download[data-file="ALIAS-LIST.TXT"]'));
  expect(same(saved.bytes, listed.stdout) && lines === crlf && drawn < 200 && most < 200,
         `a 5 MB table file lists as aliaslst's ${crlf} lines (${lines} held, ${drawn} drawn, saved as its bytes), ` +
         `every task under 200 ms (${most} ms)`);
}

expect(problems.length === 0, 'no error on the page' + (problems.length ? `: ${problems.join('; ')}` : ''));
await browser.close();
await server.stop();
fs.rmSync(scratch, {recursive: true, force: true});
finish('editor test');
