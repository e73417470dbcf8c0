// What a visitor downloads before the page runs: talven.wasm at most 1.5 MB, 300 KB as the
// server's gzip sends it. A stream or locale header pulled into the system, or code linked
// without -flto, costs tens of kilobytes; this catches it where it lands.
// TALVEN_WEB (the page's folder) comes from scripts/test.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

test("talven.wasm fits the page's download budget", () => {
  const wasm = readFileSync(join(process.env.TALVEN_WEB, "talven.wasm"));
  const gzipped = gzipSync(wasm, { level: 9 }).length;
  assert.ok(wasm.length <= 1_500_000, `talven.wasm is ${wasm.length} bytes`);
  assert.ok(gzipped <= 300_000, `talven.wasm is ${gzipped} bytes gzipped`);
});
