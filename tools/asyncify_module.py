#!/usr/bin/env python3
"""Makes the browser's module able to wait for browser events: binaryen's
asyncify lets the waiting imports (the page's key and beep functions) unwind
the module's stack and wind it up again when the event has come, then the
module is optimised for size.

Asyncify has to instrument every function that may be on the stack when a
waiting import is called, and nothing else: each instrumented function grows.
Left to itself it counts every indirect call (the devices seam's virtual
calls: present, readDate, the destructors...) as a way to a wait, which
instruments most of the program. Here the functions are found from the
module's own code (wasm-dis's text of it): those that call a waiting import,
then, until nothing is added, those that call one of them directly, and those
that make an indirect call of the same function type as one of them that the
table holds (Keyboard::readKey, Speaker::beep and their callers). Only these
are instrumented (asyncify's onlylist); within them every indirect call is
still taken as one that may wait. A function type shared with a waiting
method only widens the list, which is safe.

Usage: asyncify_module.py WASM_OPT WASM_DIS MODULE.wasm OUTPUT.wasm IMPORT...
  (each IMPORT as asyncify names it, MODULE.NAME, e.g. env.daywell_read_key)
"""

import re
import subprocess
import sys

IMPORT = re.compile(r'^ \(import "([^"]+)" "([^"]+)" \(func \$([^\s()]+)(.*)$')
TYPE = re.compile(r"^ \(type \$(\S+) \(func(.*)\)\)$")
FUNC = re.compile(r"^ \(func \$([^\s()]+)(.*)$")
ELEM = re.compile(r"^ \(elem ")
CALL = re.compile(r"\((?:call|return_call) \$([^\s()]+)")
CALL_INDIRECT = re.compile(r"\((?:call_indirect|return_call_indirect)(?: \$\S+)? \(type \$([^\s()]+)\)")
PARAM = re.compile(r"\(param(?: \$\S+)?((?: [if]\d\d| v128| funcref| externref)+)\)")
RESULT = re.compile(r"\(result((?: [if]\d\d| v128| funcref| externref)+)\)")


def signature(text):
    """A function type as its parameter and result types, from a header."""
    params = " ".join(kind for group in PARAM.findall(text) for kind in group.split())
    results = " ".join(kind for group in RESULT.findall(text) for kind in group.split())
    return params + " -> " + results


def read_module(text):
    """The module's functions: their types, direct callees and indirect call
    types; the table's functions; the imports by asyncify's name."""
    imports = {}
    types = {}
    functions = {}
    table = set()
    current = None
    for line in text.splitlines():
        if line.startswith(" (") and not line.startswith("  "):
            current = None
            found = IMPORT.match(line)
            if found:
                imports[found.group(1) + "." + found.group(2)] = found.group(3)
                # An import the table holds is called like a function.
                functions[found.group(3)] = {"type": signature(found.group(4)), "calls": set(),
                                             "indirect": set(), "imported": True}
                continue
            found = TYPE.match(line)
            if found:
                types[found.group(1)] = signature(found.group(2))
                continue
            found = FUNC.match(line)
            if found:
                current = {"type": signature(found.group(2)), "calls": set(), "indirect": set()}
                functions[found.group(1)] = current
                continue
            if ELEM.match(line):
                table.update(re.findall(r"\$([^\s()]+)", line))
                continue
        if current is not None:
            current["calls"].update(CALL.findall(line))
            current["indirect"].update(types[name] for name in CALL_INDIRECT.findall(line))
    return imports, functions, table


def waiting_functions(imports, functions, table, waits):
    """Every function that may be on the stack while a waiting import waits."""
    missing = [name for name in waits if name not in imports]
    if missing:
        raise SystemExit(f"asyncify_module.py: the module imports no {', '.join(missing)}")
    waiting = {imports[name] for name in waits}
    while True:
        reached_types = {functions[name]["type"] for name in waiting if name in table}
        more = {name for name, function in functions.items()
                if name not in waiting
                and (function["calls"] & waiting or function["indirect"] & reached_types)}
        if not more:
            return sorted(name for name in waiting if not functions[name].get("imported"))
        waiting |= more


def main() -> int:
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    wasm_opt, wasm_dis, module, output = sys.argv[1:5]
    waits = sys.argv[5:]
    text = subprocess.run([wasm_dis, module], check=True, capture_output=True, text=True).stdout
    imports, functions, table = read_module(text)
    if not any(not function.get("imported") for function in functions.values()):
        print(f"asyncify_module.py: found no functions in {module}", file=sys.stderr)
        return 1
    waiting = waiting_functions(imports, functions, table, waits)
    # The names are binaryen's, as wasm-dis printed them: wasm-opt, reading the
    # same module, gives its functions the same ones.
    subprocess.run([wasm_opt, module, "--asyncify",
                    "--pass-arg=asyncify-imports@" + ",".join(waits),
                    "--pass-arg=asyncify-onlylist@" + ",".join(waiting),
                    "-Oz", "--strip-debug", "--strip-producers", "-o", output], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
