/* The curses floor of the terminal figures (bench/terminal.py): the least
 * curses program that does what a whole terminal run needs, written as a
 * curses program is. It opens the terminal with newterm (keys one at a time,
 * no echo, the keypad's keys decoded, the same 25 ms escape delay as
 * daywell), draws daywell's results frame once in green through one refresh,
 * reads the keys typed ahead with wget_wch until "q" or Esc, and gives the
 * terminal back with endwin.
 *
 *   terminal_curses_floor           draw once, then read keys until "q" or Esc
 *   terminal_curses_floor --echo    the same, and each digit typed shows in
 *                                   the frame's field (Backspace clears it),
 *                                   one refresh a key: the floor of the
 *                                   key-to-frame latency */
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include "floor_frame.h"

int main(int argc, char** argv) {
    int echoing = argc > 1 && strcmp(argv[1], "--echo") == 0;
    setlocale(LC_ALL, "");
    SCREEN* screen = newterm(NULL, stdout, stdin);
    if (screen == NULL) {
        fprintf(stderr, "terminal_curses_floor: curses cannot open this terminal\n");
        return 1;
    }
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    start_color();
    init_pair(1, COLOR_GREEN, COLOR_BLACK);

    attron(COLOR_PAIR(1));
    for (int row = 0; row < 30; ++row) {
        mvaddstr(row, 0, kFrame[row]);
    }
    refresh();

    for (;;) {
        wint_t key = 0;
        int kind = get_wch(&key);
        if (kind == ERR || (kind == OK && (key == L'q' || key == 0x1b))) {
            break;
        }
        if (!echoing) {
            continue;
        }
        if (kind == OK && key >= L'0' && key <= L'9') {
            mvaddch(kFieldRow, kFieldColumn, (chtype)key);
        } else if ((kind == KEY_CODE_YES && key == KEY_BACKSPACE) || key == 0x7f || key == 0x08) {
            mvaddch(kFieldRow, kFieldColumn, ' ');
        } else {
            continue;
        }
        refresh();
    }
    endwin();
    delscreen(screen);
    return 0;
}
