// The page's views in both languages, in Debian's chromium, headless:
//   node web/test/axe.mjs SITE_DIR NATIVE_BUILD_DIR [SCREENSHOT_DIR]
// Brings each view of the page into each state it shows (nothing picked, findings, the
// compiled files, the alias table, the error of a route listing without its data file,
// the source written back), in Japanese and in English, and in each:
//  - runs axe-core (web/test's package-lock.json pins it): no violation of impact
//    serious or critical, and none of the rule "region" (all content in landmarks);
//  - checks what the reading found on the screen stays mended: no heading over an empty
//    part, the tabs one row at phone width, the file button in the page's language with
//    no browser text beside it, the missing-file message an alert, each finding's
//    English title (the heading of its page in docs/findings.md) on the English page;
//  - takes a screenshot at desktop and phone width (LANG-STATE-WIDTH.png).
// Exit status 0 when all held.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {axeRun, examples, expect, finish, give, launch, root, runNative, sayViolations, serve, waitReady,
        waitState, watchProblems} from './harness.mjs';

if (process.argv.length < 4) {
  console.error('usage: node axe.mjs SITE_DIR NATIVE_BUILD_DIR [SCREENSHOT_DIR]');
  process.exit(2);
}
const site = path.resolve(process.argv[2]);
const native = path.resolve(process.argv[3]);
const shots = path.resolve(process.argv[4] || path.join(site, '..', 'screenshots'));
fs.mkdirSync(shots, {recursive: true});
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tevo-web-axe-'));

// The English titles as the findings page heads them ("## R005 — A route code over 9
// bytes") and the severities as its table gives them ("| [R005](#r005) | warning | ...").
const findingsPage = fs.readFileSync(path.join(root, 'docs/findings.md'), 'utf8').split('\n');
const englishTitles = Object.fromEntries(findingsPage.map((l) => /^## ([SRA][0-9]{3}) — (.+)$/.exec(l))
  .filter((m) => m).map((m) => [m[1], m[2]]));
const severities = Object.fromEntries(findingsPage.map((l) => /^\| \[([SRA][0-9]{3})\]\(#[a-z0-9]+\) \| (warning|note) \|/.exec(l))
  .filter((m) => m).map((m) => [m[1], m[2]]));

// The route files to give the back view, from the native routepak.
const compiled = runNative(native, scratch, 'routepak', ['ROUTE.TXT'],
                           {'ROUTE.TXT': fs.readFileSync(path.join(examples, 'ROUTE.TXT'))});

const server = await serve(site);
const browser = await launch(scratch);
const page = await browser.newPage();
const problems = watchProblems(page);
const desktop = {width: 1280, height: 900};
const phone = {width: 390, height: 844};
await page.setViewport(desktop);

const counts = {};
async function axe(lang, state) {
  const {all: result, failing: bad} = await axeRun(page);
  for (const v of result) counts[`${v.id} (${v.impact})`] = (counts[`${v.id} (${v.impact})`] || 0) + v.nodes.length;
  expect(bad.length === 0, `${lang}, ${state}: axe finds no serious or critical violation and no content ` +
         'outside landmarks' + (bad.length ? ': ' + sayViolations(bad) : ''));
  const minor = result.filter((v) => !bad.includes(v));
  if (minor.length) console.log(`  (lesser: ${minor.map((v) => `${v.id} (${v.impact}) x${v.nodes.length}`).join(', ')})`);
}

// The visible part of the page holds no heading over nothing: each visible h3 has a
// visible element after it with text or children.
async function noBareHeading(lang, state) {
  const bare = await page.$$eval('.view:not([hidden]) h3', (hs) => hs.filter((h) => {
    if (h.offsetParent === null) return false;
    let next = h.nextElementSibling;
    while (next && next.offsetParent === null) next = next.nextElementSibling;
    // The editor's lines are in its box's shadow root.
    return !next || (next.textContent.trim() === '' && next.children.length === 0 && !next.shadowRoot);
  }).map((h) => h.textContent));
  expect(bare.length === 0, `${lang}, ${state}: no heading stands over nothing${bare.length ? ` (${bare.join(', ')})` : ''}`);
}

async function view(lang, state) {
  await noBareHeading(lang, state);
  await axe(lang, state);
  for (const [label, viewport] of [['desktop', desktop], ['phone', phone]]) {
    await page.setViewport(viewport);
    await page.screenshot({path: path.join(shots, `${lang}-${state}-${label}.png`), fullPage: true});
    if (label === 'phone') {
      const tops = await page.$$eval('[role=tab]', (tabs) => tabs.map((t) => t.getBoundingClientRect().top));
      expect(new Set(tops).size === 1, `${lang}, ${state}: at phone width the tabs are one row (tops ${tops.join(', ')})`);
      const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      expect(wide <= 0, `${lang}, ${state}: at phone width nothing sticks out sideways (${wide} px)`);
    }
  }
  await page.setViewport(desktop);
}

const words = {
  ja: {pick: '経路ソースを選ぶ', needPair: 'TEVO_USD.RT（経路一覧）と TEVO_URT.DAT（経路データ）を一緒に選んでください。'},
  en: {pick: 'Pick a route source', needPair: 'Pick TEVO_USD.RT (the route listing) and TEVO_URT.DAT (the route data) together.'},
};
for (const lang of ['ja', 'en']) {
  await page.goto(`${server.origin}/index.html?lang=${lang}`);
  expect(await waitReady(page) === 'true', `${lang}: the page loaded the tools`);
  // The file button: the page's own words, and the browser's input out of sight.
  const button = await page.$eval('#view-route .pick-button', (l) => {
    const box = document.getElementById(l.htmlFor).getBoundingClientRect();
    return {text: l.textContent, width: box.width, height: box.height};
  });
  expect(button.text === words[lang].pick && button.width <= 1 && button.height <= 1,
         `${lang}: the file button says "${button.text}", the browser's file input is out of sight ` +
         `(${button.width} x ${button.height} px)`);
  await view(lang, 'start');

  const route = '#view-route';
  await give(page, route, [path.join(examples, 'ROUTE-CHECK.TXT')], 'checked');
  // Each finding in full under its line in the editor, and in the short list beside it.
  const titles = await page.$$eval(`${route} >>> .cm-finding`, (bs) => bs.map((b) => [b.dataset.code,
    b.querySelector('.kind').textContent, b.querySelector('.title')?.textContent ?? null,
    b.querySelector('.message').lang]));
  if (lang === 'en') {
    const wrong = titles.filter(([code, kind, title, messageLang]) => kind !== `[${severities[code]} ${code}]` ||
                                title !== englishTitles[code] || messageLang !== 'ja');
    expect(titles.length > 0 && wrong.length === 0,
           `en: each of the ${titles.length} findings shows its kind and code, its English title and its Japanese text` +
           (wrong.length ? ` (not: ${JSON.stringify(wrong)})` : ''));
  } else {
    const wrong = titles.filter(([code, kind, title]) =>
      kind !== `[${severities[code] === 'warning' ? '警告' : '注意'} ${code}]` || title !== null);
    expect(titles.length > 0 && wrong.length === 0, 'ja: the findings show their kind and code and their Japanese text alone' +
           (wrong.length ? ` (not: ${JSON.stringify(wrong)})` : ''));
  }
  // Each finding's link to its code's explanation, on the findings page of the language,
  // which holds that code's anchor.
  const links = await page.$$eval(`${route} >>> .cm-finding`, (fs) => fs.map((f) => [
    f.dataset.code, f.querySelector('a.about')?.getAttribute('href') ?? null]));
  const pageFile = lang === 'ja' ? 'findings.ja.html' : 'findings.html';
  const anchors = new Set([...fs.readFileSync(path.join(site, pageFile), 'utf8').matchAll(/<a id="([a-z0-9]+)"><\/a>/g)]
    .map((m) => m[1]));
  // Every link of the page leads to a file of the site.
  const hrefs = await page.$$eval('>>> a[href]', (as) => as.map((a) => a.getAttribute('href')));
  const broken = hrefs.filter((h) => !fs.existsSync(path.join(site, h.replace(/#.*$/, ''))));
  expect(hrefs.length > links.length && broken.length === 0,
         `${lang}: the ${hrefs.length} links of the page lead to files of the site` + (broken.length ? ` (not: ${broken})` : ''));
  const badLinks = links.filter(([code, href]) => href !== `${pageFile}#${code.toLowerCase()}` || !anchors.has(code.toLowerCase()));
  expect(links.length > 0 && badLinks.length === 0,
         `${lang}: each finding links to its code's explanation in ${pageFile}` +
         (badLinks.length ? ` (not: ${JSON.stringify(badLinks)})` : ''));
  await view(lang, 'route-findings');
  if (lang === 'ja') {
    // The language switch says the findings shown so far again: English, then Japanese.
    const first = () => page.$eval(`${route} >>> .cm-finding`, (b) =>
      [b.dataset.code, b.querySelector('.kind').textContent, b.querySelector('.title')?.textContent ?? null]);
    const before = await first();
    await page.click('#lang');
    const english = await first();
    await page.click('#lang');
    const again = await first();
    expect(english[1] === `[${severities[english[0]]} ${english[0]}]` && english[2] === englishTitles[english[0]] &&
           JSON.stringify(again) === JSON.stringify(before),
           `the language switch turns the findings to English and back (${english[1]} ${english[2]})`);
  }
  await page.click(`${route} .compile`);
  await waitState(page, route, 'compiled');
  // The mouse is still on the Compile button: its colours as hovered.
  await view(lang, 'route-compiled');

  const alias = '#view-alias';
  await page.click('#tab-alias');
  await give(page, alias, [path.join(examples, 'ALIAS-CHECK.TXT')], 'checked');
  await view(lang, 'alias-findings');
  await give(page, alias, [path.join(examples, 'ALIAS.TXT')], 'checked');
  await page.click(`${alias} .compile`);
  await waitState(page, alias, 'compiled');
  await view(lang, 'alias-table');

  const back = '#view-back';
  await page.click('#tab-back');
  await give(page, back, [path.join(compiled.dir, 'TEVO_USD.RT')], 'done');
  const alert = await page.$eval(`${back} [role=alert]`, (a) => ({text: a.textContent, shown: a.offsetParent !== null}));
  expect(alert.shown && alert.text === words[lang].needPair,
         `${lang}: TEVO_USD.RT alone is said as an alert ("${alert.text}")`);
  await view(lang, 'back-error');
  await give(page, back, ['TEVO_USD.RT', 'TEVO_URT.DAT'].map((f) => path.join(compiled.dir, f)), 'done');
  expect(await page.$eval(`${back} [role=alert]`, (a) => a.textContent) === '',
         `${lang}: with both files the alert is gone`);
  await view(lang, 'back-result');
}
// The findings pages themselves.
for (const [lang, file] of [['en', 'findings.html'], ['ja', 'findings.ja.html']]) {
  await page.goto(`${server.origin}/${file}#r005`);
  await axe(lang, file);
  const heading = await page.evaluate(() => {
    const anchor = document.getElementById('r005');
    return anchor && [...document.querySelectorAll('h2')]
      .find((h) => anchor.compareDocumentPosition(h) & Node.DOCUMENT_POSITION_FOLLOWING)?.textContent;
  });
  expect(/^R005 — /.test(heading || ''), `${file}: the anchor r005 heads R005's explanation ("${heading}")`);
  for (const [label, viewport] of [['desktop', desktop], ['phone', phone]]) {
    await page.setViewport(viewport);
    await page.screenshot({path: path.join(shots, `${lang}-findings-page-${label}.png`)});
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    expect(wide <= 0, `${file} at ${label} width: nothing sticks out sideways (${wide} px)`);
  }
  await page.setViewport(desktop);
}
console.log(`axe, every violation of every view, all impacts: ${JSON.stringify(counts)}`);
expect(problems.length === 0, 'no error on the page' + (problems.length ? `: ${problems.join('; ')}` : ''));

await browser.close();
await server.stop();
fs.rmSync(scratch, {recursive: true, force: true});
finish('axe test');
