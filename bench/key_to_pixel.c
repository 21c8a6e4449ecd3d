/* Key-to-pixel latency of X windows (bench/window.py): the time from a key
 * sent through the XTest extension to the X Damage event that says the
 * window's pixels changed, for one or more windows in turn.
 *
 *   key_to_pixel SAMPLES KEYS TITLE[=PRELUDE] [TITLE[=PRELUDE] ...]
 *
 * KEYS and PRELUDE are key names (X keysyms, "1", "BackSpace", "y"), comma
 * separated. Each window (found by its title, waited for up to 30 seconds)
 * is moved beside the others and first given the keys of its PRELUDE. Then, SAMPLES times, each
 * window in turn is given the input focus, left until it has drawn nothing for a while, and sent
 * the next of KEYS (pressed and released); the time from the press to the window's next damage is
 * printed, in microseconds, one line a round with one figure a window. The keys are taken in a
 * cycle, so that every one changes the picture ("1", then "BackSpace" to take it away). */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kMaxWindows = 4, kMaxKeys = 32 };

static Display* display;
static int damage_event_base;

static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static int parse_keys(char* list, KeyCode* codes) {
    int count = 0;
    for (char* name = strtok(list, ","); name != NULL && count < kMaxKeys;
         name = strtok(NULL, ",")) {
        KeySym symbol = XStringToKeysym(name);
        KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0) {
            fprintf(stderr, "key_to_pixel: no key %s\n", name);
            exit(2);
        }
        codes[count++] = code;
    }
    return count;
}

static Window find_window(Window under, const char* title) {
    Window root_back, parent, *children = NULL;
    unsigned int count = 0;
    Window found = None;
    if (!XQueryTree(display, under, &root_back, &parent, &children, &count)) {
        return None;
    }
    for (unsigned int i = 0; i < count && found == None; ++i) {
        char* name = NULL;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name != NULL) {
            if (strcmp(name, title) == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
        if (found == None) {
            found = find_window(children[i], title);
        }
    }
    if (children != NULL) {
        XFree(children);
    }
    return found;
}

/* Waits for the next damage event of `damage`, at most `timeout_ms`; gives its
 * time, or a negative number when none came. */
static double next_damage(Damage damage, int timeout_ms) {
    double deadline = now_us() + timeout_ms * 1000.0;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damage_event_base + XDamageNotify &&
                ((XDamageNotifyEvent*)&event)->damage == damage) {
                double at = now_us();
                XDamageSubtract(display, damage, None, None);
                return at;
            }
        }
        double left = deadline - now_us();
        if (left <= 0) {
            return -1;
        }
        struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, (int)(left / 1000) + 1);
    }
}

/* Until the window has drawn nothing for `quiet_ms`. */
static void settle(Damage damage, int quiet_ms) {
    XDamageSubtract(display, damage, None, None);
    XSync(display, False);
    while (next_damage(damage, quiet_ms) >= 0) {
    }
}

static void press(KeyCode code) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: key_to_pixel SAMPLES KEYS TITLE[=PRELUDE] ...\n");
        return 2;
    }
    display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "key_to_pixel: cannot open the X display\n");
        return 1;
    }
    int error_base, major, minor;
    if (!XDamageQueryExtension(display, &damage_event_base, &error_base) ||
        !XTestQueryExtension(display, &error_base, &error_base, &major, &minor)) {
        fprintf(stderr, "key_to_pixel: the X server lacks the Damage or the XTest extension\n");
        return 1;
    }
    int samples = atoi(argv[1]);
    KeyCode keys[kMaxKeys];
    int key_count = parse_keys(argv[2], keys);
    int windows = argc - 3 > kMaxWindows ? kMaxWindows : argc - 3;
    Window window[kMaxWindows];
    Damage damage[kMaxWindows];
    for (int w = 0; w < windows; ++w) {
        char* title = argv[3 + w];
        char* prelude = strchr(title, '=');
        if (prelude != NULL) {
            *prelude++ = '\0';
        }
        window[w] = None;
        for (int tries = 0; tries < 600 && window[w] == None; ++tries) {
            window[w] = find_window(DefaultRootWindow(display), title);
            if (window[w] == None) {
                nanosleep(&(struct timespec){0, 50 * 1000 * 1000}, NULL);
            }
        }
        if (window[w] == None) {
            fprintf(stderr, "key_to_pixel: no window titled %s appeared\n", title);
            return 1;
        }
        /* Side by side, so that no window hides another's pixels (the X
         * server does not draw what is hidden, and reports no damage). */
        XMoveWindow(display, window[w], w * 1280, 0);
        damage[w] = XDamageCreate(display, window[w], XDamageReportNonEmpty);
        XSetInputFocus(display, window[w], RevertToParent, CurrentTime);
        settle(damage[w], 200);
        if (prelude != NULL && *prelude != '\0') {
            KeyCode first[kMaxKeys];
            int count = parse_keys(prelude, first);
            for (int k = 0; k < count; ++k) {
                press(first[k]);
                settle(damage[w], 100);
            }
        }
    }
    for (int sample = 0; sample < samples; ++sample) {
        for (int w = 0; w < windows; ++w) {
            XSetInputFocus(display, window[w], RevertToParent, CurrentTime);
            settle(damage[w], 15);
            double sent = now_us();
            press(keys[sample % key_count]);
            double drawn = next_damage(damage[w], 2000);
            if (drawn < 0) {
                fprintf(stderr, "key_to_pixel: window %d drew nothing within 2 s of a key\n",
                        w + 1);
                return 1;
            }
            printf(w == 0 ? "%.1f" : " %.1f", drawn - sent);
        }
        printf("\n");
    }
    XCloseDisplay(display);
    return 0;
}
