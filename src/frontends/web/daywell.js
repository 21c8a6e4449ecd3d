// The browser's half of the web front end: what the Daywell module (built
// from the core and web_front_end.cpp, and put before this script, deflated
// and in base64, as `daywellWasm`, in the script inside the site's index.html)
// asks of the page. It draws the
// module's 640 x 480 picture on the canvas (which index.html sizes and places)
// and adds the lines the module reads from it to the page's log, gives it the
// keystrokes as the terminal and the window give them, sounds the beep with
// WebAudio and tells it the browser's local date. Nothing is fetched: the
// module comes with the page. Nothing is stored unless the user asks: the
// controls beside the picture remember the sobriety date of the results shown
// in the browser's localStorage, and forget it; each run then starts at the
// results for it.
(function () {
  "use strict";

  const WIDTH = 640;
  const HEIGHT = 480;

  // The codes of src/devices/keys.hpp.
  const BACKSPACE = 8;
  const TAB = 9;
  const ENTER = 13;
  const ESCAPE = 27;
  const WITHOUT_CHARACTER = 0;

  // The beep of src/devices/devices.hpp.
  const BEEP_HZ = 800;
  const BEEP_TONE_S = 0.247;
  const BEEP_PAUSE_MS = 440;

  const canvas = document.getElementById("screen");
  const typing = document.getElementById("typing");
  const endedNote = document.getElementById("ended");
  const again = document.getElementById("again");
  const spoken = document.getElementById("spoken");
  const context2d = canvas.getContext("2d", { alpha: false });

  // What the page is doing, for whoever looks (the browser tests do).
  const status = {
    keyWaits: 0,         // the module's calls for a key
    keyWaitAt: null,     // performance.now() at the last of them
    waiting: false,      // it waits for a key now, none being queued
    beeps: 0,
    keysGiven: [],       // the last codes handed to the module, oldest first
    running: false,
    ended: false,
    firstFrame: null,    // performance.now() once the first picture was shown
  };
  window.daywellPage = status;

  // ---- The module and its waits. The key and beep functions return later:
  // asyncify unwinds the module's stack into `unwind` while the page waits,
  // and the module is entered again to wind it back up with the answer.
  let module = null;
  let unwind = 0;
  let unwindEnd = 0;
  let rewinding = false;
  let unwinding = false;
  let resumeWith = 0;

  function waitFor(start) {
    if (rewinding) {
      module.asyncify_stop_rewind();
      rewinding = false;
      return resumeWith;
    }
    const now = start();
    if (!(now instanceof Promise)) {
      return now;
    }
    const header = new Int32Array(module.memory.buffer, unwind, 2);
    header[0] = unwind + 8;
    header[1] = unwindEnd;
    module.asyncify_start_unwind(unwind);
    unwinding = true;
    now.then(function (value) {
      resumeWith = value;
      module.asyncify_start_rewind(unwind);
      rewinding = true;
      enter();
    });
    return 0;
  }

  function enter() {
    const reason = module.runProgram(startDate);
    if (unwinding) {
      module.asyncify_stop_unwind();
      unwinding = false;
      return;
    }
    finished(reason);
  }

  // ---- Display: the module gives the picture as the canvas's own bytes.
  function present(rgba) {
    const pixels = new Uint8ClampedArray(module.memory.buffer, rgba, WIDTH * HEIGHT * 4);
    context2d.putImageData(new ImageData(pixels, WIDTH, HEIGHT), 0, 0);
    if (status.firstFrame === null) {
      requestAnimationFrame(function () {
        status.firstFrame = performance.now();
      });
    }
  }

  // ---- What a screen reader is given: the lines --line would write, which
  // the module reads from its screen (frontends/line_text.hpp), added to the
  // log one line at a time, and what is asked now as the typing field's name.
  // The log keeps what a reader may still go back to: the lines of the
  // screen shown, as they came when it was cleared for it, and the last
  // SPOKEN_AFTER lines since (keys typed, what they brought); a screen
  // cleared for a new one clears the log. Lines taken out are not spoken.
  const TYPING_NAME = typing.getAttribute("aria-label");
  const SPOKEN_AFTER = 16;
  let screenLines = 0;  // the log's first lines, those of the screen shown
  const utf8 = new TextDecoder("utf-8");

  function textAt(at, length) {
    return utf8.decode(new Uint8Array(module.memory.buffer, at, length));
  }

  function speak(lines, linesLength, newScreen, question, questionLength, dateAsked) {
    const added = document.createDocumentFragment();
    if (linesLength > 0) {
      textAt(lines, linesLength).split("\n").slice(0, -1).forEach(function (line) {
        const entry = document.createElement("div");
        entry.textContent = line;
        added.appendChild(entry);
      });
    }
    if (newScreen) {
      screenLines = added.childNodes.length;
      spoken.replaceChildren(added);
    } else if (linesLength > 0) {
      spoken.appendChild(added);
      while (spoken.childElementCount > screenLines + SPOKEN_AFTER) {
        spoken.children[screenLines].remove();
      }
    }
    const name = questionLength > 0 ? textAt(question, questionLength) : TYPING_NAME;
    if (typing.getAttribute("aria-label") !== name) {
      typing.setAttribute("aria-label", name);
    }
    askFor(dateAsked ? DATE_KEYBOARD : "text");
  }

  // The on-screen keyboard a phone shows for the typing field: letters for
  // the one-character answer and the results screen's key; for a date, the
  // telephone pad. Every digits keyboard has the digits, but a date needs its
  // separator too ('-', or '/', which the fields also take): the number pads
  // ("numeric", "decimal") may have neither, and an iPhone's has no key that
  // leads to other signs, so a date could not be finished there; the
  // telephone pad, made for numbers written with signs between their digits,
  // has them beside the digits or one key away. Changing it while the field
  // has the focus changes the keyboard shown.
  const DATE_KEYBOARD = "tel";

  function askFor(keyboard) {
    if (typing.inputMode !== keyboard) {
      typing.inputMode = keyboard;
    }
  }

  // ---- Keyboard: the keystrokes in order, kept until the module asks.
  const queued = [];
  let wake = null;

  function give(code) {
    if (!status.running) {
      return;
    }
    status.keysGiven.push(code);
    if (status.keysGiven.length > 64) {
      status.keysGiven.shift();
    }
    if (wake) {
      const answer = wake;
      wake = null;
      status.waiting = false;
      answer(code);
    } else {
      queued.push(code);
    }
  }

  function readKey() {
    return waitFor(function () {
      status.keyWaits++;
      status.keyWaitAt = performance.now();
      if (queued.length > 0) {
        return queued.shift();
      }
      status.waiting = true;
      return new Promise(function (answer) {
        wake = answer;
      });
    });
  }

  // The code of one typed character: printable ASCII as itself; any other
  // character (outside ASCII, or several from an input method) is a keystroke
  // without a character, as in the terminal and the window.
  function characterCode(text) {
    const characters = Array.from(text);
    if (characters.length !== 1) {
      return WITHOUT_CHARACTER;
    }
    const code = characters[0].codePointAt(0);
    return code >= 32 && code <= 126 ? code : WITHOUT_CHARACTER;
  }

  // Keys that are no keystroke of their own: modifiers, locks, the start of a
  // composed character, what an input method or on-screen keyboard is about
  // to type (its text comes as input events).
  const NO_KEYSTROKE = new Set([
    "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper", "Fn", "FnLock",
    "CapsLock", "NumLock", "ScrollLock", "Symbol", "SymbolLock", "Dead", "Compose",
    "Process", "Unidentified", "",
  ]);

  // What one key press gives: a code, or null for none.
  function keyCodeOf(event) {
    if (event.isComposing || event.keyCode === 229 || NO_KEYSTROKE.has(event.key)) {
      return null;
    }
    switch (event.key) {
      case "Enter":
        return ENTER;
      case "Backspace":
        return BACKSPACE;
      case "Tab":
        return TAB;
      case "Escape":
        return ESCAPE;
      default:
        break;
    }
    const single = Array.from(event.key).length === 1;
    // Ctrl with a letter types the control character, as on a PC keyboard;
    // Ctrl with Alt is AltGr on some systems and types the key's character.
    if (event.ctrlKey && !event.altKey) {
      if (single && /^[a-zA-Z]$/.test(event.key)) {
        return event.key.toLowerCase().charCodeAt(0) - 96;
      }
      return WITHOUT_CHARACTER;
    }
    return single ? characterCode(event.key) : WITHOUT_CHARACTER;
  }

  function switchesFullScreen(event) {
    return event.key === "F11" || (event.key === "Enter" && event.altKey);
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  window.addEventListener("keydown", function (event) {
    startAudio();
    if (switchesFullScreen(event)) {
      event.preventDefault();
      if (!event.repeat) {
        toggleFullScreen();
      }
      return;
    }
    // A control beside the picture that has the focus has the keys: Tab,
    // Enter and Space work as on any button, Escape gives them back.
    if (controls.contains(event.target)) {
      if (event.key === "Escape") {
        event.preventDefault();
        keysToPicture(true);
      }
      return;
    }
    if (!status.running) {
      return;
    }
    const code = keyCodeOf(event);
    if (code === null) {
      return;
    }
    // A key with a character of its own types nothing else (no text in the
    // hidden input, no browser shortcut); others (F5, F12) keep their use.
    if (code !== WITHOUT_CHARACTER || event.ctrlKey) {
      event.preventDefault();
    }
    give(code);
  });

  // ---- Phones: a tap (elsewhere than on a control beside the picture,
  // which acts alone) focuses the hidden input, and what the on-screen
  // keyboard types there is taken as keystrokes; the input itself keeps
  // nothing. A character being composed counts once it is done.
  // The focus moves once the tap is over (a browser gives the focus to what
  // was tapped when the touch ends), and only a tap may open the keyboard.
  function tapped(event) {
    startAudio();
    if (status.running && event.target !== again && !controls.contains(event.target)) {
      typing.focus({ preventScroll: true });
    }
  }
  document.addEventListener("pointerdown", startAudio);
  document.addEventListener("click", tapped);

  typing.addEventListener("beforeinput", function (event) {
    if (event.isComposing || event.inputType === "insertCompositionText") {
      return;
    }
    let codes = null;
    if (event.inputType === "insertText" && event.data) {
      codes = Array.from(event.data).map(characterCode);
    } else if (event.inputType === "deleteContentBackward") {
      codes = [BACKSPACE];
    } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
      codes = [ENTER];
    }
    if (codes !== null) {
      event.preventDefault();
      codes.forEach(give);
    }
  });
  typing.addEventListener("compositionend", function (event) {
    Array.from(event.data || "").map(characterCode).forEach(give);
    typing.value = "";
  });
  typing.addEventListener("input", function (event) {
    if (!event.isComposing) {
      typing.value = "";
    }
  });

  // ---- Speaker. Browsers let a page sound only after a key or a tap, so the
  // audio starts at the first of them. Audio that is refused or fails is no
  // error: the page goes on without it, and a beep is its pause alone, as
  // where there is no sound device.
  let audio = null;
  let audioRefused = false;

  function startAudio() {
    const Audio = window.AudioContext || window.webkitAudioContext;
    try {
      if (!audio && !audioRefused && Audio) {
        audio = new Audio();
      }
      if (audio && audio.state === "suspended") {
        audio.resume().catch(function () {});
      }
    } catch (error) {
      audio = null;
      audioRefused = true;
    }
  }

  function sound() {
    try {
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = "square";
      tone.frequency.value = BEEP_HZ;
      volume.gain.value = 0.1;
      tone.connect(volume).connect(audio.destination);
      const now = audio.currentTime;
      tone.start(now);
      tone.stop(now + BEEP_TONE_S);
    } catch (error) {
      // No tone this time; the pause still comes.
    }
  }

  function beep() {
    return waitFor(function () {
      status.beeps++;
      if (audio) {
        sound();
      }
      return new Promise(function (over) {
        setTimeout(over, BEEP_PAUSE_MS);
      });
    });
  }

  // ---- Clock: the browser's local date; the module keeps any correction.
  function today() {
    const now = new Date();
    return now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
  }

  // ---- The remembered date: the sobriety date of a results screen, kept in
  // the browser's localStorage under one key as YYYY-MM-DD, written only when
  // the user asks and read at the start of every run, which then opens at the
  // results for it. A kept value that is no such date is removed. The module
  // says which date the results shown answer for (daywell_show_date); the
  // dates go between the two as year * 10000 + month * 100 + day, 0 for none.
  const KEPT = "daywell.sobrietyDate";
  const controls = document.getElementById("controls");
  const remember = document.getElementById("remember");
  const forget = document.getElementById("forget");
  const keptNote = document.getElementById("kept");
  let shownDate = 0;   // the sobriety date of the results last shown
  let keptDate = 0;    // the date remembered
  let startDate = 0;   // the date this run started at

  // The browser's storage, or null where the page may not use it.
  function storage() {
    try {
      return window.localStorage;
    } catch (error) {
      return null;
    }
  }

  function readKept() {
    const store = storage();
    let text = null;
    try {
      text = store ? store.getItem(KEPT) : null;
    } catch (error) {
      return 0;
    }
    if (text === null) {
      return 0;
    }
    const parts = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
    const date = parts ? Number(parts[1]) * 10000 + Number(parts[2]) * 100 + Number(parts[3]) : 0;
    if (date !== 0 && module.isRememberable(date)) {
      return date;
    }
    try {
      store.removeItem(KEPT);
    } catch (error) {
      // Left as it is; it is never read as a date.
    }
    return 0;
  }

  function digits(number, count) {
    return String(number).padStart(count, "0");
  }

  // A date as the screens write it, MM-DD-YYYY.
  function screenText(date) {
    return digits(Math.floor(date / 100) % 100, 2) + "-" + digits(date % 100, 2) + "-" +
      digits(Math.floor(date / 10000), 4);
  }

  // A date as it is kept, YYYY-MM-DD.
  function keptText(date) {
    return digits(Math.floor(date / 10000), 4) + "-" + digits(Math.floor(date / 100) % 100, 2) +
      "-" + digits(date % 100, 2);
  }

  // A control's words, the date among them in one piece (never broken at
  // its hyphens).
  function label(control, before, date, after) {
    if (control.textContent !== before + date + after) {
      const piece = document.createElement("span");
      piece.className = "date";
      piece.textContent = date;
      control.replaceChildren(before, piece, after);
    }
  }

  // Each control shown only where it can act: remembering the date of the
  // results last shown, unless it is the one kept; forgetting a kept one.
  function showControls() {
    remember.hidden = shownDate === 0 || shownDate === keptDate || !storage();
    forget.hidden = keptDate === 0;
    if (shownDate !== 0) {
      label(remember, "Remember ", screenText(shownDate), " on this device");
    }
    if (keptDate !== 0) {
      label(forget, "Forget ", screenText(keptDate), " on this device");
    }
  }

  // Writes to the storage; false, said, where the browser refuses.
  function store(change) {
    try {
      change(storage());
      return true;
    } catch (error) {
      keptNote.textContent = "This browser would not keep the date: " + error.message;
      return false;
    }
  }

  remember.addEventListener("click", function (event) {
    const date = shownDate;
    if (date !== 0 && store(function (place) { place.setItem(KEPT, keptText(date)); })) {
      keptDate = date;
      keptNote.textContent = "Remembered: Daywell opens at the results for " + screenText(date) +
        " on this device.";
    }
    showControls();
    keysToPicture(event.detail === 0);
  });

  forget.addEventListener("click", function (event) {
    const date = keptDate;
    if (date !== 0 && store(function (place) { place.removeItem(KEPT); })) {
      keptDate = 0;
      keptNote.textContent = "Forgotten: " + screenText(date) + " is no longer kept on this device.";
    }
    showControls();
    keysToPicture(event.detail === 0);
  });

  // The keys back to the picture once a control has acted or Escape is
  // pressed on it. While Daywell runs: from the keyboard, to the typing
  // field, named by what the screen asks; from a tap or a click, to the page,
  // so that no on-screen keyboard comes up unasked. Once it has ended, to the
  // button of the ended note.
  function keysToPicture(byKeyboard) {
    if (!status.running) {
      again.focus();
    } else if (byKeyboard) {
      typing.focus({ preventScroll: true });
    } else if (controls.contains(document.activeElement)) {
      document.activeElement.blur();
    }
  }

  function showDate(date) {
    if (date !== shownDate) {
      shownDate = date;
      showControls();
    }
  }

  // ---- A new version of the site. Served over http(s), the page comes
  // from what the site's service worker keeps (service_worker.js, which
  // index.html registers). As the page opens it asks the worker to look for
  // a new version at once, not at a time of the browser's own that may come
  // too late for this visit. A new version found is kept whole before its
  // worker takes over, so that the next visit opens it; this one goes on as
  // it is, nothing reloaded under its run, and its log says so once, while a
  // run is on screen.
  const NEW_VERSION = "A new version of Daywell is ready: it will be used the next time Daywell is opened.";
  let newVersion = "none";  // then "found", and "said" once the log has it

  function sayNewVersion() {
    if (newVersion === "found" && status.running) {
      const entry = document.createElement("div");
      entry.textContent = NEW_VERSION;
      spoken.appendChild(entry);
      newVersion = "said";
    }
  }

  function lookForNewVersion() {
    const workers = navigator.serviceWorker;
    if (!/^https?:$/.test(location.protocol) || !workers) {
      return;
    }
    // The worker this page came from; none on a first visit, whose worker
    // takes over the page it was installed from.
    let from = workers.controller;
    workers.addEventListener("controllerchange", function () {
      if (from !== null && newVersion === "none") {
        newVersion = "found";
        sayNewVersion();
      }
      from = workers.controller;
    });
    if (from !== null) {
      workers.getRegistration().then(function (registration) {
        return registration && registration.update();
      }).catch(function () {
        // No network, or none that answers: this version goes on.
      });
    }
  }
  lookForNewVersion();

  // ---- One run, and the end: a page cannot close itself, so it says so and
  // offers another run.
  function start() {
    keptDate = readKept();
    startDate = keptDate;
    shownDate = 0;
    controls.classList.remove("free");
    showControls();
    queued.length = 0;
    spoken.replaceChildren();  // a run reads from its title screen, as --line does
    screenLines = 0;
    typing.setAttribute("aria-label", TYPING_NAME);
    wake = null;
    endedNote.hidden = true;
    canvas.hidden = false;
    status.ended = false;
    status.running = true;
    enter();
    sayNewVersion();
  }

  function finished() {
    status.running = false;
    status.waiting = false;
    status.ended = true;
    typing.blur();
    // Found again by a reader (Tab, or a phone's swipe), the field says so.
    typing.setAttribute("aria-label", endedNote.querySelector("p").textContent +
                        " To start again, press " + again.textContent + ".");
    askFor("text");
    canvas.hidden = true;
    controls.classList.add("free");
    endedNote.hidden = false;
    again.focus();
  }

  // Started again from the keyboard, the keys go to the typing field, which
  // a reader finds named by the title screen's question; from a tap or a
  // click, to the page, as from the other controls. Never to the button,
  // which the run hides.
  again.addEventListener("click", function (event) {
    again.blur();
    start();
    keysToPicture(event.detail === 0);
  });

  // The module as the page carries it: deflate-compressed, in base64.
  function decode(text) {
    if (Uint8Array.fromBase64) {
      return Uint8Array.fromBase64(text);
    }
    const bytes = atob(text);
    const out = new Uint8Array(bytes.length);
    for (let i = 0; i < bytes.length; i++) {
      out[i] = bytes.charCodeAt(i);
    }
    return out;
  }

  function unavailable() {
    return 52;  // ENOSYS: the module has no files, clocks or arguments here
  }

  function begin(instance) {
    module = instance.exports;
    if (module._initialize) {
      module._initialize();
    }
    unwind = module.unwindSpace();
    unwindEnd = unwind + module.unwindSpaceSize();
    start();
  }

  function importsOf(wasm) {
    const wasi = {};
    WebAssembly.Module.imports(wasm).forEach(function (entry) {
      if (entry.module === "wasi_snapshot_preview1") {
        wasi[entry.name] = entry.name === "proc_exit"
          ? function (code) { throw new Error("Daywell stopped (status " + code + ")"); }
          : unavailable;
      }
    });
    return {
      env: {
        daywell_present: present,
        daywell_speak: speak,
        daywell_read_key: readKey,
        daywell_beep: beep,
        daywell_today: today,
        daywell_show_date: showDate,
      },
      wasi_snapshot_preview1: wasi,
    };
  }

  // What the page says when the module cannot start (a browser without
  // WebAssembly or DecompressionStream), in the place of the picture.
  function failed(error) {
    const problem = document.createElement("p");
    problem.id = "problem";
    problem.textContent = "Daywell cannot run in this browser: " + error.message;
    canvas.hidden = true;
    canvas.after(problem);
  }

  // The module's bytes, inflated by the browser (DecompressionStream), read
  // straight from the stream: each read is answered at once.
  function inflate(packed) {
    const inflater = new DecompressionStream("deflate-raw");
    const writer = inflater.writable.getWriter();
    writer.write(packed);
    writer.close();
    const reader = inflater.readable.getReader();
    const parts = [];
    let length = 0;
    function next(read) {
      if (!read.done) {
        parts.push(read.value);
        length += read.value.length;
        return reader.read().then(next);
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      parts.forEach(function (part) {
        bytes.set(part, at);
        at += part.length;
      });
      return bytes;
    }
    return reader.read().then(next);
  }

  // Gives the browser its turn (a tap, a key, a paint) and goes on after it.
  function nextTask() {
    if (window.scheduler && typeof window.scheduler.yield === "function") {
      return window.scheduler.yield();
    }
    return new Promise(function (goOn) {
      setTimeout(goOn, 0);
    });
  }

  // The start, in steps of their own after the task that reads the page, so
  // that no tap or key waits long for one: the module inflated, compiled
  // (each function only at its first call, so this is quick) and
  // instantiated; then its run up to the first picture, most of the work.
  // Compiled as it is inflated (WebAssembly.compileStreaming), it is ready no
  // sooner: the browser reads the stream and finishes the compile on this
  // thread, in the task that reads the page, and the first picture comes
  // later for the hand-overs.
  try {
    nextTask().then(function () {
      return inflate(decode(window.daywellWasm));
    }).then(function (bytes) {
      const wasm = new WebAssembly.Module(bytes);
      return WebAssembly.instantiate(wasm, importsOf(wasm));
    }).then(function (instance) {
      return nextTask().then(function () {
        begin(instance);
      });
    }).catch(failed);
  } catch (error) {
    failed(error);
  }
})();
