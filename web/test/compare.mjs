// Byte identity of the WebAssembly tools with the native ones: every case runs once
// through the module under Node (web/page/run.js, as the page runs it) and once through
// the native tool in a scratch directory holding the same files, with the same standard
// input; standard output, the error channel, the exit code and every file the directory
// holds afterwards must be the same bytes.
//   node web/test/compare.mjs SITE_DIR NATIVE_BUILD_DIR
// The cases: the examples (the tools' plain runs, their refusals, help and version, the
// overwrite question), every input of fuzz/corpus/*/ given to the tool of its folder and
// to the other tools of its family, and a few hundred generated sources (compiled,
// checked, and their compiled files listed again). Exit status 0 when all are alike.
import {spawnSync} from 'node:child_process';
import {createRequire} from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {nativeEnv} from './native-env.mjs';

const require = createRequire(import.meta.url);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
if (process.argv.length !== 4) {
  console.error('usage: node compare.mjs SITE_DIR NATIVE_BUILD_DIR');
  process.exit(2);
}
const site = path.resolve(process.argv[2]);
const native = path.resolve(process.argv[3]);
const TevoTools = require(path.join(site, 'tevo_web.js'));
const TevoRun = require(path.join(site, 'run.js'));
const wasm = await TevoRun.compile(fs.readFileSync(path.join(site, 'tevo_web.wasm')));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tevo-web-compare-'));


function runNative(tool, args, files, stdin) {
  const dir = fs.mkdtempSync(path.join(scratch, 'run-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const r = spawnSync(path.join(native, tool, tool), args,
                      {cwd: dir, input: stdin || Buffer.alloc(0), maxBuffer: 1 << 26, env: nativeEnv});
  if (r.error) throw r.error;
  const left = {};
  for (const name of fs.readdirSync(dir).sort()) left[name] = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, {recursive: true});
  return {code: r.status === null ? `signal ${r.signal}` : r.status, stdout: r.stdout,
          stderr: r.stderr, files: left};
}

function same(a, b) {
  return Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
}

// The differences between the two runs, in words (none: an empty list).
function differences(web, nat) {
  const found = [];
  if (web.failure) found.push(`the module failed: ${web.failure}`);
  if (web.code !== nat.code) found.push(`exit code ${web.code}, native ${nat.code}`);
  if (!same(web.stdout, nat.stdout)) found.push('standard output differs');
  if (!same(web.stderr, nat.stderr)) found.push('error channel differs');
  const names = new Set([...Object.keys(web.files), ...Object.keys(nat.files)]);
  for (const name of [...names].sort()) {
    if (!(name in web.files)) found.push(`${name} only native`);
    else if (!(name in nat.files)) found.push(`${name} only in the module's run`);
    else if (!same(web.files[name], nat.files[name])) found.push(`${name} differs`);
  }
  return found;
}

let runs = 0;
let failed = 0;
const counts = {};
const codes = {};  // runs by tool and native exit code, to show what was covered
// One case on both sides; returns the native run, whose files a later case may take.
async function check(group, label, tool, args, files, stdin) {
  const web = await TevoRun.run(TevoTools, wasm, tool, args, files, stdin);
  const nat = runNative(tool, args, files, stdin);
  runs++;
  counts[group] = (counts[group] || 0) + 1;
  codes[`${tool} ${nat.code}`] = (codes[`${tool} ${nat.code}`] || 0) + 1;
  const found = differences(web, nat);
  if (found.length > 0) {
    failed++;
    if (failed <= 20) console.error(`DIFFERS: ${group} ${label}: ${tool} ${args.join(' ')}: ${found.join('; ')}`);
  }
  return nat;
}

const read = (p) => fs.readFileSync(p);
const ascii = (s) => Buffer.from(s, 'latin1');

// ---- The examples ------------------------------------------------------------------

const examples = {};
for (const name of fs.readdirSync(path.join(root, 'examples')).sort()) {
  examples[name] = read(path.join(root, 'examples', name));
}
for (const tool of ['routepak', 'aliaspak', 'aliaslst', 'routelst', 'routechk', 'aliaschk']) {
  for (const args of [[], ['--help'], ['-h'], ['--version'], ['MISSING.TXT'], ['A', 'B']]) {
    await check('examples', 'refusal/help', tool, args, examples);
  }
}
for (const source of ['ROUTE.TXT', 'ROUTE-CHECK.TXT']) {
  await check('examples', source, 'routechk', [source], examples);
  const compiled = await check('examples', source, 'routepak', [source], examples);
  await check('examples', source, 'routelst', ['TEVO_USD.RT'], compiled.files);
  // The outputs are there now: the overwrite question, unanswered, yes and no.
  for (const answer of ['', 'Y\r\nY\r\n', 'N\r\n', 'y\r\nn\r\n', 'x\r\n']) {
    await check('examples', `${source} again`, 'routepak', [source], compiled.files, ascii(answer));
  }
  // The compiler's own outputs given as its source: refused.
  await check('examples', source, 'routepak', ['TEVO_USD.RT'], compiled.files);
}
for (const source of ['ALIAS.TXT', 'ALIAS-CHECK.TXT']) {
  await check('examples', source, 'aliaschk', [source], examples);
  const compiled = await check('examples', source, 'aliaspak', [source], examples);
  await check('examples', source, 'aliaslst', ['TEVO_USD.DAT'], compiled.files);
  for (const answer of ['', 'y\r\n', 'N\r\n']) {
    await check('examples', `${source} again`, 'aliaspak', [source], compiled.files, ascii(answer));
  }
}

// The example sources saved as UTF-8: handed over as the bytes they are, as the
// command line does.
const sjisText = new TextDecoder('shift_jis');
for (const [source, family] of [['ROUTE.TXT', 'route'], ['ROUTE-CHECK.TXT', 'route'],
                                ['ALIAS.TXT', 'alias'], ['ALIAS-CHECK.TXT', 'alias']]) {
  const utf8 = Buffer.from(sjisText.decode(examples[source]), 'utf8');
  const [checker, compiler] = family === 'route' ? ['routechk', 'routepak'] : ['aliaschk', 'aliaspak'];
  await check('examples', `${source} in UTF-8`, checker, [source], {[source]: utf8});
  await check('examples', `${source} in UTF-8`, compiler, [source], {[source]: utf8});
}

// ---- The fuzz corpora --------------------------------------------------------------

// A route source through the compiler, the checker and the lister of what it compiled
// to; an alias source likewise.
async function routeSource(group, label, bytes) {
  const files = {'ROUTE.TXT': bytes};
  await check(group, label, 'routechk', ['ROUTE.TXT'], files);
  const compiled = await check(group, label, 'routepak', ['ROUTE.TXT'], files);
  if ('TEVO_USD.RT' in compiled.files) {
    await check(group, label, 'routelst', ['TEVO_USD.RT'], compiled.files);
  }
}
async function aliasSource(group, label, bytes) {
  const files = {'ALIAS.TXT': bytes};
  await check(group, label, 'aliaschk', ['ALIAS.TXT'], files);
  const compiled = await check(group, label, 'aliaspak', ['ALIAS.TXT'], files);
  if ('TEVO_USD.DAT' in compiled.files) {
    await check(group, label, 'aliaslst', ['TEVO_USD.DAT'], compiled.files);
  }
}

const corpus = path.join(root, 'fuzz', 'corpus');
for (const tool of fs.readdirSync(corpus).sort()) {
  for (const name of fs.readdirSync(path.join(corpus, tool)).sort()) {
    const bytes = read(path.join(corpus, tool, name));
    const label = `${tool}/${name}`;
    if (tool === 'aliaslst') {
      await check('corpus', label, 'aliaslst', ['TEVO_USD.DAT'], {'TEVO_USD.DAT': bytes});
    } else if (tool.startsWith('alias')) {
      await aliasSource('corpus', label, bytes);
    } else {
      await routeSource('corpus', label, bytes);
      if (tool === 'routelst') {
        // As the fuzz target takes it: a listing, "%DAT", the data file's bytes.
        const text = bytes.toString('latin1');
        const marker = text.lastIndexOf('%DAT');
        const listing = marker < 0 ? bytes : bytes.subarray(0, marker);
        const values = marker < 0 ? Buffer.alloc(0) : bytes.subarray(marker + 4);
        await check('corpus', `${label} as a pair`, 'routelst', ['TEVO_USD.RT'],
                    {'TEVO_USD.RT': listing, 'TEVO_URT.DAT': values});
      }
    }
  }
}

// ---- Generated sources -------------------------------------------------------------

// A fixed pseudo-random sequence (mulberry32), so every run checks the same sources.
let seed = 0x7e70;
function random() {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];
const below = (n) => Math.floor(random() * n);

// Shift-JIS pieces: kana and kanji, a second byte 0x5C (ソ, 表), full-width digits,
// half-width kana, a lone lead byte, a control byte.
const sjis = [[0x8e, 0x52], [0x90, 0xfc], [0x83, 0x5c], [0x95, 0x5c], [0x82, 0x4f], [0xb1],
              [0x82, 0xa0], [0x93, 0x8c], [0x81, 0x40], [0x88], [0x7f], [0x09]];
function word(max) {
  const bytes = [];
  const n = 1 + below(max);
  for (let i = 0; i < n; i++) {
    if (random() < 0.4) bytes.push(...pick(sjis));
    else bytes.push(pick([0x41, 0x4a, 0x59, 0x30, 0x31, 0x39, 0x5f, 0x2d]) + below(3));
  }
  return bytes;
}
function number() {
  return ascii(pick(['0', '1', `${below(32768)}`, `${below(100000)}`, `-${below(40000)}`,
                     `$${below(65536).toString(16).toUpperCase()}`, '32767', '32768', '65535',
                     '65536', 'x', '12a', '+5', '']));
}
const join = (...parts) => {
  const out = [];
  parts.forEach((p, i) => {
    if (i > 0) out.push(pick([0x20, 0x20, 0x20, 0x09]));
    out.push(...p);
  });
  return out;
};
function lineEnd() {
  return pick([[0x0d, 0x0a], [0x0d, 0x0a], [0x0d, 0x0a], [0x0a], [0x0d]]);
}

function routeSourceBytes() {
  const out = [];
  const lines = below(12) === 0 ? 200 + below(400) : 1 + below(40);
  for (let k = 0; k < lines; k++) {
    const r = random();
    let line;
    if (r < 0.18) line = join(ascii('#'), word(11), word(16), ascii(`${below(12)}`));
    else if (r < 0.22) line = [...ascii('#'), ...word(10)];
    else if (r < 0.62) line = join(number(), number());
    else if (r < 0.72) line = join(number());
    else if (r < 0.78) line = [0x30];
    else if (r < 0.84) line = join(ascii(';'), word(20));
    else if (r < 0.88) line = [];
    else if (r < 0.92) line = join(number(), number(), number());
    else if (r < 0.95) line = Array.from({length: 100 + below(300)}, () => 0x31 + below(9));
    else line = word(30);
    out.push(...line);
    if (k + 1 < lines || random() < 0.8) out.push(...lineEnd());
  }
  return Buffer.from(out);
}

function aliasSourceBytes() {
  const out = [];
  const stations = below(10) === 0 ? 300 + below(500) : below(30);
  const readings = below(20);
  for (let k = 0; k < stations + readings + 1; k++) {
    const r = random();
    let line;
    if (k === stations) line = random() < 0.85 ? [] : ascii(pick([' ', ';', '\t']));
    else if (r < 0.7) line = join(ascii(`${below(10000000)}`.padStart(7, '0')), word(10), number(), number());
    else if (r < 0.8) line = join(word(12), word(16), number(), number(), word(4));
    else if (r < 0.86) line = join(ascii(';'), word(12));
    else if (r < 0.9) line = join(ascii(`${1130100 + below(3)}`), word(6), number());
    else if (r < 0.94) line = join(word(4), number(), number());
    else line = word(40);
    out.push(...line);
    if (k < stations + readings || random() < 0.8) out.push(...lineEnd());
  }
  return Buffer.from(out);
}

// Sources written as the documentation says (no finding expected): routes of values
// 1..32767 ended by 0, station aliases with 7-digit codes.
const kana = [[0x8e, 0x52], [0x90, 0xfc], [0x83, 0x5c], [0x93, 0x8c], [0x82, 0xa0]];
const name = (n) => Array.from({length: 1 + below(n)}, () => pick(kana)).flat();
function cleanRouteBytes() {
  const out = [];
  for (let r = 0, routes = 1 + below(30); r < routes; r++) {
    out.push(...ascii(`# R${r} `), ...name(7), ...ascii(` ${below(10)}\r\n`));
    for (let v = below(8); v > 0; v--) out.push(...ascii(`${1 + below(32767)} ${1 + below(32767)}\r\n`));
    out.push(...ascii('0\r\n'));
  }
  return Buffer.from(out);
}
function cleanAliasBytes() {
  const out = [];
  for (let k = 0, n = 1 + below(30); k < n; k++) {
    out.push(...ascii(`${1000000 + k * 7} `), ...name(5), ...ascii(` ${below(8)} ${below(200)}\r\n`));
  }
  return Buffer.from(out);
}

for (let i = 0; i < 200; i++) {
  await routeSource('generated', `route #${i}`, i % 4 === 0 ? cleanRouteBytes() : routeSourceBytes());
}
for (let i = 0; i < 200; i++) {
  await aliasSource('generated', `alias #${i}`, i % 4 === 0 ? cleanAliasBytes() : aliasSourceBytes());
}

fs.rmSync(scratch, {recursive: true});
const summary = Object.entries(counts).map(([g, n]) => `${n} ${g}`).join(', ');
if (failed > 0) {
  console.error(`compare: ${failed} of ${runs} runs differ (${summary})`);
  process.exit(1);
}
console.log(`compare: ${runs} runs (${summary}), the WebAssembly tools and the native ones ` +
            'identical (stdout, stderr, exit codes, files)');
console.log(`exit codes: ${Object.entries(codes).sort().map(([k, n]) => `${k}: ${n}`).join(', ')}`);
