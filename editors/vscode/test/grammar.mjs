// The grammars on the examples: each example (Shift-JIS, decoded as an editor decodes
// it) tokenized by vscode-textmate with vscode-oniguruma, and each token of each line
// (blank- and tab-separated, as the compilers take them) must carry the scope the
// language's rules give it, over the whole of the token.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import textmate from 'vscode-textmate';
import oniguruma from 'vscode-oniguruma';

const require = createRequire(import.meta.url);
const here = dirname(fileURLToPath(import.meta.url));
const examples = join(here, '..', '..', '..', 'examples');

await oniguruma.loadWASM(readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer);
const registry = new textmate.Registry({
  onigLib: Promise.resolve({
    createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
    createOnigString: (text) => new oniguruma.OnigString(text),
  }),
  loadGrammar: async (scope) => {
    const file = join(here, '..', 'syntaxes', scope.replace('source.', '') + '.tmLanguage.json');
    return textmate.parseRawGrammar(readFileSync(file, 'utf8'), file);
  },
});

// The tokens of a line with their offsets.
function tokensOf(line) {
  const out = [];
  for (const m of line.matchAll(/[^ \t]+/g)) out.push({ text: m[0], start: m.index, end: m.index + m[0].length });
  return out;
}

// The scope of token `i` of `tokens` by the languages' rules.
const rules = {
  'tevo-route': (tokens, i) => {
    const first = tokens[0].text;
    if (first.startsWith(';')) return 'comment.line.semicolon';
    if (first.startsWith('#')) {
      return ['keyword.other.entry', 'entity.name.type.route-code', 'string.unquoted.route-name',
        'constant.numeric.kind'][i] ?? 'comment.other.ignored';
    }
    if (/^[0-9]/.test(first)) {
      if (first === '0') return i === 0 ? 'constant.numeric.value' : 'comment.other.ignored';
      return i < 2 ? 'constant.numeric.value' : 'comment.other.ignored';
    }
    return 'invalid.illegal.unrecognised';
  },
  'tevo-alias': (tokens, i) => {
    if (tokens.length === 1) return 'keyword.control.section-break';
    return ['entity.name.type.alias-code', 'string.unquoted.alias-name', 'constant.numeric.kind',
      'constant.numeric.number'][i] ?? 'comment.other.ignored';
  },
};

let failures = 0;
let checked = 0;
for (const [file, language] of [['ROUTE.TXT', 'tevo-route'], ['ROUTE-CHECK.TXT', 'tevo-route'],
  ['ALIAS.TXT', 'tevo-alias'], ['ALIAS-CHECK.TXT', 'tevo-alias']]) {
  const grammar = await registry.loadGrammar('source.' + language);
  const text = new TextDecoder('shift_jis').decode(readFileSync(join(examples, file)));
  let stack = textmate.INITIAL;
  text.split(/\r\n|\r|\n/).forEach((line, number) => {
    const result = grammar.tokenizeLine(line, stack);
    stack = result.ruleStack;
    const tokens = tokensOf(line);
    tokens.forEach((token, i) => {
      const want = rules[language](tokens, i) + '.' + language;
      // Every piece of the line the token covers carries the scope.
      const pieces = result.tokens.filter((t) => t.endIndex > token.start && t.startIndex < token.end);
      const bad = pieces.find((t) => !t.scopes.includes(want));
      checked++;
      if (pieces.length === 0 || bad) {
        failures++;
        console.error(`${file}:${number + 1}: "${token.text}" has ${JSON.stringify(bad?.scopes)}, not ${want}`);
      }
    });
  });
}
console.log(`grammar: ${checked} tokens of the examples checked, ${failures} wrong`);
process.exit(failures === 0 && checked > 50 ? 0 : 1);
