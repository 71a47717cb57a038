#!/usr/bin/env python3
"""Writes the page's service worker: SITE/service-worker.js from web/service-worker.in.js,
with the list of every file SITE holds (the worker itself aside) and a version, a hash of
their names and bytes, so that each build whose files differ is a new worker with a cache
of its own. Run by the build after every other file of SITE is in place:
    gen_precache.py TEMPLATE SITE
The worker is written only when its text changes."""

import hashlib
import json
import os
import sys


def main():
    template, site = sys.argv[1], sys.argv[2]
    out = os.path.join(site, 'service-worker.js')
    files = sorted(name for name in os.listdir(site)
                   if name != 'service-worker.js' and os.path.isfile(os.path.join(site, name)))
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        digest.update(name.encode() + b'\0' + str(len(data)).encode() + b'\0' + data)
    with open(template, encoding='utf-8') as f:
        text = f.read()
    for mark in ('@VERSION@', '@FILES@'):
        if text.count(mark) != 1:
            sys.exit(f'gen_precache.py: {template} must hold {mark} once')
    text = text.replace('@VERSION@', digest.hexdigest()[:16])
    text = text.replace('@FILES@', json.dumps(files, indent=2))
    try:
        with open(out, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(out, 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)


if __name__ == '__main__':
    main()
