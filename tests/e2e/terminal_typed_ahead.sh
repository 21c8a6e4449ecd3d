#!/usr/bin/env bash
# Keys typed ahead: the terminal front end may leave out the pictures that keys
# already waiting make old, but what the terminal shows is complete at a beep
# and at the end. Daywell runs on a pseudo-terminal with a rejected date and
# then a whole run typed ahead ("y02-30-1991y03-20-1991q"); what it wrote up to
# the beep's bell, and up to its leaving the alternate screen, is each played
# into a tmux pane of 80 x 30, and the pane must show the screen of that moment.
source "$(dirname "$0")/terminal_harness.bash"

python3 - "$DAYWELL" "$work/output.raw" "$libfaketime" "$fixed_time" "${unprivileged[@]}" <<'PY'
import fcntl, os, select, struct, sys, termios
daywell, out_path, faketime, fixed = sys.argv[1:5]
prefix = sys.argv[5:]
master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 80, 0, 0))
os.write(master, b"y02-30-1991y03-20-1991q")
pid = os.fork()
if pid == 0:
    os.close(master)
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    env = dict(os.environ, TERM="xterm-256color", LD_PRELOAD=faketime, FAKETIME="@" + fixed,
               FAKETIME_DONT_FAKE_MONOTONIC="1")
    argv = prefix + [daywell, "--terminal"]
    os.execvpe(argv[0], argv, env)
os.close(slave)
output = b""
while select.select([master], [], [], 20)[0]:
    try:
        chunk = os.read(master, 65536)
    except OSError:
        break
    if not chunk:
        break
    output += chunk
_, status = os.waitpid(pid, 0)
open(out_path, "wb").write(output)
sys.exit(os.waitstatus_to_exitcode(status))
PY

# play UNTIL NAME: what daywell wrote before the first UNTIL, shown in a pane.
play() {
    python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
end = data.find(sys.argv[2].encode().decode("unicode_escape").encode("latin-1"))
sys.stdout.buffer.write(data if end < 0 else data[:end])
' "$work/output.raw" "$1" >"$work/$2"
    runs=$((runs + 1))
    tmux_=(tmux -u -L "daywell-$test_name-$$-$runs" -f /dev/null)
    "${tmux_[@]}" new-session -d -s main -x 80 -y 30 "stty raw -echo; cat $(printf %q "$work/$2"); touch $(printf %q "$work/$2.shown"); exec sleep 3600"
    local tries=0
    until [[ -e $work/$2.shown ]] || ((tries >= 100)); do
        sleep 0.05
        tries=$((tries + 1))
    done
    sleep 0.2
}

# At the beep: the rejected date whole in its field, under its prompt.
play '\x07' beep
expect_row 19 28 "Sobriety Date [mm-dd-yyyy]"
expect_row 21 35 $'\u250202-30-1991\u2502'
expect_row 3 24 "Welcome to the Daywell!"
stop_tmux

# At the end: the results of 03-20-1991 on 06-15-1998.
play '\x1b[?1049l' end
expect_row 6 33 "CONGRATULATIONS!"
expect_row 12 22 "That is a total of 2,645 days, or"
expect_row 24 15 "Press [SPACE] for another date. Any other key to exit."
expect_row 28 19 $'One day at a time.  \u00A9 2026 the Daywell team.'
finish
