// The page offline after one visit, in Debian's chromium, headless:
//   node web/test/offline.mjs SITE_DIR NATIVE_BUILD_DIR [SCREENSHOT_DIR]
// Serves a copy of SITE_DIR over local HTTP, visits the page once and waits until its
// service worker controls it and keeps every file of the site, and the browser finds the
// page installable; then ends the server and cuts the page's network, reloads, and
// checks that the page loads its tools and checks an example as the native routechk
// does. Then a new build of the site (a changed file, the worker made again by
// tools/gen_precache.py) is served: the page of the old build offers it, switches to it
// when asked, its cache replaces the old one, and it too works offline. Exit status 0
// when all held.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {axeRun, codesOf, examples, expect, finish, give, launch, root, runNative, sayViolations, serve,
        waitReady, watchProblems} from './harness.mjs';

if (process.argv.length < 4) {
  console.error('usage: node offline.mjs SITE_DIR NATIVE_BUILD_DIR [SCREENSHOT_DIR]');
  process.exit(2);
}
const native = path.resolve(process.argv[3]);
const shots = path.resolve(process.argv[4] || path.join(process.argv[2], '..', 'screenshots'));
fs.mkdirSync(shots, {recursive: true});
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tevo-web-offline-'));
const site = path.join(scratch, 'site');
fs.cpSync(path.resolve(process.argv[2]), site, {recursive: true});
const files = fs.readdirSync(site).filter((f) => f !== 'service-worker.js').sort();
const versionOf = () => /const kVersion = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(site, 'service-worker.js'), 'utf8'))[1];

const server = await serve(site);
const browser = await launch(scratch);
const page = await browser.newPage();
const problems = watchProblems(page);

// What the page's cache holds: {cache name: [file names]}.
const cached = () => page.evaluate(async () => {
  const out = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    out[name] = (await cache.keys()).map((r) => new URL(r.url).pathname.replace(/^\//, '')).sort();
  }
  return out;
});
// The page works: the tools loaded, and the route view checks ROUTE-CHECK.TXT with the
// findings of the native routechk.
const want = codesOf(runNative(native, scratch, 'routechk', ['ROUTE-CHECK.TXT'],
                               {'ROUTE-CHECK.TXT': fs.readFileSync(path.join(examples, 'ROUTE-CHECK.TXT'))}).stdout);
async function works(when) {
  expect(await waitReady(page) === 'true', `${when}: the page loaded its tools`);
  await give(page, '#view-route', [path.join(examples, 'ROUTE-CHECK.TXT')], 'checked');
  const got = await page.evaluate(() => tevoPage.findings('view-route').map((f) => f[1].split(' ')[1]));
  expect(want.length > 0 && JSON.stringify(got) === JSON.stringify(want),
         `${when}: ROUTE-CHECK.TXT checked, the ${want.length} findings of routechk (${got.length} shown)`);
}
async function offline(on) {
  if (on) await server.stop();
  else await server.start();
  await page.setOfflineMode(on);
}

// The first visit.
const first = versionOf();
await page.goto(`${server.origin}/index.html`);
await works('the first visit');
await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 30000});
expect(true, 'the service worker controls the page of the first visit');
{
  const kept = await cached();
  expect(JSON.stringify(kept) === JSON.stringify({[`tevo-udtools-${first}`]: files}),
         `the cache tevo-udtools-${first} keeps the ${files.length} files of the site (${JSON.stringify(kept)})`);
}

// Installable: the browser reads the manifest without errors and finds nothing missing
// (a name, the icons, a start URL in scope, a worker that controls the page).
{
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  expect(manifest.url.endsWith('/manifest.webmanifest') && manifest.errors.length === 0 && installabilityErrors.length === 0,
         `the page is installable (manifest errors ${JSON.stringify(manifest.errors)}, ` +
         `installability errors ${JSON.stringify(installabilityErrors)})`);
  await cdp.detach();
}

// Without the network: a reload, and a visit to the folder with a query.
await offline(true);
await page.reload();
await works('a reload without the network');
await page.goto(`${server.origin}/?lang=en`);
expect(await waitReady(page) === 'true' && await page.$eval('#tab-route', (b) => b.textContent) === 'Make route data',
       'without the network, the folder with ?lang=en is the page in English');

// A new build: a changed file, the worker made again.
await offline(false);
const index = path.join(site, 'index.html');
fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>tevo-udtools</title>',
                                                                  '<title>tevo-udtools (next build)</title>'));
execFileSync('python3', [path.join(root, 'tools/gen_precache.py'), path.join(root, 'web/service-worker.in.js'), site]);
const next = versionOf();
expect(next !== first, `a changed file is a new version (${first}, then ${next})`);
await page.goto(`${server.origin}/index.html`);
// The page of the old build offers the new one and keeps its own files until asked.
const offered = await page.waitForSelector('#update:not([hidden])', {timeout: 30000}).then(() => true, () => false);
expect(offered && await page.title() === 'tevo-udtools' &&
       (await page.evaluate(() => caches.keys())).includes(`tevo-udtools-${first}`),
       'the page of the old build says that a new version is ready, and stays as it is');
for (const lang of ['ja', 'en']) {
  const {failing} = await axeRun(page);
  expect(failing.length === 0, `${lang}, the offer of a new version: axe finds no serious or critical violation ` +
         'and no content outside landmarks' + (failing.length ? ': ' + sayViolations(failing) : ''));
  await page.screenshot({path: path.join(shots, `${lang}-new-version-offered-desktop.png`)});
  if (lang === 'ja') await page.click('#lang');
}
await Promise.all([page.waitForNavigation(), page.click('#update button')]);
await page.waitForFunction(async (name) => JSON.stringify(await caches.keys()) === JSON.stringify([name]),
                           {timeout: 30000}, `tevo-udtools-${next}`).then(() => true, () => false)
    .then((ok) => expect(ok, `asked, the page switches to the new build, whose cache replaces the old one (${next})`));
expect(await page.title() === 'tevo-udtools (next build)' && await page.$eval('#update', (u) => u.hidden),
       'the new build\'s page is shown, with no offer of a newer one');
await offline(true);
await page.reload();
await works('the new build, reloaded without the network');
expect(await page.title() === 'tevo-udtools (next build)', `the new build's page is shown offline ("${await page.title()}")`);

// The browser's complaints of a page without the network (a failed request of its
// own) would show here too.
expect(problems.length === 0, 'no error on the page' + (problems.length ? `: ${problems.join('; ')}` : ''));
await browser.close();
await server.stop().catch(() => {});
fs.rmSync(scratch, {recursive: true, force: true});
finish('offline test');
