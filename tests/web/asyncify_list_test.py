#!/usr/bin/env python3
"""The functions tools/asyncify_module.py has asyncify instrument, for a small
module built here (binaryen's wasm-as) in the shape of the program's waits: a
virtual readKey and beep in the table calling the waiting imports, callers
through the table, a caller of those, and functions that must be left alone
(an indirect call of another type, a caller of a function that never waits).

  asyncify_list_test.py SOURCE_DIR
"""

import pathlib
import subprocess
import sys
import tempfile

MODULE = """
(module
 (type $key (func (param i32) (result i32)))
 (type $sound (func (param i32)))
 (type $show (func (param i32 i32)))
 (import "env" "daywell_read_key" (func $read_key (result i32)))
 (import "env" "daywell_beep" (func $beep))
 (import "env" "daywell_present" (func $present (param i32)))
 (table 4 4 funcref)
 (elem (i32.const 0) $keyboard_read_key $speaker_beep $display_present $unused_sound)
 (func $keyboard_read_key (param i32) (result i32) (call $read_key))
 (func $speaker_beep (param i32) (call $beep))
 (func $display_present (param i32) (param i32) (call $present (local.get 1)))
 (func $unused_sound (param i32))
 (func $field_read_key (param i32) (result i32)
  (call_indirect (type $key) (local.get 0) (i32.const 0)))
 (func $screen_beep (param i32)
  (call_indirect (type $sound) (local.get 0) (i32.const 1)))
 (func $screen_present (param i32)
  (call_indirect (type $show) (local.get 0) (i32.const 5) (i32.const 2)))
 (func $edit_field (param i32) (result i32)
  (call $screen_present (local.get 0))
  (call $field_read_key (local.get 0)))
 (func $just_draws (param i32) (call $screen_present (local.get 0)))
 (func $run (export "run") (result i32)
  (call $just_draws (i32.const 0))
  (call $screen_beep (i32.const 0))
  (call $edit_field (i32.const 0)))
)
"""

WAITING = ["edit_field", "field_read_key", "keyboard_read_key", "run", "screen_beep", "speaker_beep"]


def main() -> int:
    source = pathlib.Path(sys.argv[1])
    sys.dont_write_bytecode = True  # nothing written into the source tree
    sys.path.insert(0, str(source / "tools"))
    import asyncify_module  # noqa: E402 (from the source tree given)

    with tempfile.TemporaryDirectory() as work:
        text_path = pathlib.Path(work) / "waits.wat"
        module_path = pathlib.Path(work) / "waits.wasm"
        text_path.write_text(MODULE)
        subprocess.run(["wasm-as", "-g", str(text_path), "-o", str(module_path)], check=True)
        text = subprocess.run(["wasm-dis", str(module_path)], check=True, capture_output=True,
                              text=True).stdout
        imports, functions, table = asyncify_module.read_module(text)
        found = asyncify_module.waiting_functions(imports, functions, table,
                                                  ["env.daywell_read_key", "env.daywell_beep"])
        if found != sorted(WAITING):
            print(f"asyncify_list_test: instrumented {found}, expected {sorted(WAITING)}", file=sys.stderr)
            return 1
        output = pathlib.Path(work) / "waiting.wasm"
        subprocess.run([sys.executable, str(source / "tools" / "asyncify_module.py"), "wasm-opt", "wasm-dis",
                        str(module_path), str(output), "env.daywell_read_key", "env.daywell_beep"], check=True)
        exports = subprocess.run(["wasm-dis", str(output)], check=True, capture_output=True, text=True).stdout
        if '(export "asyncify_start_unwind"' not in exports:
            print("asyncify_list_test: the module written cannot unwind", file=sys.stderr)
            return 1
        try:
            asyncify_module.waiting_functions(imports, functions, table, ["env.daywell_wait_forever"])
        except SystemExit as refusal:
            if "daywell_wait_forever" not in str(refusal):
                print(f"asyncify_list_test: the refusal does not name the import: {refusal}", file=sys.stderr)
                return 1
        else:
            print("asyncify_list_test: a waiting import the module lacks was let pass", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
