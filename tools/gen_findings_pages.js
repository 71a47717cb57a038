#!/usr/bin/env node
// Writes the findings pages of the site: SITE/findings.html from docs/findings.md and
// SITE/findings.ja.html from docs/findings.ja.md, so that the page links each finding's
// code to its explanation and the explanation is there offline too. Markdown is read by
// marked (Debian: node-marked, found through NODE_PATH). Run by the build:
//   node gen_findings_pages.js DOCS_DIR SITE_DIR
// A link to the other findings page goes to its HTML form; a link to another document
// of docs/, which the site does not hold, is left as its text.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {marked} = require('marked');

const [docs, site] = process.argv.slice(2);
const pages = [
  {source: 'findings.md', out: 'findings.html', htmlLang: 'en', back: 'Back to the page'},
  {source: 'findings.ja.md', out: 'findings.ja.html', htmlLang: 'ja', back: 'ページに戻る'},
];
const outOf = Object.fromEntries(pages.map((p) => [p.source, p.out]));

const escape = (text) => String(text).replace(/[&<>"]/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'}[c]));

const renderer = new marked.Renderer();
const plainLink = renderer.link.bind(renderer);
renderer.link = (href, title, text) => {
  const m = /^([^#]*)(#.*)?$/.exec(href || '');
  if (m[1] === '') return plainLink(href, title, text);
  if (m[1] in outOf) return plainLink(outOf[m[1]] + (m[2] || ''), title, text);
  if (/\.md$/.test(m[1]) && !/^[a-z]+:/.test(m[1])) return text;
  return plainLink(href, title, text);
};
marked.setOptions({renderer, gfm: true, headerIds: false, mangle: false});

for (const page of pages) {
  const markdown = fs.readFileSync(path.join(docs, page.source), 'utf8');
  const body = marked.parse(markdown);
  const title = /^# (.+)$/m.exec(markdown)[1];
  const html = `<!DOCTYPE html>
<html lang="${page.htmlLang}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="default-src 'self'; script-src 'none'; style-src 'self'; img-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'">
<title>${escape(title)} — tevo-udtools</title>
<link rel="icon" href="icon.svg" type="image/svg+xml">
<link rel="stylesheet" href="style.css">
</head>
<body class="doc">
<header><p><a href="index.html">${escape(page.back)}</a></p></header>
<main>
${body}</main>
</body>
</html>
`;
  fs.writeFileSync(path.join(site, page.out), html);
}
