#!/usr/bin/env python3
"""Writes the site's service worker from its template: the names of the files
it keeps, and the site's version, the first 16 hex digits of a SHA-256 over
each file's name and bytes, so that any change to the site is a new version
(and a new cache name).

Usage: write_service_worker.py TEMPLATE.js OUTPUT.js SITE_DIR FILE...
  (each FILE a name inside SITE_DIR, as the page asks for it)
"""

import hashlib
import json
import pathlib
import sys

VERSION_MARK = "@DAYWELL_SITE_VERSION@"
FILES_MARK = "@DAYWELL_SITE_FILES@"


def main() -> int:
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    template_path, output_path, site = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    names = sys.argv[4:]
    template = pathlib.Path(template_path).read_text()
    for mark in (VERSION_MARK, FILES_MARK):
        if template.count(mark) != 1:
            print(f"write_service_worker.py: {template_path} must hold {mark} once", file=sys.stderr)
            return 1
    digest = hashlib.sha256()
    for name in names:
        path = site / name
        if not path.is_file():
            print(f"write_service_worker.py: the site has no {name} ({path})", file=sys.stderr)
            return 1
        content = path.read_bytes()
        digest.update(f"{name}\0{len(content)}\0".encode())
        digest.update(content)
    text = template.replace(VERSION_MARK, digest.hexdigest()[:16]).replace(FILES_MARK, json.dumps(names))
    output_path.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
