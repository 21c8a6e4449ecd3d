#!/usr/bin/env python3
"""Checks for the window's end-to-end tests; standard library only.

  window_check.py screen SHOT.ppm SNAP.ppm [SCALE]
      SHOT is a screenshot of the whole window, SNAP the 640 x 480 picture the
      headless run wrote. Passes when the window shows SNAP at the largest
      whole-number scale that fits it (SCALE when given), centred, each picture
      pixel an exact square, and black around it.
  window_check.py tone RAW RATE
      RAW is signed 16-bit little-endian mono sound at RATE samples a second.
      Prints the tone's frequency and duration; passes for 800 Hz within 1%
      lasting 0.247 s within 10 ms.
  window_check.py sounding RAW
      Prints how many samples of RAW (as above) are not silent.
  window_check.py close WINDOW
      Asks the window to close, as a window manager's close button does.
  window_check.py destroy WINDOW
      Destroys the window from this other client.
  window_check.py kill-client WINDOW
      Ends the X connection of the client that made the window, as xkill does.
  window_check.py flood COUNT KEY [KEY...]
      Types KEY COUNT times into the focused window through XTest, then each
      KEY after the first once (X key names: "1", "minus", "Escape"), as fast
      as the X server takes them; ends once the server has them all.
"""
import ctypes
import struct
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    return width, height, pixels


def check_screen(shot_path, snap_path, wanted_scale=None):
    width, height, shot = read_ppm(shot_path)
    snap_width, snap_height, snap = read_ppm(snap_path)
    if (snap_width, snap_height) != (640, 480):
        raise SystemExit(f"{snap_path}: {snap_width}x{snap_height}, not 640x480")
    scale = max(1, min(width // 640, height // 480))
    left = (width - 640 * scale) // 2
    top = (height - 480 * scale) // 2
    print(f"window {width}x{height}: picture at scale {scale}, left {left}, top {top}")
    if wanted_scale is not None and scale != wanted_scale:
        print(f"the scale should be {wanted_scale}")
        return 1
    if left < 0 or top < 0:
        print("the window is smaller than the picture")
        return 1
    black = b"\0\0\0"
    wrong_rows = 0
    first_wrong = None
    for y in range(height):
        row = shot[y * width * 3:(y + 1) * width * 3]
        picture_y = y - top
        if 0 <= picture_y < 480 * scale:
            source = snap[(picture_y // scale) * 1920:(picture_y // scale + 1) * 1920]
            scaled = b"".join(source[i:i + 3] * scale for i in range(0, 1920, 3))
            expected = black * left + scaled + black * (width - left - 640 * scale)
        else:
            expected = black * width
        if row != expected:
            wrong_rows += 1
            if first_wrong is None:
                x = next(i for i in range(0, width * 3, 3) if row[i:i + 3] != expected[i:i + 3])
                first_wrong = (x // 3, y, row[x:x + 3].hex(), expected[x:x + 3].hex())
    if wrong_rows:
        x, y, got, want = first_wrong
        print(f"{wrong_rows} rows differ; first at ({x}, {y}): {got}, expected {want}")
        return 1
    return 0


def read_samples(raw_path):
    with open(raw_path, "rb") as f:
        data = f.read()
    return struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])


def check_tone(raw_path, rate):
    samples = read_samples(raw_path)
    sounding = [i for i, value in enumerate(samples) if value != 0]
    if not sounding:
        print(f"{raw_path}: silence only ({len(samples)} samples)")
        return 1
    first, last = sounding[0], sounding[-1]
    duration = (last - first + 1) / rate
    # Rising crossings of zero, each the start of one period.
    rising = [i for i in range(first + 1, last + 1) if samples[i - 1] < 0 <= samples[i]]
    if len(rising) < 2:
        print("no whole period in the tone")
        return 1
    frequency = (len(rising) - 1) * rate / (rising[-1] - rising[0])
    print(f"tone: {frequency:.2f} Hz for {duration:.4f} s "
          f"(samples {first} to {last} of {len(samples)} at {rate} Hz)")
    ok = abs(frequency - 800) <= 8 and abs(duration - 0.247) <= 0.010
    return 0 if ok else 1


def close_window(window):
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("cannot open the X display")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
        raise SystemExit("the close request could not be sent")
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    return 0


def x_request(window, request):
    """Opens the display, makes `request` ("destroy" or "kill-client") about
    `window`, and closes the display again."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XKillClient.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("cannot open the X display")
    if request == "destroy":
        x11.XDestroyWindow(display, window)
    else:
        x11.XKillClient(display, window)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    return 0


def flood(count, keys):
    """Sends keys[0] `count` times and then keys[1:] through XTest."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("cannot open the X display")
    codes = []
    for name in keys:
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
        if code == 0:
            raise SystemExit(f"no key for {name}")
        codes.append(code)
    for code in [codes[0]] * count + codes[1:]:
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    return 0


def main(args):
    if len(args) >= 3 and args[0] == "screen":
        return check_screen(args[1], args[2], int(args[3]) if len(args) > 3 else None)
    if len(args) == 3 and args[0] == "tone":
        return check_tone(args[1], int(args[2]))
    if len(args) == 2 and args[0] == "sounding":
        print(sum(1 for value in read_samples(args[1]) if value != 0))
        return 0
    if len(args) == 2 and args[0] == "close":
        return close_window(int(args[1], 0))
    if len(args) == 2 and args[0] in ("destroy", "kill-client"):
        return x_request(int(args[1], 0), args[0])
    if len(args) >= 3 and args[0] == "flood":
        return flood(int(args[1]), args[2:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
