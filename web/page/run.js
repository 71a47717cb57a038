// One run of one tool of the WebAssembly module, as one process of the command line:
// a fresh instance of the module, an empty working directory (/work) holding only the
// files given, standard input holding only the bytes given (none: end of file at once),
// standard output and the error channel taken byte for byte. Used by the page and by
// the byte-identity check under Node, so both run the tools the same way.
//
//   const wasm = await TevoRun.compile(bytesOrResponse);   // once
//   const r = await TevoRun.run(TevoTools, wasm, 'routepak', ['ROUTE.TXT'],
//                               {'ROUTE.TXT': bytes});
//   r.code (the exit code, or null when the module failed: r.failure says how),
//   r.stdout, r.stderr (Uint8Array), r.files ({name: Uint8Array}, every file of /work
//   after the run, inputs included)
(function (root) {
  'use strict';

  const kDirectory = '/work';

  // A compiled module, shared by every run; each run instantiates it anew.
  async function compile(source) {
    if (source instanceof Uint8Array || source instanceof ArrayBuffer) {
      return WebAssembly.compile(source);
    }
    return WebAssembly.compileStreaming(source);
  }

  function collector() {
    let bytes = new Uint8Array(4096);
    let length = 0;
    return {
      push(b) {
        if (b === null || b === undefined) return;  // a flush: nothing to take
        if (length === bytes.length) {
          const larger = new Uint8Array(bytes.length * 2);
          larger.set(bytes);
          bytes = larger;
        }
        bytes[length++] = b & 0xff;  // the device hands over signed bytes
      },
      take() {
        return bytes.slice(0, length);
      },
    };
  }

  async function run(factory, wasm, tool, args, files, stdin) {
    const out = collector();
    const err = collector();
    const input = stdin || new Uint8Array(0);
    let inputAt = 0;
    let code = null;
    let module;
    try {
      module = await factory({
        noInitialRun: true,
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm));
          return {};
        },
        preRun: [
          (m) => {
            m.FS.init(
              () => (inputAt < input.length ? input[inputAt++] : null),
              (b) => out.push(b),
              (b) => err.push(b));
          },
        ],
        print() {},
        printErr() {},
        onExit(status) {
          code = status;
        },
        // The end of the process ends this instance only, never the page or Node.
        quit(status, toThrow) {
          code = status;
          throw toThrow;
        },
      });
    } catch (e) {
      return {code: null, failure: String(e), stdout: out.take(), stderr: err.take(), files: {}};
    }
    const FS = module.FS;
    FS.mkdir(kDirectory);
    FS.chdir(kDirectory);
    for (const name of Object.keys(files || {})) {
      FS.writeFile(kDirectory + '/' + name, files[name]);
    }
    let failure = null;
    try {
      module.callMain([tool].concat(args));
    } catch (e) {
      if (!(e && e.name === 'ExitStatus')) failure = String(e);
    }
    if (code === null && failure === null) failure = 'the tool ended without an exit code';
    const left = {};
    for (const name of FS.readdir(kDirectory).sort()) {
      if (name === '.' || name === '..') continue;
      left[name] = FS.readFile(kDirectory + '/' + name);
    }
    return {code: failure === null ? code : null, failure, stdout: out.take(),
            stderr: err.take(), files: left};
  }

  const api = {compile, run};
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else root.TevoRun = api;
})(typeof globalThis !== 'undefined' ? globalThis : this);
