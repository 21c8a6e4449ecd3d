#!/usr/bin/env python3
"""Writes the page's one script: the WebAssembly module's bytes, compressed
(raw deflate, as the browser's DecompressionStream("deflate-raw") inflates
them) and in base64, as `daywellWasm`, followed by the page's runtime, which
starts it. A page opened from disk (file://) may not fetch a .wasm, but it may
load a script; one script rather than two is one file less to wait for before
the first frame. Base64 of the raw module gzips to a third more than the
module itself gzipped; base64 of the compressed module costs about as much as
the module gzipped.

Usage: embed_wasm.py MODULE.wasm RUNTIME.js OUTPUT.js
"""

import base64
import zlib
import pathlib
import sys


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    module = pathlib.Path(sys.argv[1]).read_bytes()
    if module[:4] != b"\0asm":
        print(f"embed_wasm.py: {sys.argv[1]} is not a WebAssembly module", file=sys.stderr)
        return 1
    runtime = pathlib.Path(sys.argv[2]).read_text()
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)  # -15: no zlib header, as deflate-raw
    text = base64.b64encode(packer.compress(module) + packer.flush()).decode("ascii")
    pathlib.Path(sys.argv[3]).write_text(
        "// Daywell in the browser: the WebAssembly module, deflated (generated at build\n"
        "// time from the core and src/frontends/web), then the page's runtime, src/frontends/web/daywell.js.\n"
        f'var daywellWasm = "{text}";\n'
        + runtime)
    return 0


if __name__ == "__main__":
    sys.exit(main())
