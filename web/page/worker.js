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
//   {id, op: 'table', bytes}                    -> aliaslst's lines as rows
//   {id, op: 'lines', bytes}                    -> Shift-JIS text as its CR LF lines
// Answers: {id, ok: true, ...} or {id, ok: false, error}.
'use strict';
importScripts('tevo_web.js', 'run.js');

let wasm = null;
const utf8 = new TextEncoder();
const sjis = new TextDecoder('shift_jis');

async function run(tool, args, files, stdin, onStdout) {
  const started = performance.now();
  const result = await TevoRun.run(TevoTools, wasm, tool, args, files || {}, stdin, onStdout);
  result.ms = performance.now() - started;
  return result;
}

function moved(result) {
  const list = [result.stdout.buffer, result.stderr.buffer];
  for (const bytes of Object.values(result.files)) list.push(bytes.buffer);
  return list;
}

// A checker's JSON report (one finding a line) read into columns as it is written;
// the messages as UTF-8 bytes end to end, finding i's from offsets[i] to offsets[i + 1].
class Columns {
  constructor() {
    this.count = 0;
    this.room = 1024;
    this.line = new Int32Array(this.room);
    this.column = new Int32Array(this.room);
    this.endColumn = new Int32Array(this.room);
    this.severity = new Uint8Array(this.room);
    this.code = new Uint16Array(this.room);
    this.offsets = new Uint32Array(this.room + 1);
    this.messages = new Uint8Array(1 << 16);
    this.size = 0;
    this.codes = [];
    this.codeIndex = new Map();
    this.partial = new Uint8Array(0);
    this.decoder = new TextDecoder('utf-8');
  }
  // One write of the checker: its whole lines read, the rest kept for the next.
  take(chunk) {
    let bytes = chunk;
    if (this.partial.length > 0) {
      bytes = new Uint8Array(this.partial.length + chunk.length);
      bytes.set(this.partial);
      bytes.set(chunk, this.partial.length);
    }
    let at = 0;
    for (;;) {
      const end = bytes.indexOf(0x0a, at);
      if (end < 0) break;
      if (bytes[at] === 0x7b) this.add(this.decoder.decode(bytes.subarray(at, end)));
      at = end + 1;
    }
    this.partial = bytes.slice(at);
  }
  add(text) {
    const r = JSON.parse(text.endsWith(',') ? text.slice(0, -1) : text);
    if (this.count === this.room) this.grow();
    const i = this.count++;
    this.line[i] = r.unit === 'line' ? r.line : 0;
    this.column[i] = r.column || 0;
    this.endColumn[i] = r.endColumn || 0;
    this.severity[i] = r.severity === 'warning' ? 1 : 0;
    let code = this.codeIndex.get(r.code);
    if (code === undefined) {
      code = this.codes.length;
      this.codeIndex.set(r.code, code);
      this.codes.push(r.code);
    }
    this.code[i] = code;
    if (this.messages.length - this.size < r.message.length * 3) {
      const larger = new Uint8Array(Math.max(this.messages.length * 2, this.size + r.message.length * 3));
      larger.set(this.messages.subarray(0, this.size));
      this.messages = larger;
    }
    this.offsets[i] = this.size;
    this.size += utf8.encodeInto(r.message, this.messages.subarray(this.size)).written;
  }
  grow() {
    this.room *= 2;
    for (const name of ['line', 'column', 'endColumn', 'severity', 'code']) {
      const larger = new this[name].constructor(this.room);
      larger.set(this[name]);
      this[name] = larger;
    }
    const offsets = new Uint32Array(this.room + 1);
    offsets.set(this.offsets);
    this.offsets = offsets;
  }
  finish() {
    if (this.partial.length > 0 && this.partial[0] === 0x7b) this.add(this.decoder.decode(this.partial));
    const n = this.count;
    this.offsets[n] = this.size;
    const out = {count: n, codes: this.codes};
    for (const name of ['line', 'column', 'endColumn', 'severity', 'code']) out[name] = this[name].slice(0, n);
    out.offsets = this.offsets.slice(0, n + 1);
    out.messages = this.messages.slice(0, this.size);
    return out;
  }
}

const ops = {
  async run(m) {
    const result = await run(m.tool, m.args, m.files, m.stdin);
    return [{result}, moved(result)];
  },
  async check(m) {
    const reading = new Columns();
    const result = await run(m.tool, ['--format=json', m.name], {[m.name]: m.bytes}, undefined,
                             (chunk) => reading.take(chunk));
    const found = reading.finish();
    result.files = {};
    const list = [result.stderr.buffer, found.line.buffer, found.column.buffer, found.endColumn.buffer,
                  found.severity.buffer, found.code.buffer, found.offsets.buffer, found.messages.buffer];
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
  async table(m) {
    const lines = sjis.decode(m.bytes).split(/\r\n/).filter((l) => l !== '');
    return [{rows: lines.map((l) => l.split('\t'))}];
  },
  async lines(m) {
    const text = sjis.decode(m.bytes);
    const lines = text.split('\r\n');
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
