/* The picture both terminal floors draw (bench/terminal_floor.c on terminfo,
 * bench/terminal_curses_floor.c on curses): daywell's results screen on an
 * 80 x 30 terminal, and the cell where their echo mode shows a typed digit. */
#ifndef DAYWELL_BENCH_FLOOR_FRAME_H
#define DAYWELL_BENCH_FLOOR_FRAME_H

/* The results screen as daywell shows it on an 80 x 30 terminal. */
static const char* const kFrame[30] = {
    " ┌────────────────────────────────────────────────────────────────────────────┐",
    " │                                                                            │",
    " │                     Welcome to the Daywell!                                │",
    " │                                                                            │",
    " │                                                                            │",
    " │                              CONGRATULATIONS!                              │",
    " │                                                                            │",
    " │                          You have been sober for                           │",
    " │                                                                            │",
    " │                      7 years, 2 months, and 27 days!                       │",
    " │                                                                            │",
    " │                   That is a total of 2,645 days, or                        │",
    " │                                      63,480 hours, or                      │",
    " │                                      3,808,800 minutes, or                 │",
    " │                                      228,528,000 seconds!                  │",
    " │                                                                            │",
    " │                                 Great Job!                                 │",
    " │                                                                            │",
    " │                                                                            │",
    " │                                                                            │",
    " │          You are definitely keeping Sobriety as your daily Priority!       │",
    " │                                                                            │",
    " │                                                                            │",
    " │            Press [SPACE] for another date. Any other key to exit.          │",
    " │                                                                            │",
    " │                                                                            │",
    " │                                                                            │",
    " │                One day at a time.  © 2026 the Daywell team.                │",
    " │                                                                            │",
    " └────────────────────────────────────────────────────────────────────────────┘",
};

/* The cell where the echo mode shows a typed digit (0-based). */
enum { kFieldRow = 12, kFieldColumn = 39 };

#endif
