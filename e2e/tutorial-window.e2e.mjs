// The tutorial server of the real window (build/tavrel under its own Xvfb), driven over
// the loopback line protocol as an outside tutorial tool would.
import { afterAll, beforeAll, describe, it } from "vitest";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../", import.meta.url));
const app = process.env.TAVREL_APP ?? path.join(root, "build/tavrel");
const MINIMAL = path.join(root, "tests/corpus/letter-minimal.pdf");
const missing = !existsSync(app)
  ? `${app} is not built`
  : !readFileSync(app).includes("Listening on 127.0.0.1:")
    ? `${app} has no tutorial server`
    : null;

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** Sends raw text and collects `count` reply lines (or what came before the socket closed). */
function exchange(text, count = 1, waitMs = 20000) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(9876, "127.0.0.1");
    const lines = [];
    let buffer = "";
    const done = () => {
      socket.destroy();
      resolve(lines);
    };
    const timer = setTimeout(done, waitMs);
    socket.on("connect", () => socket.write(text));
    socket.on("data", (d) => {
      buffer += d;
      let nl;
      while ((nl = buffer.indexOf("\n")) >= 0) {
        lines.push(JSON.parse(buffer.slice(0, nl)));
        buffer = buffer.slice(nl + 1);
      }
      if (lines.length >= count) {
        clearTimeout(timer);
        done();
      }
    });
    socket.on("close", () => {
      clearTimeout(timer);
      resolve(lines);
    });
    socket.on("error", reject);
  });
}
const ask = async (request) => (await exchange(JSON.stringify(request) + "\n"))[0];

describe.skipIf(missing !== null)("tutorial server of the real window", () => {
  const display = ":" + (80 + (process.pid % 9));
  let xvfb;
  let tavrel;
  let home;

  beforeAll(async () => {
    home = await mkdtemp(path.join(os.tmpdir(), "tavrel-tutorial-"));
    const env = {
      ...process.env,
      DISPLAY: display,
      HOME: home,
      XDG_DATA_HOME: path.join(home, ".local/share"),
      GSETTINGS_BACKEND: "memory",
      NO_AT_BRIDGE: "1",
    };
    xvfb = spawn("Xvfb", [display, "-screen", "0", "1400x1000x24", "-nolisten", "tcp"], {
      stdio: "ignore",
    });
    for (let i = 0; ; i++) {
      try {
        execFileSync("xdpyinfo", [], { env, stdio: "ignore" });
        break;
      } catch {
        if (i > 200) throw new Error("Xvfb did not start");
        await pause(100);
      }
    }
    tavrel = spawn(app, [], { env, stdio: "ignore" });
    // the server answers ping at once; scripts need the page and its hooks
    for (let i = 0; ; i++) {
      try {
        if (
          (await ask({ type: "eval", js: "return typeof window.__tutorial_invoke" })) === "function"
        )
          break;
      } catch {
        // not listening yet
      }
      if (i > 100) throw new Error("the page never installed its hooks");
      await pause(300);
    }
  }, 60000);

  afterAll(async () => {
    tavrel?.kill();
    xvfb?.kill();
    await rm(home, { recursive: true, force: true });
  });

  it("answers ping, eval, a throwing script and queries", async () => {
    assert.deepEqual(await ask({ type: "ping" }), { ok: true });
    assert.equal(await ask({ type: "eval", js: "return 1+1" }), 2);
    const thrown = await ask({ type: "eval", js: "throw new Error('boom')" });
    assert.match(thrown.__error, /boom/);
    const rect = await ask({ type: "query", selector: '[data-testid="open-pdf"]' });
    for (const key of ["x", "y", "width", "height"]) assert.equal(typeof rect[key], "number");
    assert.ok(rect.width > 0 && rect.height > 0);
    const none = await ask({ type: "query", selector: '[data-testid="no-such-thing"]' });
    assert.match(none.__error, /not found/);
  });

  it("invokes commands and opens a corpus file through the page's hook", async () => {
    const stamps = await ask({ type: "invoke", command: "get_stamps", args: {} });
    assert.ok(Array.isArray(stamps) && stamps.some((t) => t.id === "paid"));
    const info = await ask({
      type: "eval",
      js: `return window.__tutorial_open_file(${JSON.stringify(MINIMAL)})`,
    });
    assert.equal(info.page_count, 1);
    for (let i = 0; i < 100; i++) {
      if (
        (await ask({ type: "eval", js: "return !!document.querySelector('.page-image')" })) === true
      )
        return;
      await pause(100);
    }
    assert.fail("the opened page never showed");
  });

  it("skips blank lines and answers two lines of one packet in order", async () => {
    const replies = await exchange(
      '\n{"type":"eval","js":"return 1"}\n\n{"type":"eval","js":"return 2"}\n',
      2,
    );
    assert.deepEqual(replies, [1, 2]);
  });

  it("answers a never-finishing script with a timeout and then serves the next request", async () => {
    const [reply] = await exchange(
      JSON.stringify({ type: "eval", js: "return new Promise(() => {})" }) + "\n",
      1,
      30000,
    );
    assert.deepEqual(reply, { error: "timeout" });
    assert.equal(await ask({ type: "eval", js: "return 40+2" }), 42);
  }, 40000);
});
