// Session for the designer's browser tests: tavrel-web on a fresh data folder, Debian's
// Chromium on its page, the command call, queued dialog answers and PNG fixtures.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./support/chromium";
import { startWebShell, type WebShell } from "./support/web-shell";

export interface DesignerSession {
  page: Page;
  shell: WebShell;
  alerts: string[];
  pageErrors: string[];
  /** The command's result; throws with the error text when it fails. */
  invoke<T = unknown>(cmd: string, args?: object): Promise<T>;
  answerNextDialog(path: string | null): Promise<void>;
  writePng(name: string, width: number, height: number): string;
  close(): Promise<void>;
}

export async function startDesignerSession(): Promise<DesignerSession> {
  const shell = await startWebShell();
  const browser: Browser = await launchChromium();
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const pageErrors: string[] = [];
  page.on("pageerror", (e) => pageErrors.push(e.message));
  // A failed picture import shows an alert; dismiss it so the page never blocks.
  const alerts: string[] = [];
  page.on("dialog", async (d) => {
    alerts.push(d.message());
    await d.dismiss();
  });
  await page.goto(shell.url);
  await page.locator('button[title="Create new stamp"]').waitFor();
  return {
    page,
    shell,
    alerts,
    pageErrors,
    async invoke<T>(cmd: string, args: object = {}) {
      const r = await shell.ipc(cmd, args);
      if (r.status !== 200) throw new Error(String(r.body));
      return r.body as T;
    },
    answerNextDialog: (path) => shell.queueDialogAnswers([path]),
    writePng(name, width, height) {
      const file = join(shell.dataDir, name);
      writeFileSync(file, makePng(width, height));
      return file;
    },
    async close() {
      await browser.close();
      await shell.stop();
    },
  };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const head = Buffer.alloc(4);
  head.writeUInt32BE(data.length);
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(body));
  return Buffer.concat([head, body, tail]);
}

/** An RGB PNG: orange with a dark diagonal band, so that scaling and placement show. */
export function makePng(width: number, height: number): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  const stride = width * 3 + 1;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const band = Math.abs(x / width - y / height) < 0.15;
      rows.set(band ? [40, 40, 90] : [245, 160, 40], y * stride + 1 + x * 3);
    }
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
