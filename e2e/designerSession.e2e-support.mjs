// Session for the designer's browser tests: a tavrel-web on a fresh data folder, headless
// Chromium on its page, the command call, dialog answers and small PNG fixtures.

import { spawn } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";
import { chromium } from "playwright-core";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const WEB = path.join(ROOT, process.env.BUILD ?? "build", "tavrel-web");

const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--no-first-run",
];

// --- PNG fixtures -------------------------------------------------------------------------

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// An RGB picture: orange with a dark diagonal band, so that scaling shows in a render.
export function makePng(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 3 + 1);
    for (let x = 0; x < width; x++) {
      const band = Math.abs(x / width - y / height) < 0.15;
      rows.set(band ? [40, 40, 90] : [245, 160, 40], row + 1 + x * 3);
    }
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// --- the core ------------------------------------------------------------------------------

async function startWeb(dataDir) {
  if (!existsSync(WEB)) throw new Error(`${WEB} is missing: build the project first`);
  const child = spawn(WEB, ["--port", "0", "--data-dir", dataDir], {
    cwd: ROOT,
    stdio: ["ignore", "pipe", "pipe"],
  });
  // tavrel-web prints "Listening on http://127.0.0.1:PORT/" once it is ready.
  const url = await new Promise((resolve, reject) => {
    let seen = "";
    const onData = (data) => {
      seen += data.toString();
      const m = /http:\/\/127\.0\.0\.1:\d+/.exec(seen);
      if (m) resolve(m[0]);
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", onData);
    child.on("exit", (code) => reject(new Error(`tavrel-web exited (${code}): ${seen}`)));
  });
  return { child, url };
}

export async function startDesignerSession() {
  const dataDir = await mkdtemp(path.join(tmpdir(), "tavrel-designer-e2e-"));
  const web = await startWeb(dataDir);
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: CHROMIUM_ARGS,
  });
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const pageErrors = [];
  page.on("pageerror", (e) => pageErrors.push(e.message));
  // An alert (failed picture import) must not block the page; keep its text for the tests.
  const alerts = [];
  page.on("dialog", async (d) => {
    alerts.push(d.message());
    await d.dismiss();
  });
  await page.goto(web.url);
  await page.locator('button[title="Create new stamp"]').waitFor();

  const post = async (route, body) => {
    const response = await fetch(web.url + route, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(text);
    return text === "" ? null : JSON.parse(text);
  };

  return {
    page,
    alerts,
    pageErrors,
    dataDir,
    invoke: (cmd, args = {}) => post("/ipc", { cmd, args }),
    // The shell answers its dialogs from a queue, in order; null cancels one.
    answerNextDialog: (file) => post("/__test/dialog-answers", { answers: [file] }),
    cancelNextDialog: () => post("/__test/dialog-answers", { answers: [null] }),
    async writePng(name, width, height) {
      const file = path.join(dataDir, name);
      await writeFile(file, makePng(width, height));
      return file;
    },
    async close() {
      await browser.close();
      web.child.kill();
      await rm(dataDir, { recursive: true, force: true });
    },
  };
}
