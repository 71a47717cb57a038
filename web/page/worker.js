// The page's worker: every run of the module happens here, never on the page's thread,
// and so does the reading of what a run printed (a checker's million findings, a long
// listing). The page ends a run it no longer wants by ending the worker and starting a
// new one. One request at a time, in the order sent:
//   {id, op: 'run', tool, args, files, stdin}   -> the run (run.js), its bytes moved over
//   {id, op: 'check', tool, name, bytes}        -> the run with --format=json and its
//       findings in columns (line, column, endColumn, severity, code, message bytes)
//   {id, op: 'decode', bytes}                   -> the text as shown and its encoding
//   {id, op: 'shiftJis', text}                  -> the text's Shift-JIS form (the module's
//       converter) and the lines of characters it lacks
//   {id, op: 'fixes', requests: [{code, line, column, endColumn, text}]} -> a fix or null each
//   {id, op: 'codes'}                           -> the registry of finding codes
//   {id, op: 'table', bytes}                    -> aliaslst's lines as rows
//   {id, op: 'lines', bytes}                    -> Shift-JIS text as lines
// Answers: {id, ok: true, ...} or {id, ok: false, error}.
'use strict';
importScripts('tevo_web.js', 'run.js');

let wasm = null;
const utf8 = new TextEncoder();
const sjis = new TextDecoder('shift_jis');

async function run(tool, args, files, stdin) {
  const started = performance.now();
  const result = await TevoRun.run(TevoTools, wasm, tool, args, files || {}, stdin);
  result.ms = performance.now() - started;
  return result;
}

function moved(result) {
  const list = [result.stdout.buffer, result.stderr.buffer];
  for (const bytes of Object.values(result.files)) list.push(bytes.buffer);
  return list;
}

// A checker's JSON report (one finding a line) in columns; the messages as UTF-8 bytes
// end to end, finding i's from offsets[i] to offsets[i + 1].
function columns(stdout) {
  const text = new TextDecoder('utf-8').decode(stdout);
  const rows = [];
  let at = 0;
  while (at < text.length) {
    let end = text.indexOf('\n', at);
    if (end < 0) end = text.length;
    let line = text.slice(at, end);
    at = end + 1;
    if (!line.startsWith('{')) continue;
    if (line.endsWith(',')) line = line.slice(0, -1);
    rows.push(JSON.parse(line));
  }
  const n = rows.length;
  const out = {
    count: n,
    line: new Int32Array(n), column: new Int32Array(n), endColumn: new Int32Array(n),
    severity: new Uint8Array(n), code: new Uint16Array(n), codes: [],
    offsets: new Uint32Array(n + 1), messages: null,
  };
  const codeIndex = new Map();
  const encoded = [];
  let size = 0;
  rows.forEach((r, i) => {
    out.line[i] = r.unit === 'line' ? r.line : 0;
    out.column[i] = r.column || 0;
    out.endColumn[i] = r.endColumn || 0;
    out.severity[i] = r.severity === 'warning' ? 1 : 0;
    if (!codeIndex.has(r.code)) {
      codeIndex.set(r.code, out.codes.length);
      out.codes.push(r.code);
    }
    out.code[i] = codeIndex.get(r.code);
    const bytes = utf8.encode(r.message);
    encoded.push(bytes);
    size += bytes.length;
  });
  out.messages = new Uint8Array(size);
  let offset = 0;
  encoded.forEach((bytes, i) => {
    out.offsets[i] = offset;
    out.messages.set(bytes, offset);
    offset += bytes.length;
  });
  out.offsets[n] = offset;
  return out;
}

const ops = {
  async run(m) {
    const result = await run(m.tool, m.args, m.files, m.stdin);
    return [{result}, moved(result)];
  },
  async check(m) {
    const result = await run(m.tool, ['--format=json', m.name], {[m.name]: m.bytes});
    const found = columns(result.stdout);
    delete result.files;
    result.files = {};
    const list = [result.stderr.buffer, found.line.buffer, found.column.buffer, found.endColumn.buffer,
                  found.severity.buffer, found.code.buffer, found.offsets.buffer, found.messages.buffer];
    result.stdout = new Uint8Array(0);
    return [{result, findings: found}, list];
  },
  async decode(m) {
    try {
      return [{text: new TextDecoder('utf-8', {fatal: true, ignoreBOM: true}).decode(m.bytes), encoding: 'UTF-8'}];
    } catch (e) {
      return [{text: sjis.decode(m.bytes), encoding: 'Shift_JIS'}];
    }
  },
  async shiftJis(m) {
    const result = await run('--shift-jis', [], {}, utf8.encode(m.text));
    const faulty = new TextDecoder().decode(result.stderr).split('\n').filter((l) => l !== '').map(Number);
    return [{bytes: result.stdout, faulty}, [result.stdout.buffer]];
  },
  async fixes(m) {
    const answers = [];
    for (const r of m.requests) {
      const result = await run('--fix', [r.code, String(r.line), String(r.column), String(r.endColumn)], {},
                               utf8.encode(r.text));
      answers.push(result.code === 0 ? JSON.parse(new TextDecoder().decode(result.stdout)) : null);
    }
    return [{fixes: answers}];
  },
  async codes() {
    const result = await run('--codes', [], {});
    return [{codes: JSON.parse(new TextDecoder().decode(result.stdout))}];
  },
  async table(m) {
    const lines = sjis.decode(m.bytes).split(/\r\n/).filter((l) => l !== '');
    return [{rows: lines.map((l) => l.split('\t'))}];
  },
  async lines(m) {
    const text = sjis.decode(m.bytes);
    const lines = text.split(/\r\n|\r|\n/);
    if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
    return [{lines, text: m.keepText ? text : null}];
  },
};

self.onmessage = async (event) => {
  const m = event.data;
  if (m.op === 'module') {
    wasm = m.wasm;
    return;
  }
  try {
    const [answer, transfer] = await ops[m.op](m);
    self.postMessage({id: m.id, ok: true, ...answer}, transfer || []);
  } catch (e) {
    self.postMessage({id: m.id, ok: false, error: String(e && e.stack || e)});
  }
};
