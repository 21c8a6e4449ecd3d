#!/usr/bin/env python3
"""Fails when an include in src/ breaks the layering.

Each folder of src/ is a layer and may include its own headers and those of
the layers below it, never those above; and no header comes back to itself
through the headers it includes. The core (calendar to the driver and the
answer) may in addition include only headers of the C++ standard library, so that it builds
for any target that has one, WebAssembly included.

Usage: check_layers.py SRC_DIR
"""

import pathlib
import re
import sys

# Each layer and the layers it may include, its own included, bottom to top.
# The driver and the --print answer stand side by side on the field editor;
# the services (clock, signals, PNG, module loading) sit below the front ends.
CORE = ["calendar", "devices", "surface", "screens", "entry", "program", "answer"]
BELOW_DRIVER = {"calendar", "devices", "surface", "screens", "entry"}
ALLOWED = {
    "calendar": {"calendar"},
    "devices": {"calendar", "devices"},
    "surface": {"calendar", "devices", "surface"},
    "screens": {"calendar", "devices", "surface", "screens"},
    "entry": BELOW_DRIVER,
    "program": BELOW_DRIVER | {"program"},
    "answer": BELOW_DRIVER | {"answer"},
    "services": set(CORE) | {"services"},
    "frontends": set(CORE) | {"services", "frontends"},
    "app": set(CORE) | {"services", "frontends", "app"},
    "testing": set(CORE) | {"testing"},
}

# The headers of the C++20 standard library, those of C's that it carries as
# <cname> included.
STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp
csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
execution filesystem format forward_list fstream functional future initializer_list iomanip ios
iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def include_loops(src: pathlib.Path, includes: dict) -> list:
    """The loops among the project's own includes, each as the files it runs
    through: a header that comes back to itself by way of others."""
    problems = []
    state = {}  # 1 while a file's includes are being followed, 2 once done

    def follow(name, path):
        state[name] = 1
        for header in includes.get(name, ()):
            if state.get(header) == 1:
                loop = path[path.index(header):] + [header]
                problems.append("src/" + loop[0] + ": includes itself by way of " +
                                " -> ".join(loop[1:]))
            elif header not in state and header in includes:
                follow(header, path + [header])
        state[name] = 2

    for name in sorted(includes):
        if name not in state:
            follow(name, [name])
    return problems


def check(src: pathlib.Path) -> list:
    problems = []
    includes = {}  # each file, as its include names it, and the project headers it includes
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".hpp", ".cpp", ".in"} or not path.is_file():
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in ALLOWED:
            problems.append(f"{path}: src/{layer} is not a layer this check knows")
            continue
        own = includes.setdefault(path.relative_to(src).as_posix(), [])
        for number, line in enumerate(path.read_text().splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            where = f"{path.relative_to(src.parent)}:{number}"
            if kind == '"':
                own.append(header)
                target = header.split("/")[0]
                if target not in ALLOWED[layer]:
                    problems.append(f"{where}: src/{layer} may not include \"{header}\"")
            elif layer in CORE and header not in STANDARD:
                problems.append(f"{where}: the core may include only the C++ standard "
                                f"library, not <{header}>")
    return problems + include_loops(src, includes)


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(pathlib.Path(sys.argv[1]))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
