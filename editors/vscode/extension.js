// The client of tevo-lsp: one server for both languages, started from the setting
// tevo-lsp.path, on standard input and output.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('tevo-lsp').get('path') || 'tevo-lsp';
  client = new LanguageClient(
    'tevo-lsp',
    'tevo-lsp',
    { command, args: [] },
    { documentSelector: [{ language: 'tevo-route' }, { language: 'tevo-alias' }] });
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
