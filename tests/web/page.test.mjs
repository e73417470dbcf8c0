// The page in a real browser: the system chromium, headless, driven by playwright-core, with
// the page served from this machine. Its canvas is compared pel for pel with the native
// program's screenshot of the same keys, and the headless program under node with the native
// one byte for byte. Paths come from the environment (scripts/test sets them):
// TALVEN_NATIVE (talven), TALVEN_CONVERT (talven-convert), TALVEN_WEB (the page's folder), TALVEN_NODE (talven-node.js).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname } from "node:path";
import { chromium } from "playwright-core";

const native = process.env.TALVEN_NATIVE;
const web = process.env.TALVEN_WEB;
const nodeProgram = process.env.TALVEN_NODE;
const convertProgram = process.env.TALVEN_CONVERT;
const work = mkdtempSync(join(tmpdir(), "talven-web-"));

// DRAW LINE from the pointer's start one step right and down, then DRAW BOX two steps on.
const lineAndBox = "DL~)-~^B))~)-)-~";
const lineAndBoxKeys = ["d", "l", "Enter", "ArrowRight", "ArrowDown", "Enter", "Escape", "b",
  "ArrowRight", "ArrowRight", "Enter", "ArrowRight", "ArrowDown", "ArrowRight", "ArrowDown", "Enter"];

function run(program, args, cwd) {
  const r = spawnSync(program, args, { cwd, encoding: "buffer" });
  assert.equal(r.status, 0, `${program} ${args.join(" ")}: ${r.stderr}`);
  return r;
}

function findChromium() {
  for (const name of [process.env.CHROMIUM, "chromium", "chromium-browser", "google-chrome"]) {
    if (!name) continue;
    const r = spawnSync("sh", ["-c", `command -v "${name}"`], { encoding: "utf8" });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  return null;
}

let server, base, browser, skipReason = null;
const files = {};  // extra files the server gives, by path

before(async () => {
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                  ".wasm": "application/wasm", ".png": "image/png" };
  server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = files[path] ?? join(web, path === "/" ? "index.html" : path.slice(1));
    if (!existsSync(file)) { response.writeHead(404); response.end(); return; }
    response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  const executablePath = findChromium();
  if (!executablePath) { skipReason = "no chromium on PATH"; return; }
  try {
    browser = await chromium.launch({ executablePath, headless: true,
      args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync"] });
  } catch (e) {
    skipReason = `chromium cannot start: ${String(e.message).split("\n")[0]}`;
  }
});

after(async () => {
  if (browser) await browser.close();
  server.close();
});

// A fresh page (its own storage) at the root menu; `init` runs in the page before its scripts.
async function openPage(query = "", { viewport, init } = {}) {
  const context = await browser.newContext({ acceptDownloads: true,
                                             ...(viewport && { viewport }) });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  if (init) await page.addInitScript(init);
  await page.goto(base + "index.html" + query);
  await page.waitForFunction(() => window.talvenPage && window.talvenPage.idle > 0);
  return { context, page, errors };
}

// Does what `act` does (a key, a click, a motion) and waits until the system has taken it and
// waits for the next input.
async function settle(page, act) {
  const seen = await page.evaluate(() => window.talvenPage.idle);
  await act();
  await page.waitForFunction((n) => window.talvenPage.idle > n, seen);
}

// Presses a key and waits until the system waits for the next one.
async function press(page, key) {
  await settle(page, () => page.keyboard.press(key));
}

// A file of drive C as the browser keeps it in IndexedDB (IDBFS's store of the mount "/c"),
// waited for until it is there: its bytes, or null.
async function storedFile(page, name) {
  return page.evaluate(async (path) => {
    const read = () => new Promise((resolve, reject) => {
      const open = indexedDB.open("/c");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const get = db.transaction("FILE_DATA", "readonly").objectStore("FILE_DATA").get(path);
        get.onsuccess = () => { db.close(); resolve(get.result); };
        get.onerror = () => { db.close(); reject(get.error); };
      };
    });
    for (let tries = 0; tries < 100; ++tries) {
      const entry = await read();
      if (entry && entry.contents) return [...entry.contents];
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return null;
  }, "/c/" + name);
}

// The canvas's pels against a PNG the page decodes itself: the count of pels that differ.
async function differingPels(page, pngPath) {
  files["/expected.png"] = pngPath;
  const frames = await page.evaluate(() => window.talvenPage.frames);
  await page.waitForFunction((n) => window.talvenPage.frames > n || true, frames);
  return page.evaluate(async () => {
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const image = new Image();
    image.src = "/expected.png?" + Math.random();
    await image.decode();
    const shown = document.getElementById("screen");
    if (shown.width !== image.width || shown.height !== image.height) {
      return `size ${shown.width}x${shown.height}, expected ${image.width}x${image.height}`;
    }
    const scratch = document.createElement("canvas");
    scratch.width = image.width; scratch.height = image.height;
    const g = scratch.getContext("2d");
    g.drawImage(image, 0, 0);
    const want = g.getImageData(0, 0, image.width, image.height).data;
    const have = shown.getContext("2d").getImageData(0, 0, shown.width, shown.height).data;
    let differ = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) ++differ;
    }
    return differ;
  });
}

test("the headless program under node writes what the native one writes", () => {
  for (const [name, keys] of [["line and box", lineAndBox], ["typing", "TTHello~^"],
                              ["ems off", "DE~)))---~^"]]) {
    const outputs = {};
    for (const [side, program, prefix] of [["native", native, []],
                                           ["node", process.execPath, [nodeProgram]]]) {
      const dir = mkdtempSync(join(work, side + "-"));
      const extra = name === "ems off" ? ["--ems", "off"] : [];
      const r = run(program, [...prefix, "--headless", ...extra, "--text-log", "log.txt",
                              "--dump-page", "page.pbm", "--", keys], dir);
      outputs[side] = { out: r.stdout, log: readFileSync(join(dir, "log.txt")),
                        page: readFileSync(join(dir, "page.pbm")) };
    }
    assert.ok(outputs.native.log.length > 0, name);
    for (const part of ["out", "log", "page"]) {
      assert.ok(outputs.native[part].equals(outputs.node[part]), `${name}: ${part} differs`);
    }
  }
});

test("keys typed into the page draw what the native program draws", async (t) => {
  if (skipReason) { t.skip(skipReason); return; }
  const dir = mkdtempSync(join(work, "shot-"));
  run(native, ["--headless", "--screenshot", "shot.png", "--", lineAndBox], dir);
  const { context, page, errors } = await openPage();
  const idleAtStart = await differingPels(page, join(dir, "shot.png"));
  assert.ok(idleAtStart > 0, "the native screenshot shows the drawing, the fresh page does not");
  for (const key of lineAndBoxKeys) await press(page, key);
  assert.equal(await differingPels(page, join(dir, "shot.png")), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

// A PBM of `width` × `height` with a pattern that shows a shifted or mirrored row.
function patternPbm(width, height) {
  const rowBytes = Math.ceil(width / 8);
  const header = Buffer.from(`P4\n${width} ${height}\n`);
  const body = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      if ((x * 7 + y * 3) % 11 < 4 || x === y) body[y * rowBytes + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  return Buffer.concat([header, body]);
}

// The top left `width` × `height` pels of a P4 PBM, as a P4 PBM.
function cropPbm(pbm, width, height) {
  const text = pbm.subarray(0, 64).toString("latin1");
  const m = /^P4\s+(\d+)\s+(\d+)\s/.exec(text);
  const fullBytes = Math.ceil(Number(m[1]) / 8);
  const rowBytes = Math.ceil(width / 8);
  const body = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    pbm.copy(body, y * rowBytes, m[0].length + y * fullBytes, m[0].length + y * fullBytes + rowBytes);
    if (width % 8) body[y * rowBytes + rowBytes - 1] &= 0xff << (8 - width % 8);
  }
  return Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`), body]);
}

test("a dropped PCX is read, saved as GEM and downloaded as the native programs write it",
     async (t) => {
  if (skipReason) { t.skip(skipReason); return; }
  const dir = mkdtempSync(join(work, "save-"));
  writeFileSync(join(dir, "pic.pbm"), patternPbm(200, 90));
  run(convertProgram, ["pic.pbm", "PIC.PCX"], dir);
  const pcx = readFileSync(join(dir, "PIC.PCX"));

  const { context, page, errors } = await openPage();
  // The PCX dropped onto the page lands in drive C, with a GEM file beside it (SAVE's list of
  // GEM files takes F9 for a new name only when it lists one).
  run(convertProgram, ["pic.pbm", "OLD.IMG", "--to", "GEM"], dir);
  const old = readFileSync(join(dir, "OLD.IMG"));
  await page.evaluate(([pcxBytes, oldBytes]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(pcxBytes)], "PIC.PCX"));
    transfer.items.add(new File([new Uint8Array(oldBytes)], "OLD.IMG"));
    document.getElementById("stage").dispatchEvent(
      new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [[...pcx], [...old]]);
  await page.waitForFunction(() => [...document.querySelectorAll("#files a")]
    .filter((a) => a.textContent === "PIC.PCX" || a.textContent === "OLD.IMG").length === 2);
  // FILE READ, ZSOFT PCX, the file by name; then SAVE from view mode as GEM, the whole page.
  for (const key of ["f", "r", "z", "Enter", "F9", "P", "I", "C", "Enter",
                     "s", "g", "Enter", "F2", "F9", "S", "A", "V", "E", "D", "Enter"]) {
    await press(page, key);
  }
  const link = page.locator("#files a", { hasText: "SAVED.IMG" });
  await link.waitFor();
  const [download] = await Promise.all([page.waitForEvent("download"), link.click()]);
  const saved = readFileSync(await download.path());

  // The native side: the same picture on the page, the window SAVE takes from F2 (one byte
  // column and one row short of the page), written by the native converter as GEM.
  run(native, ["--headless", "--load", "PIC.PCX", "--dump-page", "page.pbm"], dir);
  const pagePbm = readFileSync(join(dir, "page.pbm"));
  const [, w, h] = /^P4\s+(\d+)\s+(\d+)\s/.exec(pagePbm.subarray(0, 64).toString("latin1"));
  writeFileSync(join(dir, "window.pbm"), cropPbm(pagePbm, Number(w) - 8, Number(h) - 1));
  run(convertProgram, ["window.pbm", "window.img", "--to", "GEM"], dir);
  const expected = readFileSync(join(dir, "window.img"));
  assert.equal(saved.length, expected.length);
  assert.ok(saved.equals(expected), "the downloaded GEM differs from the native converter's");

  // The converter in the page writes what the native one writes.
  run(convertProgram, ["PIC.PCX", "pic.img", "--to", "GEM"], dir);
  const converted = await page.evaluate(async (bytes) => {
    const r = await window.talvenConvert("PIC.PCX", new Uint8Array(bytes), "GEM");
    return { status: r.status, output: r.output ? [...r.output] : null, said: r.said };
  }, [...pcx]);
  assert.equal(converted.status, 0, converted.said.join("\n"));
  assert.ok(Buffer.from(converted.output).equals(readFileSync(join(dir, "pic.img"))));
  assert.deepEqual(errors, []);
  await context.close();
});

test("drive C keeps its files across a reload; a page without storage or WebAssembly says so", async (t) => {
  if (skipReason) { t.skip(skipReason); return; }
  const { context, page, errors } = await openPage();
  await page.setInputFiles("#pick", { name: "KEPT.PCX", mimeType: "application/octet-stream",
                                      buffer: Buffer.from("not really a picture") });
  await page.waitForFunction(() => [...document.querySelectorAll("#files a")]
    .some((a) => a.textContent === "KEPT.PCX"));
  // The file goes to IndexedDB when the page is hidden, at the latest.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
  await page.reload();
  await page.waitForFunction(() => window.talvenPage && window.talvenPage.idle > 0);
  assert.ok(await page.evaluate(() => [...document.querySelectorAll("#files a")]
    .some((a) => a.textContent === "KEPT.PCX")));
  assert.equal(await page.evaluate(() => document.getElementById("message").hidden), true);
  // Without IndexedDB the program still runs, and the page tells why nothing will be kept.
  await page.addInitScript(() => { Object.defineProperty(window, "indexedDB", { value: undefined }); });
  await page.reload();
  await page.waitForFunction(() => window.talvenPage && window.talvenPage.idle > 0);
  assert.match(await page.locator("#message").textContent(), /keeps no storage/);
  // Without WebAssembly: a message in the canvas's place.
  const bare = await context.newPage();
  await bare.addInitScript(() => { delete window.WebAssembly; });
  await bare.goto(base + "index.html");
  assert.match(await bare.locator("#message").textContent(), /WebAssembly, which this browser/);
  assert.equal(await bare.locator("#screen").isHidden(), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the host options of the page choose the adapter and the memory, as on the command line",
     async (t) => {
  if (skipReason) { t.skip(skipReason); return; }
  const { context, page, errors } = await openPage("?adapter=herc&ems=off&conventional=640");
  await page.waitForFunction(() => window.talvenPage.frames > 0);
  const shown = await page.evaluate(() => {
    const c = document.getElementById("screen");
    return [c.width, c.height, document.forms.host.elements.adapter.value,
            document.forms.host.elements.ems.value];
  });
  // The native program on the same adapter shows a screen of the same size.
  const dir = mkdtempSync(join(work, "herc-"));
  run(native, ["--headless", "--adapter", "herc", "--ems", "off", "--conventional", "640",
               "--screenshot", "shot.png"], dir);
  const png = readFileSync(join(dir, "shot.png"));
  assert.deepEqual(shown, [png.readUInt32BE(16), png.readUInt32BE(20), "herc", "off"]);
  assert.equal(await differingPels(page, join(dir, "shot.png")), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test("KEEP's CONFIG.TN reaches IndexedDB as the native one and rules the page after a reload",
     async (t) => {
  if (skipReason) { t.skip(skipReason); return; }
  // ENVIRN CONFIG PRINTER DENSITY 3 (high), a key for the notice, back to CONFIG and KEEP; in
  // the next run ENVIRN CONFIG DISPLAY shows the configuration read from CONFIG.TN.
  const dir = mkdtempSync(join(work, "keep-"));
  run(native, ["--headless", "--", "ECPD3~^K"], dir);
  const kept = readFileSync(join(dir, "CONFIG.TN"));
  run(native, ["--headless", "--screenshot", "kept.png", "--", "ECD"], dir);
  const fresh = mkdtempSync(join(work, "unkept-"));
  run(native, ["--headless", "--screenshot", "fresh.png", "--", "ECD"], fresh);
  assert.ok(!readFileSync(join(dir, "kept.png")).equals(readFileSync(join(fresh, "fresh.png"))),
            "the panel shows the density that was kept");

  const { context, page, errors } = await openPage();
  for (const key of ["e", "c", "p", "d", "3", "Enter", "Escape", "k"]) await press(page, key);
  const stored = await storedFile(page, "CONFIG.TN");
  assert.ok(stored, "CONFIG.TN reaches IndexedDB");
  assert.ok(Buffer.from(stored).equals(kept), "the page's CONFIG.TN differs from the native one");
  await page.reload();
  await page.waitForFunction(() => window.talvenPage && window.talvenPage.idle > 0);
  for (const key of ["e", "c", "d"]) await press(page, key);
  assert.equal(await differingPels(page, join(dir, "kept.png")), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the mouse on the canvas draws the line the arrow keys and Enter draw", async (t) => {
  if (skipReason) { t.skip(skipReason); return; }
  const dir = mkdtempSync(join(work, "mouse-"));
  run(native, ["--headless", "--screenshot", "shot.png", "--", "DL~))--~"], dir);
  const { context, page, errors } = await openPage();
  await press(page, "d");
  await press(page, "l");
  // CSS pixels per pel of the frame: the page counts one mickey per pel crossed.
  const scale = await page.evaluate(() => {
    const c = document.getElementById("screen");
    return c.clientWidth / c.width;
  });
  const box = await page.locator("#screen").boundingBox();
  let x = box.x + box.width / 2, y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  // The left button is Enter: the line's start. The click also takes the pointer.
  await settle(page, async () => { await page.mouse.down(); await page.mouse.up(); });
  await page.waitForFunction(() =>
    document.pointerLockElement === document.getElementById("screen"));
  // A motion of 12 mickeys read at once is one arrow step: 8 pels across or 2 rows down, as the
  // keys move the pointer.
  for (const [dx, dy] of [[12, 0], [12, 0], [0, 12], [0, 12]]) {
    x += dx * scale; y += dy * scale;
    await settle(page, () => page.mouse.move(x, y));
  }
  await settle(page, async () => { await page.mouse.down(); await page.mouse.up(); });
  assert.equal(await differingPels(page, join(dir, "shot.png")), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

// Records what the page asks of WebAudio's oscillators and gains, in order.
function recordAudio() {
  const heard = (window.heard = []);
  const value = Object.getOwnPropertyDescriptor(AudioParam.prototype, "value");
  function watch(param, what) {
    const setValueAtTime = param.setValueAtTime;
    param.setValueAtTime = function (v, time) {
      heard.push({ what, value: v });
      return setValueAtTime.call(this, v, time);
    };
    Object.defineProperty(param, "value", {
      get() { return value.get.call(this); },
      set(v) { heard.push({ what, value: v }); value.set.call(this, v); },
    });
  }
  const createOscillator = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function () {
    const tone = createOscillator.call(this);
    heard.push({ what: "oscillator" });
    for (const call of ["start", "stop"]) {
      const original = tone[call];
      tone[call] = function (...args) {
        heard.push({ what: call, type: this.type });
        return original.apply(this, args);
      };
    }
    watch(tone.frequency, "hz");
    return tone;
  };
  const createGain = AudioContext.prototype.createGain;
  AudioContext.prototype.createGain = function () {
    const gain = createGain.call(this);
    watch(gain.gain, "gain");
    return gain;
  };
}

test("the blip of a key sounds through WebAudio at the speaker's frequencies", async (t) => {
  if (skipReason) { t.skip(skipReason); return; }
  const { context, page, errors } = await openPage("", { init: recordAudio });
  // ENVIRN CONFIG DISPLAY: the panel waits for a key and blips, a sweep from 240 Hz to 750 Hz
  // in steps of 30 Hz.
  for (const key of ["e", "c", "d"]) await press(page, key);
  const before = await page.evaluate(() => window.heard.splice(0));
  assert.deepEqual(before.filter((h) => h.what === "oscillator" || h.what === "start"),
                   [{ what: "oscillator" }, { what: "start", type: "square" }]);
  assert.ok(before.filter((h) => h.what === "gain").every((h) => h.value === 0),
            "a key before the panel's sounded");
  await press(page, "Enter");
  await page.waitForFunction(() => {
    const last = window.heard.at(-1);
    return window.heard.some((h) => h.what === "hz") && last.what === "gain" && last.value === 0;
  });
  const heard = await page.evaluate(() => window.heard);
  const hz = heard.filter((h) => h.what === "hz").map((h) => h.value);
  const steps = Array.from({ length: 18 }, (_, i) => 240 + 30 * i);
  // Every step reaches the oscillator as it starts, however short: the page hears of the
  // speaker each time the system yields, not once a frame.
  assert.deepEqual(hz, steps);
  // Each tone is heard (the gain is up while one sounds) and the last one ends in silence.
  for (let i = 0; i < heard.length; ++i) {
    if (heard[i].what === "hz") assert.deepEqual(heard[i + 1], { what: "gain", value: 0.05 });
  }
  assert.ok(heard.every((h) => h.what !== "stop"));
  assert.deepEqual(errors, []);
  await context.close();
});

// A browser that holds the page's sound back (the first key was not one it counts as the
// user's): the context is made suspended here, as such a browser makes it.
function holdAudioBack() {
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(...args) {
      super(...args);
      window.heldBack = this.suspend();
      window.audioContext = this;
    }
  };
}

test("sound held back by the browser is resumed at the next key", async (t) => {
  if (skipReason) { t.skip(skipReason); return; }
  const { context, page, errors } = await openPage("", { init: holdAudioBack });
  await press(page, "e");
  assert.equal(await page.evaluate(async () => { await window.heldBack;
                                                 return window.audioContext.state; }),
               "suspended");
  await press(page, "Escape");
  await page.waitForFunction(() => window.audioContext.state === "running");
  assert.deepEqual(errors, []);
  await context.close();
});

test("F11 and the button put the screen in full screen at a larger whole scale, and F11 leaves",
     async (t) => {
  if (skipReason) { t.skip(skipReason); return; }
  // In a 1400 × 1000 window the 640 × 480 screen fits once beside the page's header, twice
  // when it has the whole window.
  const { context, page, errors } = await openPage("", { viewport: { width: 1400, height: 1000 } });
  const shown = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
    const c = document.getElementById("screen");
    const full = document.fullscreenElement;
    resolve([full && full.id, c.clientWidth, c.clientHeight]);
  })));
  const toggle = async (act, full) => {
    await act();
    await page.waitForFunction((want) => (document.fullscreenElement !== null) === want, full);
  };
  assert.deepEqual(await shown(), [null, 640, 480]);
  await page.evaluate(() => {
    window.locks = [];
    navigator.keyboard.lock = async (keys) => { window.locks.push(keys); };
    navigator.keyboard.unlock = () => { window.locks.push("unlocked"); };
  });
  await toggle(() => page.keyboard.press("F11"), true);
  assert.deepEqual(await shown(), ["stage", 1280, 960]);
  await toggle(() => page.keyboard.press("F11"), false);
  assert.deepEqual(await shown(), [null, 640, 480]);
  // Esc stays the system's key in full screen.
  assert.deepEqual(await page.evaluate(() => window.locks), [["Escape"], "unlocked"]);
  // The button: the keys still reach the system after it, F11 too.
  await toggle(() => page.click("#fullscreen"), true);
  assert.deepEqual(await shown(), ["stage", 1280, 960]);
  await press(page, "e");
  await toggle(() => page.keyboard.press("F11"), false);
  assert.deepEqual(await shown(), [null, 640, 480]);
  assert.deepEqual(errors, []);
  await context.close();
});
