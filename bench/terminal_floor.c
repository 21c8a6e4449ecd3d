/* The floor of the terminal figures (bench/terminal.py): a C program on
 * terminfo that does the least a whole terminal run needs. It takes the
 * terminal (keys one at a time, no echo, the alternate screen, no cursor),
 * draws daywell's results frame once, all 30 rows of it in one write, reads
 * the keys typed ahead until "q" or Esc, and gives the terminal back.
 *
 *   terminal_floor           draw once, then read keys until "q" or Esc
 *   terminal_floor --echo    the same, and each digit typed shows in the
 *                            frame's field (Backspace clears it), in one write
 *                            a key: the floor of the key-to-frame latency */
#include <curses.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include "floor_frame.h"

static char output[16384];
static size_t used;

static void add(const char* text) {
    if (text == NULL || text == (const char*)-1) {
        return;
    }
    size_t length = strlen(text);
    if (used + length <= sizeof output) {
        memcpy(output + used, text, length);
        used += length;
    }
}

static int flush(void) {
    size_t done = 0;
    while (done < used) {
        ssize_t written = write(STDOUT_FILENO, output + done, used - done);
        if (written <= 0) {
            return -1;
        }
        done += (size_t)written;
    }
    used = 0;
    return 0;
}

static void move_to(int row, int column) {
    add(tiparm(tigetstr("cup"), row, column));
}

int main(int argc, char** argv) {
    int echo = argc > 1 && strcmp(argv[1], "--echo") == 0;
    int error = 0;
    if (setupterm(NULL, STDOUT_FILENO, &error) != OK) {
        fprintf(stderr, "terminal_floor: no terminfo entry for this terminal\n");
        return 1;
    }
    struct termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        perror("terminal_floor: standard input is no terminal");
        return 1;
    }
    struct termios raw = saved;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~(tcflag_t)(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    /* TCSANOW: the keys typed ahead stay. */
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    add(tigetstr("smcup"));
    add(tigetstr("civis"));
    add(tigetstr("clear"));
    add(tiparm(tigetstr("setaf"), 2));
    for (int row = 0; row < 30; ++row) {
        move_to(row, 0);
        add(kFrame[row]);
    }
    flush();

    int done = 0;
    while (!done) {
        char keys[64];
        ssize_t count = read(STDIN_FILENO, keys, sizeof keys);
        if (count <= 0) {
            break;
        }
        for (ssize_t i = 0; i < count && !done; ++i) {
            char key = keys[i];
            if (key == 'q' || key == 0x1b) {
                done = 1;
            } else if (echo && ((key >= '0' && key <= '9') || key == 0x7f || key == 0x08)) {
                char cell[2] = {key == 0x7f || key == 0x08 ? ' ' : key, '\0'};
                move_to(kFieldRow, kFieldColumn);
                add(cell);
            }
        }
        flush();
    }

    add(tigetstr("sgr0"));
    add(tigetstr("cnorm"));
    add(tigetstr("rmcup"));
    flush();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 0;
}
