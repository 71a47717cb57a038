// What the page's browser checks share: a local HTTP server for the site (a service
// worker needs http://localhost or https), Debian's chromium started headless, a check
// that counts its failures, and the page's own moves (giving a view files, waiting for a
// view's state).
import {spawnSync, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {nativeEnv} from './native-env.mjs';

export const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const examples = path.join(root, 'examples');
export const sjis = new TextDecoder('shift_jis');

let failures = 0;
export function expect(ok, what) {
  if (ok) {
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.error(`FAILED: ${what}`);
  }
}
export function finish(name) {
  if (failures > 0) {
    console.error(`${name}: ${failures} checks failed`);
    process.exit(1);
  }
  console.log(`${name}: all checks held`);
}

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
               '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.txt': 'text/plain',
               '.svg': 'image/svg+xml', '.png': 'image/png', '.webmanifest': 'application/manifest+json'};

// Serves the files of `site` at http://127.0.0.1:PORT/ (index.html for the folder).
// stop() ends it, every open connection included, so that the browser meets a closed
// port; start() serves again at the same address.
export async function serve(site) {
  let server = null;
  let port = 0;
  const start = () => new Promise((resolve, reject) => {
    server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
      const file = path.join(site, name);
      if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      response.end(fs.readFileSync(file));
    });
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      port = server.address().port;
      resolve();
    });
  });
  const stop = () => new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
  await start();
  return {origin: `http://127.0.0.1:${port}`, start, stop};
}

function chromiumPath() {
  if (process.env.TEVO_CHROMIUM) return process.env.TEVO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch (e) { /* the next name */ }
  }
  throw new Error('no chromium on PATH (set TEVO_CHROMIUM)');
}

// Debian's chromium ($TEVO_CHROMIUM, else chromium on PATH), headless, with a fresh
// profile under `scratch`; `options` adds to puppeteer's launch options.
export async function launch(scratch, options = {}) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // The sandbox cannot start as root; anyone else keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    userDataDir: fs.mkdtempSync(path.join(scratch, 'profile-')),
    ...options,
  });
}

// Collects what fails on `page`: errors thrown and errors on its console.
export function watchProblems(page) {
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  return problems;
}

export async function waitState(page, view, state) {
  await page.waitForFunction((v, s) => document.querySelector(v).dataset.state === s, {timeout: 30000}, view, state);
}
// Gives the view's file input the files and waits until the view is in `state`.
export async function give(page, view, files, state) {
  const input = await page.$(`${view} input[type=file]`);
  await page.$eval(view, (v) => { v.dataset.state = 'picking'; });
  await input.uploadFile(...files);
  await waitState(page, view, state);
}
export async function waitReady(page) {
  await page.waitForFunction(() => document.body.dataset.ready !== undefined, {timeout: 30000});
  return page.$eval('body', (b) => b.dataset.ready);
}

// One run of a native tool of `native` (a build folder) in a fresh directory under
// `scratch` holding `files`; stdin empty.
export function runNative(native, scratch, tool, args, files) {
  const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const r = spawnSync(path.join(native, tool, tool), args,
                      {cwd: dir, input: '', maxBuffer: 1 << 26, env: nativeEnv});
  if (r.error) throw r.error;
  return {code: r.status, stdout: r.stdout, stderr: r.stderr, dir};
}
// The codes of a checker's report, in order ("R012", ...).
export function codesOf(stdout) {
  return sjis.decode(stdout).split(/\r\n/).map((l) => /^\[(?:警告|注意) ([SRA][0-9]{3})\] /.exec(l))
      .filter((m) => m).map((m) => m[1]);
}

// axe-core (web/test's package-lock.json pins it) over the page as it is now: its
// violations, [{id, impact, nodes: [selector]}], and those of them that fail a view:
// impact serious or critical, or content outside landmarks (the rule "region").
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
export async function axeRun(page) {
  await page.evaluate(axeSource);
  const all = await page.evaluate(async () => {
    const r = await axe.run(document, {resultTypes: ['violations']});
    return r.violations.map((v) => ({id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' '))}));
  });
  const failing = all.filter((v) => v.impact === 'serious' || v.impact === 'critical' || v.id === 'region');
  return {all, failing};
}
export const sayViolations = (list) => list.map((v) => `${v.id} (${v.impact}) at ${v.nodes.join(', ')}`).join('; ');
