#!/usr/bin/env python3
"""Writes the site's page: index.html with its script inside it, in the place
of its `<script src="daywell.js"></script>`. The script is the WebAssembly
module's bytes, compressed (raw deflate, as the browser's
DecompressionStream("deflate-raw") inflates them) and in base64, as
`daywellWasm`, followed by the page's runtime (daywell.js, without its lines of
comment), which starts it.

A page opened from disk (file://) may not fetch a .wasm, but it may carry a
script; a script inside the page is no second file to wait for before the
first frame. Base64 of the raw module gzips to a third more than the module
itself gzipped; base64 of the compressed module costs about as much as the
module gzipped.

Usage: embed_wasm.py MODULE.wasm RUNTIME.js PAGE.html OUTPUT.html
"""

import base64
import pathlib
import re
import sys
import zlib

SCRIPT_MARK = '<script src="daywell.js"></script>'


def fail(message):
    print(f"embed_wasm.py: {message}", file=sys.stderr)
    return 1


def main() -> int:
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    module_path, runtime_path, page_path, output_path = sys.argv[1:]
    module = pathlib.Path(module_path).read_bytes()
    if module[:4] != b"\0asm":
        return fail(f"{module_path} is not a WebAssembly module")
    page = pathlib.Path(page_path).read_text()
    if page.count(SCRIPT_MARK) != 1:
        return fail(f"{page_path} must hold {SCRIPT_MARK} once")
    # The lines that are only a comment: the page need not carry them.
    runtime = "".join(line for line in pathlib.Path(runtime_path).read_text().splitlines(keepends=True)
                      if not line.lstrip().startswith("//"))
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)  # -15: no zlib header, as deflate-raw
    text = base64.b64encode(packer.compress(module) + packer.flush()).decode("ascii")
    script = (
        "// Daywell in the browser: the WebAssembly module, deflated, in base64 (generated\n"
        "// at build time from the core and src/frontends/web), then the page's runtime,\n"
        "// src/frontends/web/daywell.js.\n"
        f'var daywellWasm = "{text}";\n' + runtime)
    if re.search(r"</script|<!--", script, re.IGNORECASE):
        return fail(f"{runtime_path} holds text that would end the page's script early")
    pathlib.Path(output_path).write_text(page.replace(SCRIPT_MARK, "<script>\n" + script + "</script>"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
