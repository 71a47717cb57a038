#!/usr/bin/env python3
"""Times tevo-lsp beside aliaschk on one alias source, side by side, for bench/run.

  lsp_session.py TEVO_LSP ALIASCHK SOURCE ROUNDS

Each round runs `aliaschk --format=json SOURCE` (wall time of the whole process, its
output into a pipe that is read to the end) and, in one tevo-lsp session started
before the rounds, the time from writing a didOpen of the text (its message framed
before the clock starts) to reading its publishDiagnostics, then the time from writing
a didChange of one line to reading the next publishDiagnostics; the debounce is part
of both, as the editor's user waits for it. Prints the three medians in seconds and
the ratios of the server's to aliaschk's, one line: open edit checker open/checker
edit/checker."""
import json
import statistics
import subprocess
import sys
import time


def frame(message):
    body = json.dumps(message, ensure_ascii=False).encode("utf-8")
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def read_message(stream):
    length = None
    while True:
        line = stream.readline()
        if line in (b"\r\n", b""):
            break
        name, _, value = line.decode("ascii").partition(":")
        if name.lower() == "content-length":
            length = int(value)
    return json.loads(stream.read(length))


def wait_for_diagnostics(server, uri):
    while True:
        message = read_message(server.stdout)
        if message.get("method") == "textDocument/publishDiagnostics" and \
                message["params"]["uri"] == uri:
            return message


def main():
    lsp, checker, source, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    text = open(source, "rb").read().decode("cp932")
    server = subprocess.Popen([lsp], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    server.stdin.write(frame({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                              "params": {"capabilities": {}}}))
    server.stdin.flush()
    read_message(server.stdout)
    server.stdin.write(frame({"jsonrpc": "2.0", "method": "initialized", "params": {}}))
    opens, edits, checks = [], [], []
    for r in range(rounds + 1):
        uri = "file:///bench/%d/ALIAS.TXT" % r
        opened = frame({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                        "params": {"textDocument": {"uri": uri, "languageId": "tevo-alias",
                                                    "version": 1, "text": text}}})
        # Line 2's number becomes 7 digits long and back: a one-line edit.
        edit = frame({"jsonrpc": "2.0", "method": "textDocument/didChange",
                      "params": {"textDocument": {"uri": uri, "version": 2},
                                 "contentChanges": [{"range": {
                                     "start": {"line": 1, "character": 0},
                                     "end": {"line": 1, "character": 0}},
                                     "text": "X"}]}})
        closed = frame({"jsonrpc": "2.0", "method": "textDocument/didClose",
                        "params": {"textDocument": {"uri": uri}}})
        start = time.perf_counter()
        subprocess.run([checker, "--format=json", source], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, check=False)
        check = time.perf_counter() - start
        start = time.perf_counter()
        server.stdin.write(opened)
        server.stdin.flush()
        wait_for_diagnostics(server, uri)
        opening = time.perf_counter() - start
        start = time.perf_counter()
        server.stdin.write(edit)
        server.stdin.flush()
        wait_for_diagnostics(server, uri)
        editing = time.perf_counter() - start
        server.stdin.write(closed)
        server.stdin.flush()
        wait_for_diagnostics(server, uri)  # the empty list of the closed document
        if r == 0:
            continue  # a round not counted
        checks.append(check)
        opens.append(opening)
        edits.append(editing)
    server.stdin.write(frame({"jsonrpc": "2.0", "id": 2, "method": "shutdown"}))
    server.stdin.write(frame({"jsonrpc": "2.0", "method": "exit"}))
    server.stdin.close()
    server.wait()
    o, e, c = (statistics.median(v) for v in (opens, edits, checks))
    print("%.4f %.4f %.4f %.2f %.2f" % (o, e, c, o / c, e / c))


main()
