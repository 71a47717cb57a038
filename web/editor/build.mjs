// Bundles the page's editor (editor.js and the CodeMirror packages package-lock.json
// pins) into one minified file of the site.
//   node build.mjs NODE_MODULES_DIR ENTRY OUTPUT
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const [modules, entry, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node build.mjs NODE_MODULES_DIR ENTRY OUTPUT');
  process.exit(2);
}
const esbuild = await import(pathToFileURL(path.join(modules, 'esbuild', 'lib', 'main.js')).href);
await esbuild.build({
  entryPoints: [entry],
  outfile: output,
  bundle: true,
  minify: true,
  format: 'iife',
  target: 'es2020',
  nodePaths: [modules],
  legalComments: 'eof',
  logLevel: 'warning',
});
