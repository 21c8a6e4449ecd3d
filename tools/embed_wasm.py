#!/usr/bin/env python3
"""Writes a WebAssembly module as a script that the page loads before its
runtime: the module's bytes in base64, as `daywellWasm`. A page opened from
disk (file://) may not fetch a .wasm, but it may load a script.

Usage: embed_wasm.py MODULE.wasm OUTPUT.js
"""

import base64
import pathlib
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    module = pathlib.Path(sys.argv[1]).read_bytes()
    if module[:4] != b"\0asm":
        print(f"embed_wasm.py: {sys.argv[1]} is not a WebAssembly module", file=sys.stderr)
        return 1
    text = base64.b64encode(module).decode("ascii")
    pathlib.Path(sys.argv[2]).write_text(
        "// The Daywell WebAssembly module (generated at build time).\n"
        f'var daywellWasm = "{text}";\n')
    return 0


if __name__ == "__main__":
    sys.exit(main())
