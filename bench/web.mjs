// The page's figures: load to the idle root menu, frames while an arrow key is held, an
// 8192 × 4096 PCX read by the page's converter beside the native talven-convert, and the size
// of the .wasm files. Run after the wasm and release builds:
//   node bench/web.mjs build/wasm/web build/release/talven-convert
// (tests/web's node_modules provides playwright-core; the system chromium is used.)
import { createServer } from "node:http";
import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync, existsSync, mkdtempSync, statSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { tmpdir } from "node:os";
import { join, extname, dirname, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(
  pathToFileURL(join(here, "../tests/web/node_modules/playwright-core/index.mjs")).href);
const [web, nativeConvert] = process.argv.slice(2).map((p) => resolve(p));
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm" };
const server = createServer((request, response) => {
  const path = new URL(request.url, "http://x").pathname;
  const file = join(web, path === "/" ? "index.html" : path.slice(1));
  if (!existsSync(file)) { response.writeHead(404); response.end(); return; }
  response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update"] });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Load to the idle root menu, from the start of navigation; the first load warms the cache.
const loads = [];
for (let i = 0; i < 11; ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.talvenPage && window.talvenPage.firstIdleMs !== null);
  if (i > 0) loads.push(await page.evaluate(() => window.talvenPage.firstIdleMs));
  await context.close();
}
console.log(`load to idle root menu: median ${median(loads).toFixed(1)} ms ` +
            `(min ${Math.min(...loads).toFixed(1)}, max ${Math.max(...loads).toFixed(1)}, 10 loads)`);

// Held Down arrow in view mode: frames that showed a new picture, per second, after the delay.
{
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.talvenPage && window.talvenPage.idle > 0);
  await page.keyboard.press("F10");
  await page.waitForTimeout(200);
  await page.keyboard.down("ArrowDown");
  await page.waitForTimeout(600);
  const before = await page.evaluate(() => [window.talvenPage.frames, performance.now()]);
  await page.waitForTimeout(2000);
  const after = await page.evaluate(() => [window.talvenPage.frames, performance.now()]);
  await page.keyboard.up("ArrowDown");
  const rate = (after[0] - before[0]) / ((after[1] - before[1]) / 1000);
  const raf = await page.evaluate(() => new Promise((resolve) => {
    let n = 0; const t0 = performance.now();
    const step = () => (++n < 60 ? requestAnimationFrame(step) : resolve(60000 / (performance.now() - t0)));
    requestAnimationFrame(step);
  }));
  console.log(`held arrow: ${rate.toFixed(1)} new frames a second (the browser's frame rate ${raf.toFixed(1)})`);
  await context.close();
}

// An 8192 × 4096 PCX read: the page's converter to PBM beside the native one.
{
  const dir = mkdtempSync(join(tmpdir(), "talven-bench-"));
  const width = 8192, height = 4096, rowBytes = width / 8;
  const body = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    for (let b = 0; b < rowBytes; ++b) body[y * rowBytes + b] = ((b * 7 + y * 13) % 5 === 0) ? 0xA5 : ((y >> 3) & 1 ? 0xFF : 0x00);
  }
  writeFileSync(join(dir, "big.pbm"), Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`), body]));
  spawnSync(nativeConvert, ["big.pbm", "BIG.PCX"], { cwd: dir });
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const t0 = process.hrtime.bigint();
    const r = spawnSync(nativeConvert, ["BIG.PCX", "out.pbm"], { cwd: dir });
    if (r.status !== 0) throw new Error(String(r.stderr));
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  const pcx = readFileSync(join(dir, "BIG.PCX"));
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.talvenPage && window.talvenPage.idle > 0);
  const pageTimes = await page.evaluate(async (bytes) => {
    const data = new Uint8Array(bytes);
    const out = [];
    for (let i = 0; i < 5; ++i) {
      const t0 = performance.now();
      const r = await window.talvenConvert("BIG.PCX", data, "PBM");
      if (r.status !== 0) throw new Error(r.said.join("\n"));
      out.push(performance.now() - t0);
    }
    return out;
  }, [...pcx]);
  console.log(`8192 x 4096 PCX (${pcx.length} bytes) to PBM: native ${median(times).toFixed(1)} ms, ` +
              `page ${median(pageTimes).toFixed(1)} ms (medians of 5; the page's first ${pageTimes[0].toFixed(1)} ms)`);
  await context.close();
}

for (const name of ["talven.wasm", "talven-convert.wasm"]) {
  const bytes = readFileSync(join(web, name));
  console.log(`${name}: ${statSync(join(web, name)).size} bytes, ${gzipSync(bytes, { level: 9 }).length} gzipped`);
}
await browser.close();
server.close();
