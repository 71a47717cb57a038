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
// A seventh argument, a function, takes standard output as it is written instead (each
// write a view of the module's memory, valid during the call only; r.stdout is empty):
// a report of hundreds of megabytes is read as it comes, never held whole.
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
      // `chunk` is a view of the module's memory: copied at once.
      append(chunk) {
        if (length + chunk.length > bytes.length) {
          const larger = new Uint8Array(Math.max(bytes.length * 2, length + chunk.length));
          larger.set(bytes.subarray(0, length));
          bytes = larger;
        }
        bytes.set(chunk, length);
        length += chunk.length;
      },
      take() {
        return bytes.slice(0, length);
      },
    };
  }

  // Handles 0, 1 and 2 on character devices of their own (no terminal: the tools then
  // write bytes unchanged, as into a pipe): standard input reads `input` to its end,
  // standard output and the error channel take whole writes into `out` and `err`.
  function standardHandles(FS, input, out, err) {
    FS.init();  // the standard handles 0, 1 and 2 as the module opens them
    let inputAt = 0;
    const devices = [
      {name: 'tevo-stdin', flags: 'r', ops: {
        read(stream, buffer, offset, length) {
          const n = Math.min(length, input.length - inputAt);
          buffer.set(input.subarray(inputAt, inputAt + n), offset);
          inputAt += n;
          return n;
        },
      }},
      {name: 'tevo-stdout', flags: 'w', into: out},
      {name: 'tevo-stderr', flags: 'w', into: err},
    ];
    devices.forEach((device, fd) => {
      const ops = device.ops || {
        write(stream, buffer, offset, length) {
          device.into.append(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length));
          return length;
        },
      };
      const id = FS.makedev(64, fd);
      FS.registerDevice(id, ops);
      FS.mkdev('/dev/' + device.name, id);
      // The lowest free handle is taken: handle fd gets the device.
      FS.close(FS.getStream(fd));
      const stream = FS.open('/dev/' + device.name, device.flags);
      if (stream.fd !== fd) throw new Error(`standard handle ${fd} came out as ${stream.fd}`);
    });
  }

  async function run(factory, wasm, tool, args, files, stdin, onStdout) {
    const out = onStdout ? {append: onStdout, take: () => new Uint8Array(0)} : collector();
    const err = collector();
    const input = stdin || new Uint8Array(0);
    let code = null;
    let module;
    try {
      module = await factory({
        noInitialRun: true,
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm));
          return {};
        },
        preRun: [(m) => standardHandles(m.FS, input, out, err)],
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
