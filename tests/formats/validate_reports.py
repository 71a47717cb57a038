#!/usr/bin/env python3
"""The checkers' JSON and SARIF reports, run as real executables on sources with
findings of every family: each JSON report valid against docs/findings.schema.json, each
SARIF log valid against the published SARIF 2.1.0 schema (given with --sarif-schema),
and both holding the findings of the text report of the same run, in its order, with
the fields code-scanning services read (rule ids and indexes, levels, messages, the
artifact's URI, lines and columns).

  validate_reports.py --routechk EXE --aliaschk EXE --schema FILE --examples DIR
                      [--sarif-schema FILE]

The SARIF schema is the one the npm package in tests/formats carries (npm ci there);
without it the fields alone are checked, unless TEVO_REQUIRE_SARIF_SCHEMA=1 (CI).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

import jsonschema

FAILURES = []


def expect(condition, what):
    if not condition:
        FAILURES.append(what)
        print('FAILED: ' + what, file=sys.stderr)


TEXT_LINE = re.compile(rb'^\[([^ \]]+) ([SRA][0-9]{3})\] (.*?): line No\. *([0-9]+): (.*)$')


def text_findings(stdout, encoding):
    """(file, line, severity, code, message) of each line of a text report: its texts in
    `encoding`, the file name as the host's bytes (UTF-8)."""
    found = []
    for line in stdout.split(b'\r\n'):
        m = TEXT_LINE.match(line)
        if m:
            kind = m[1].decode(encoding)
            found.append((m[3].decode('utf-8'), int(m[4]), 'warning' if kind == '警告' else 'note',
                          m[2].decode(), m[5].decode(encoding, errors='replace')))
    return found


def run(exe, args, cwd, env=None):
    """A run in the C locale (a pipe then gets Shift-JIS text, unless TEVO_ENCODING says
    otherwise), whatever the caller's."""
    env = dict(os.environ if env is None else env)
    env['LC_ALL'] = 'C'
    return subprocess.run([exe] + args, cwd=cwd, capture_output=True, env=env, timeout=120)


def uri_of(path):
    """The URI reference the SARIF log names `path` by: '/' between the parts, every byte
    but the unreserved ones percent-encoded."""
    out = ''
    for byte in path.encode('utf-8'):
        c = chr(byte)
        if c == '/':
            out += '/'
        elif c.isascii() and (c.isalnum() or c in '-._~'):
            out += c
        else:
            out += '%%%02X' % byte
    return 'file://' + out if path.startswith('/') else out


def check(tool, exe, cwd, name, schema, sarif_schema, extra=()):
    where = '%s %s %s' % (tool, ' '.join(extra), name)
    # Under each setting (Shift_JIS also reads every source as Shift-JIS): the text
    # report in the stream's encoding, JSON and SARIF in UTF-8 whatever the setting.
    for setting in (None, 'Shift_JIS', 'UTF-8'):
        env = dict(os.environ)
        env.pop('TEVO_ENCODING', None)
        if setting:
            env['TEVO_ENCODING'] = setting
        label = '%s (TEVO_ENCODING=%s)' % (where, setting or 'unset')
        text = run(exe, list(extra) + [name], cwd, env)
        want = text_findings(text.stdout, 'utf-8' if setting == 'UTF-8' else 'cp932')
        expect(text.returncode in (0, 2), label + ': the text report ran')
        if setting is None:
            unset = want

        got = run(exe, ['--format=json'] + list(extra) + [name], cwd, env)
        expect(got.returncode == text.returncode, label + ': json exit code %d' % got.returncode)
        try:
            report = json.loads(got.stdout.decode('utf-8'))
        except (UnicodeDecodeError, ValueError) as e:
            expect(False, label + ': json is no UTF-8 JSON: %s' % e)
            continue
        errors = [e.message for e in jsonschema.Draft202012Validator(schema).iter_errors(report)]
        expect(not errors, label + ': json against docs/findings.schema.json: %s' % errors[:3])
        seen = [(f['file'], f['line'], f['severity'], f['code'], f['message']) for f in report]
        # Bytes Shift-JIS has as a character that Unicode has not (a source read as
        # Shift-JIS that is not) are U+FFFD in both, each form as its decoder makes it.
        if any('\ufffd' in f[4] for f in want + seen):
            seen = [f[:4] for f in seen]
            want = [f[:4] for f in want]
        expect(seen == want, label + ': json findings %s, text report %s' % (seen[:3], want[:3]))
        for f in report:
            if f['column'] is not None:
                expect(f['endColumn'] is not None and f['endColumn'] > f['column'],
                       label + ': an end column behind the column: %s' % f)

        got = run(exe, ['--format=sarif'] + list(extra) + [name], cwd, env)
        expect(got.returncode == text.returncode, label + ': sarif exit code %d' % got.returncode)
        try:
            log = json.loads(got.stdout.decode('utf-8'))
        except (UnicodeDecodeError, ValueError) as e:
            expect(False, label + ': sarif is no UTF-8 JSON: %s' % e)
            continue
        if sarif_schema is not None:
            errors = [e.message for e in jsonschema.Draft4Validator(sarif_schema).iter_errors(log)]
            expect(not errors, label + ': sarif against the SARIF 2.1.0 schema: %s' % errors[:3])
        expect(log.get('version') == '2.1.0', label + ': sarif version')
        expect(len(log['runs']) == 1, label + ': one run')
        run_ = log['runs'][0]
        driver = run_['tool']['driver']
        expect(driver['name'] == tool, label + ': the driver is %s' % driver['name'])
        rules = driver['rules']
        ids = [r['id'] for r in rules]
        family = 'R' if tool == 'routechk' else 'A'
        expect(all(i[0] in ('S', family) for i in ids) and len(set(ids)) == len(ids),
               label + ': the rules are the S and %s codes, each once: %s' % (family, ids))
        for r in rules:
            expect(r['shortDescription']['text'] and r['defaultConfiguration']['level'] in ('warning', 'note'),
                   label + ': rule %s has a description and a level' % r['id'])
        expect(run_.get('columnKind') == 'unicodeCodePoints', label + ': columns in code points')
        results = run_['results']
        expect(len(results) == len(report), label + ': %d results, %d json findings' % (len(results), len(report)))
        for result, f in zip(results, report):
            expect(result['ruleId'] == f['code'], label + ': ruleId %s' % result['ruleId'])
            expect(rules[result['ruleIndex']]['id'] == result['ruleId'], label + ': ruleIndex of %s' % result['ruleId'])
            expect(rules[result['ruleIndex']]['defaultConfiguration']['level'] == result['level'],
                   label + ': the level of %s is its rule\'s' % result['ruleId'])
            expect(result['level'] == f['severity'], label + ': level')
            expect(result['message']['text'] == f['message'], label + ': message')
            location = result['locations'][0]['physicalLocation']
            expect(location['artifactLocation']['uri'] == uri_of(name),
                   label + ': uri %s for %s' % (location['artifactLocation']['uri'], name))
            region = location['region']
            expect(region['startLine'] == f['line'], label + ': startLine')
            expect(region.get('startColumn') == f['column'] and region.get('endColumn') == f['endColumn'],
                   label + ': columns %s for %s' % (region, f))
            if f['writes'] is not None:
                expect(result['properties']['writes'] == f['writes'], label + ': writes')
    return unset


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--routechk', required=True)
    parser.add_argument('--aliaschk', required=True)
    parser.add_argument('--schema', required=True)
    parser.add_argument('--examples', required=True)
    parser.add_argument('--sarif-schema', default='')
    args = parser.parse_args()
    with open(args.schema, encoding='utf-8') as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    sarif_schema = None
    if args.sarif_schema and not os.path.exists(args.sarif_schema):
        # CI installs it (npm ci in tests/formats) and asks for it.
        if os.environ.get('TEVO_REQUIRE_SARIF_SCHEMA') == '1':
            print('FAILED: no SARIF schema at ' + args.sarif_schema, file=sys.stderr)
            return 1
        args.sarif_schema = ''
    if args.sarif_schema:
        with open(args.sarif_schema, encoding='utf-8') as f:
            sarif_schema = json.load(f)
        print('SARIF logs validated against ' + args.sarif_schema)
    else:
        print('no SARIF schema installed (tests/formats: npm ci): the fields alone are checked')

    with tempfile.TemporaryDirectory() as work:
        def put(name, data):
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as f:
                f.write(data)

        with open(os.path.join(args.examples, 'ROUTE-CHECK.TXT'), 'rb') as f:
            route = f.read()
        with open(os.path.join(args.examples, 'ALIAS-CHECK.TXT'), 'rb') as f:
            alias = f.read()
        put('ROUTE-CHECK.TXT', route)
        put('ALIAS-CHECK.TXT', alias)
        # Control bytes, a quote and a backslash in the source text; a path to escape
        # in JSON and in a URI.
        tricky = ('# A1 "東\\京" 1 x\r\n3 4 5\r\n0\r\n\x1b\r\n# ABCDEFGHIJK ソ 1\r\n').encode('cp932')
        put('経路 1/R"1%.TXT', tricky)
        # A UTF-8 source: a note, and columns in its characters.
        put('UTF8.TXT', '\ufeff1130101 東京駅前の大きな交差点 1 2 X\n'.encode('utf-8'))

        found = check('routechk', args.routechk, work, 'ROUTE-CHECK.TXT', schema, sarif_schema)
        expect(len({f[3] for f in found}) >= 5, 'ROUTE-CHECK.TXT draws findings of many kinds: %s' % found)
        check('routechk', args.routechk, work, 'ROUTE-CHECK.TXT', schema, sarif_schema,
              ('--ignore=R005,S002',))
        check('aliaschk', args.aliaschk, work, 'ALIAS-CHECK.TXT', schema, sarif_schema)
        found = check('routechk', args.routechk, work, '経路 1/R"1%.TXT', schema, sarif_schema)
        expect(any(f[3] == 'R002' and '<1B>' in f[4] for f in found), 'the control byte shown as <1B>')
        found = check('aliaschk', args.aliaschk, work, 'UTF8.TXT', schema, sarif_schema)
        expect([f[3] for f in found] == ['S008', 'A006', 'A009'], 'the UTF-8 source: %s' % found)
        # A source without findings: an empty array, a log with no results.
        put('CLEAN.TXT', b'# A1 X 1\r\n1\r\n0\r\n')
        got = run(args.routechk, ['--format=json', 'CLEAN.TXT'], work)
        expect(got.returncode == 0 and json.loads(got.stdout) == [], 'a clean source: []')
        got = run(args.routechk, ['--format=sarif', 'CLEAN.TXT'], work)
        expect(got.returncode == 0 and json.loads(got.stdout)['runs'][0]['results'] == [],
               'a clean source: no results')
    if FAILURES:
        print('%d failures' % len(FAILURES), file=sys.stderr)
        return 1
    print('json and sarif reports: all checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
