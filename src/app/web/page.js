// The page around talven.wasm: the canvas, the keys and the mouse, the speaker, drive C in the
// browser's own storage, and the host options. Nothing leaves this machine: pictures are read
// from the files dropped or picked and kept in IndexedDB.
"use strict";

(function () {
  const canvas = document.getElementById("screen");
  const message = document.getElementById("message");
  const stage = document.getElementById("stage");
  const query = new URLSearchParams(location.search);
  // What a test reads: idle waits seen, frames drawn, and whether the program has ended.
  const state = (window.talvenPage = { idle: 0, frames: 0, exited: null, started: performance.now(),
                                       firstIdleMs: null, persistent: true });

  function fail(text) {
    message.textContent = text;
    message.hidden = false;
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("TALVEN runs as WebAssembly, which this browser does not offer (or has turned off). " +
         "A current Firefox, Chromium or Safari runs it.");
    canvas.hidden = true;
    return;
  }

  // The host options, as the native program's: from the address, shown in the form.
  const form = document.getElementById("host");
  for (const name of ["adapter", "ems", "conventional"]) {
    if (query.has(name)) form.elements[name].value = query.get(name);
  }
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const next = new URLSearchParams(query);
    for (const name of ["adapter", "ems", "conventional"]) {
      const value = form.elements[name].value.trim();
      if (value) next.set(name, value); else next.delete(name);
    }
    location.search = next.toString();
  });
  const args = ["--drive", "C=/c"];
  for (const name of ["adapter", "ems", "conventional"]) {
    if (query.get(name)) args.push("--" + name, query.get(name));
  }
  if (query.has("keys")) args.push("--", query.get("keys"));

  // KeyboardEvent.code names the physical key; the program takes its USB HID usage.
  const usage = { Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
    BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53,
    Comma: 54, Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70, ScrollLock: 71, Pause: 72,
    Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79,
    ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83, NumpadDivide: 84, NumpadMultiply: 85,
    NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99,
    IntlBackslash: 100, ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227,
    ControlRight: 228, ShiftRight: 229, AltRight: 230, MetaRight: 231 };
  for (let i = 0; i < 26; ++i) usage["Key" + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) { usage["Digit" + i] = 29 + i; usage["Numpad" + i] = 88 + i; }
  usage.Digit0 = 39;
  for (let i = 1; i <= 12; ++i) usage["F" + i] = 57 + i;

  // The modifier state as SDL's key modifiers, which the key table takes.
  const down = new Set();
  function modifiers(event) {
    let mod = 0;
    if (down.has("ShiftLeft")) mod |= 0x0001;
    if (down.has("ShiftRight")) mod |= 0x0002;
    if (down.has("ControlLeft")) mod |= 0x0040;
    if (down.has("ControlRight")) mod |= 0x0080;
    if (down.has("AltLeft")) mod |= 0x0100;
    if (down.has("AltRight")) mod |= 0x0200;
    if (event && event.getModifierState) {
      if (event.getModifierState("NumLock")) mod |= 0x1000;
      if (event.getModifierState("CapsLock")) mod |= 0x2000;
      if (!(mod & 0x0003) && event.shiftKey) mod |= 0x0001;
      if (!(mod & 0x00c0) && event.ctrlKey) mod |= 0x0040;
      if (!(mod & 0x0300) && event.altKey) mod |= 0x0100;
    }
    lastMod = mod;
    return mod;
  }
  let lastMod = 0;

  let talven = null;
  let audio = null;

  // The speaker: a square wave whose frequency the system sets each time it changes. The
  // browser lets sound start only from a key or a click; a context it held back (the key was
  // not one it counts) is resumed at the next.
  let toneHz = 0;
  function startAudio() {
    if (audio) {
      if (audio.context.state === "suspended") audio.context.resume();
      return;
    }
    if (!window.AudioContext) return;
    const context = new AudioContext();
    const tone = context.createOscillator();
    const gain = context.createGain();
    tone.type = "square";
    gain.gain.value = 0;
    tone.connect(gain).connect(context.destination);
    tone.start();
    audio = { context, tone, gain };
    sound(toneHz);
  }
  function sound(hz) {
    toneHz = hz;
    if (!audio) return;
    const now = audio.context.currentTime;
    if (hz > 0) audio.tone.frequency.setValueAtTime(hz, now);
    audio.gain.gain.setValueAtTime(hz > 0 ? 0.05 : 0, now);
  }

  function fullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
  }
  document.getElementById("fullscreen").addEventListener("click", fullScreen);
  // Entering or leaving full screen changes the room, not always the window's size: the canvas
  // takes its scale anew at once (the frame is not drawn again while the screen stays the same).
  // In full screen Esc belongs to the system (it leaves every command), as it does in the
  // window: the browser is asked to let it through (holding Esc then leaves full screen).
  document.addEventListener("fullscreenchange", () => {
    layout();
    const keyboard = navigator.keyboard;
    if (!keyboard || !keyboard.lock) return;
    if (document.fullscreenElement) keyboard.lock(["Escape"]).catch(() => {});
    else keyboard.unlock();
  });

  window.addEventListener("keydown", (event) => {
    if (event.target !== canvas && event.target !== document.body) return;
    startAudio();
    down.add(event.code);
    if (event.code === "F11") {
      // The host's own key: it never reaches the PC.
      event.preventDefault();
      if (!event.repeat) fullScreen();
      return;
    }
    const key = usage[event.code];
    if (!talven || key === undefined) return;
    if (talven._talven_key_down(key, modifiers(event), event.repeat ? 1 : 0)) event.preventDefault();
  });
  window.addEventListener("keyup", (event) => {
    down.delete(event.code);
    const key = usage[event.code];
    if (!talven || key === undefined) return;
    talven._talven_key_up(key, modifiers(event));
    event.preventDefault();
  });
  window.addEventListener("blur", () => down.clear());

  // The mouse: the canvas takes the pointer on a click; motion goes in as mickeys, one per pel
  // of the frame the pointer crossed.
  let carry = { x: 0, y: 0 };
  canvas.addEventListener("mousedown", (event) => {
    startAudio();
    canvas.focus();
    if (document.pointerLockElement !== canvas && canvas.requestPointerLock) {
      canvas.requestPointerLock();
    }
    if (talven) talven._talven_mouse(0, 0, event.button === 0 ? 1 : event.button === 2 ? 2 : 4);
    event.preventDefault();
  });
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  canvas.addEventListener("mousemove", (event) => {
    if (!talven || document.pointerLockElement !== canvas || !shown.width) return;
    carry.x += event.movementX * shown.width / canvas.clientWidth;
    carry.y += event.movementY * shown.height / canvas.clientHeight;
    const dx = Math.trunc(carry.x), dy = Math.trunc(carry.y);
    carry.x -= dx; carry.y -= dy;
    if (dx || dy) talven._talven_mouse(dx, dy, 0);
  });

  // The frame: the canvas holds the mode's own pels, shown at the largest whole multiple of its
  // width that fits, in the shape of the monitor the mode was made for.
  const shown = { width: 0, height: 0, aspect: 0, image: null };
  function layout() {
    const w = shown.width, h = shown.height;
    if (!w || !h) return;
    const roomW = stage.clientWidth - 16;
    const roomH = (document.fullscreenElement ? window.innerHeight : window.innerHeight - 120);
    const tall = w / shown.aspect;
    const scale = Math.max(1, Math.floor(Math.min(roomW / w, roomH / tall)));
    canvas.style.width = scale * w + "px";
    canvas.style.height = Math.round(scale * tall) + "px";
  }
  window.addEventListener("resize", layout);

  function frame() {
    if (!talven) return;
    const pointer = talven._talven_frame(lastMod);
    if (pointer) {
      const w = talven._talven_frame_width(), h = talven._talven_frame_height();
      const aspect = talven._talven_frame_aspect();
      if (w !== shown.width || h !== shown.height || aspect !== shown.aspect) {
        shown.width = w; shown.height = h; shown.aspect = aspect;
        canvas.width = w; canvas.height = h;
        shown.image = new ImageData(w, h);
        layout();
      }
      // 0x00RRGGBB words, little-endian in memory: B, G, R, 0.
      const from = talven.HEAPU8.subarray(pointer, pointer + w * h * 4);
      const to = shown.image.data;
      for (let i = 0; i < to.length; i += 4) {
        to[i] = from[i + 2]; to[i + 1] = from[i + 1]; to[i + 2] = from[i]; to[i + 3] = 255;
      }
      canvas.getContext("2d").putImageData(shown.image, 0, 0);
      ++state.frames;
    }
    if (state.exited === null) requestAnimationFrame(frame);
  }

  // Drive C: a folder the browser keeps. Written files go to storage shortly after the program
  // next waits for a key, and when the page is hidden.
  let syncing = false, syncAgain = false;
  function persist() {
    if (!talven || !state.persistent) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    talven.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) fail("Drive C could not be written to the browser's storage: " + error);
      listFiles();
      if (syncAgain) { syncAgain = false; persist(); }
    });
  }
  document.addEventListener("visibilitychange", () => { if (document.hidden) persist(); });

  function listFiles() {
    const list = document.getElementById("files");
    list.textContent = "";
    let names = [];
    try { names = talven.FS.readdir("/c").filter((n) => n !== "." && n !== ".."); } catch (e) {}
    for (const name of names.sort()) {
      const path = "/c/" + name;
      if (!talven.FS.isFile(talven.FS.stat(path).mode)) continue;
      const item = document.createElement("li");
      const link = document.createElement("a");
      link.textContent = name;
      link.href = "#";
      link.addEventListener("click", (event) => {
        event.preventDefault();
        download(name, talven.FS.readFile(path));
      });
      item.appendChild(link);
      list.appendChild(item);
    }
  }

  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url; a.download = name;
    document.body.appendChild(a); a.click(); a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  async function putFiles(files) {
    if (!talven) return;
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      talven.FS.writeFile("/c/" + file.name.replace(/[\/\\]/g, "_"), bytes);
    }
    persist();
    listFiles();
  }
  document.getElementById("pick").addEventListener("change", (event) => {
    putFiles(event.target.files);
    event.target.value = "";
  });
  stage.addEventListener("dragover", (event) => { event.preventDefault(); stage.classList.add("dropping"); });
  stage.addEventListener("dragleave", () => stage.classList.remove("dropping"));
  stage.addEventListener("drop", (event) => {
    event.preventDefault();
    stage.classList.remove("dropping");
    putFiles(event.dataTransfer.files);
  });

  async function storageWorks() {
    try {
      if (!window.indexedDB) return false;
      await new Promise((resolve, reject) => {
        const request = indexedDB.open("talven-probe");
        request.onsuccess = () => { request.result.close(); resolve(); };
        request.onerror = () => reject(request.error);
      });
      return true;
    } catch (e) {
      return false;
    }
  }

  async function boot() {
    state.persistent = await storageWorks();
    if (!state.persistent) {
      fail("This browser keeps no storage for the page (it is turned off, or the page is " +
           "private): drive C lasts only until the page is closed, and KEEP's CONFIG.TN with it.");
    }
    const module = await createTalven({
      noInitialRun: true,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onTalvenIdle: () => {
        ++state.idle;
        // From the start of navigation: the page load to the idle root menu.
        if (state.firstIdleMs === null) state.firstIdleMs = performance.now();
        setTimeout(persist, 200);
      },
      onTalvenTone: sound,
      onTalvenExit: (code, failure) => {
        state.exited = code;
        persist();
        fail(failure ? "TALVEN stopped: " + failure
                     : "TALVEN has ended (status " + code + "). Reload the page to start again.");
      },
    });
    talven = module;
    module.FS.mkdir("/c");
    if (state.persistent) {
      module.FS.mount(module.IDBFS, {}, "/c");
      await new Promise((resolve) => module.FS.syncfs(true, (error) => {
        if (error) fail("Drive C could not be read from the browser's storage: " + error);
        resolve();
      }));
    }
    module.FS.chdir("/c");
    listFiles();
    requestAnimationFrame(frame);
    canvas.focus();
    module.callMain(args);
  }

  // The converter: one fresh instance of talven-convert for each file, as --out-dir starts one
  // process for each; the compiled module is kept between them.
  const extensions = { "GEM": "IMG", "ZSOFT PCX": "PCX", "MAC Head": "MAC", "MAC NoHead": "MAC",
    "MSP": "MSP", "TIFF G4": "TIF", "TIFF G3": "TIF", "TIFF PACK": "TIF", "TIFF UNCOMP": "TIF",
    "PBM": "PBM", "EFS": "IMG", "ART": "ART", "POST SCRIPT": "PRN" };
  let converterModule = null;
  function loadConverter() {
    if (window.createConverter) return Promise.resolve();
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "talven-convert.js";
      script.onload = resolve;
      script.onerror = () => reject(new Error("talven-convert.js could not be loaded"));
      document.body.appendChild(script);
    });
  }
  // Converts one picture's bytes; the output's bytes, the exit status and what it said.
  async function convert(name, bytes, to) {
    await loadConverter();
    if (!converterModule) {
      converterModule = await WebAssembly.compileStreaming(fetch("talven-convert.wasm"));
    }
    const base = name.replace(/\.[^.]*$/, "") || "picture";
    const out = base + "." + (extensions[to] || "OUT");
    const said = [];
    const ended = new Error("talven-convert ended");
    let status = null;
    const instance = await createConverter({
      noInitialRun: true,
      print: (text) => said.push(text),
      printErr: (text) => said.push(text),
      // exit() ends the instance by throwing; what callMain catches of that comes back here.
      quit: (code, why) => {
        if (status !== null) throw ended;
        status = code;
        if (why && why.name !== "ExitStatus") said.push(String(why));
        throw ended;
      },
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(converterModule, imports).then((i) => done(i));
        return {};
      },
    });
    instance.FS.mkdir("/work");
    instance.FS.writeFile("/work/in." + (name.split(".").pop() || "bin"), bytes);
    try {
      status = instance.callMain(["/work/in." + (name.split(".").pop() || "bin"), "/work/" + out,
                                  "--to", to]);
    } catch (e) {
      if (status === null) { said.push(String(e)); status = 1; }
    }
    let output = null;
    try { output = instance.FS.readFile("/work/" + out); } catch (e) {}
    return { name: out, output: status === 0 || status === 3 ? output : null, status, said };
  }
  window.talvenConvert = convert;
  document.getElementById("convert-go").addEventListener("click", async () => {
    const log = document.getElementById("convert-log");
    const to = document.getElementById("convert-to").value;
    const files = document.getElementById("convert-files").files;
    log.textContent = "";
    for (const file of files) {
      const result = await convert(file.name, new Uint8Array(await file.arrayBuffer()), to);
      log.textContent += file.name + " -> " + result.name + ": " +
        (result.output ? (result.status === 3 ? "written, incomplete" : "converted") : "failed") +
        (result.said.length ? "\n  " + result.said.join("\n  ") : "") + "\n";
      if (result.output) download(result.name, result.output);
    }
  });

  const loader = document.createElement("script");
  loader.src = "talven.js";
  loader.onload = () => boot().catch((e) => fail("TALVEN could not start: " + e));
  loader.onerror = () => fail("talven.js could not be loaded.");
  document.body.appendChild(loader);
})();
