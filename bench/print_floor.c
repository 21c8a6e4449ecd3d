/* The floor of `daywell --print` (bench/run): the least a program can do to
 * answer on standard output, a dynamically linked C program that prints one
 * line through the C library and ends. */
#include <stdio.h>

int main(void) {
    return puts("35 years, 9 months, and 7 days!") < 0 ? 1 : 0;
}
