#!/usr/bin/env python3
"""Runs daywell --line with keys given one at a time, as a person types them.

Usage: line_run.py --keys KEYS --out DIR [--tty-out] -- COMMAND...

KEYS is in daywell-snap's notation ({space}, {enter}, {esc}, {bs}, {tab},
{f1}, {{ and }}), each typed as the bytes a terminal sends for it: {bs} as DEL,
{enter} as a carriage return, {f1} as ESC O P. Standard input is a pipe; each
key is written only once the program waits for a key again: the key it was
given read (the pipe empty) and the program blocked in a poll without a
timeout, the one wait of the line front end that has none (the beep's pause
and the moment after an ESC have one). So the waits are counted as daywell-snap
counts its screens. With --tty-out standard output is a pseudo-terminal (the
bell is rung only on a terminal); else a file.

Writes DIR/stdout (the bytes written, a pseudo-terminal's CR LF read as LF),
DIR/stderr and DIR/exit.txt: "screens N", "ended user-left" (the program
ended by itself) or "ended keys-ran-out" (it still waited when the keys ran
out; standard input is then closed), and "status S".
"""

import argparse
import fcntl
import os
import pty
import struct
import subprocess
import sys
import termios
import time

NAMED = {"{space}": b" ", "{enter}": b"\r", "{esc}": b"\x1b", "{bs}": b"\x7f", "{tab}": b"\t",
         "{f1}": b"\x1bOP", "{{": b"{", "}}": b"}"}
POLL, PPOLL = 7, 271  # x86-64 system call numbers


def parse_keys(keys):
    codes = []
    at = 0
    while at < len(keys):
        for name, code in NAMED.items():
            if keys.startswith(name, at):
                codes.append(code)
                at += len(name)
                break
        else:
            codes.append(keys[at].encode())
            at += 1
    return codes


def waits_for_key(pid):
    """True while the process is blocked in a poll without a timeout."""
    try:
        with open(f"/proc/{pid}/syscall") as file:
            fields = file.read().split()
    except PermissionError:
        sys.exit(f"line_run: cannot read /proc/{pid}/syscall, so cannot tell when it waits")
    except OSError:
        return False  # it has ended
    if len(fields) < 4 or not fields[0].isdigit():
        return False  # running
    number, timeout = int(fields[0]), int(fields[3], 16)
    return (number == POLL and timeout & 0xFFFFFFFF == 0xFFFFFFFF) or (number == PPOLL and timeout == 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--keys", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--tty-out", action="store_true")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    master = None
    if args.tty_out:
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 80, 0, 0))
        stdout = slave
    else:
        stdout = open(os.path.join(args.out, "stdout"), "wb")
    stderr = open(os.path.join(args.out, "stderr"), "wb")
    process = subprocess.Popen(args.command, stdin=subprocess.PIPE, stdout=stdout, stderr=stderr)
    if master is not None:
        os.close(slave)
        os.set_blocking(master, False)
    shown = bytearray()

    def drain():
        if master is None:
            return
        try:
            while chunk := os.read(master, 4096):
                shown.extend(chunk)
        except (BlockingIOError, OSError):
            pass

    def unread():
        count = bytearray(4)
        fcntl.ioctl(process.stdin.fileno(), termios.FIONREAD, count)
        return struct.unpack("i", count)[0]

    def settle():
        """'exited' or 'waiting', once the program is at either."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            drain()
            if process.poll() is not None:
                return "exited"
            if unread() == 0 and waits_for_key(process.pid):
                return "waiting"
            time.sleep(0.002)
        process.kill()
        sys.exit("line_run: the program neither waited for a key nor ended within 30 s")

    screens = 0
    state = settle()
    for key in parse_keys(args.keys):
        if state == "exited":
            break
        screens += 1
        process.stdin.write(key)
        process.stdin.flush()
        state = settle()
    ended = "user-left"
    if state == "waiting":
        screens += 1
        ended = "keys-ran-out"
    process.stdin.close()
    deadline = time.monotonic() + 30
    while process.poll() is None and time.monotonic() < deadline:
        drain()
        time.sleep(0.005)
    if process.poll() is None:
        process.kill()
        sys.exit("line_run: the program did not end after its input did")
    time.sleep(0.05)
    drain()
    if master is not None:
        with open(os.path.join(args.out, "stdout"), "wb") as file:
            file.write(bytes(shown).replace(b"\r\n", b"\n"))
    with open(os.path.join(args.out, "exit.txt"), "w") as file:
        file.write(f"screens {screens}\nended {ended}\nstatus {process.returncode}\n")


if __name__ == "__main__":
    main()
