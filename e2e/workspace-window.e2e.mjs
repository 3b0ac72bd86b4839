// Open, place and save once in the real window (build/tavrel under Xvfb), native file
// chooser included. Elements are found through the tutorial server's "query" and clicked
// with real X events, since GTK ignores synthetic ones.
import { afterAll, afterEach, beforeAll, beforeEach, describe, it } from "vitest";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { coreUnavailable } from "./support/cliCore.mjs";
import { sampleStamps } from "./support/stamps.mjs";
import { stampRects } from "./support/pdfCheck.mjs";

const root = fileURLToPath(new URL("../", import.meta.url));
const app = process.env.TAVREL_APP ?? path.join(root, "build/tavrel");
const MINIMAL = path.join(root, "tests/corpus/letter-minimal.pdf");
// its own id and name so the installed defaults cannot clash
const PAID = { ...sampleStamps[0], id: "e2e_marker", name: "E2E Marker" };

// The window is found and driven through the tutorial server; a build without it cannot run this.
const hasTutorialServer = () => readFileSync(app).includes("Listening on 127.0.0.1:");
const missing = !existsSync(app)
  ? `${app} is not built`
  : !hasTutorialServer()
    ? `${app} has no tutorial server`
    : await coreUnavailable([["get_stamps"], ["save_pdf", { sourcePath: MINIMAL, stamps: [] }]]);

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

/** One request to the tutorial server, one reply line back. */
function tutorial(request) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(9876, "127.0.0.1");
    let buffer = "";
    socket.on("connect", () => socket.write(JSON.stringify(request) + "\n"));
    socket.on("data", (d) => {
      buffer += d;
      const nl = buffer.indexOf("\n");
      if (nl >= 0) {
        socket.end();
        resolve(JSON.parse(buffer.slice(0, nl)));
      }
    });
    socket.on("error", reject);
  });
}

async function until(what, fn) {
  for (;;) {
    try {
      const v = await fn();
      if (v) return v;
    } catch {
      // not yet
    }
    await pause(100);
    if (what.deadline && Date.now() > what.deadline)
      throw new Error(`gave up waiting for ${what.name}`);
  }
}

describe.skipIf(missing !== null)("workspace in the real window", () => {
  const display = ":" + (90 + (process.pid % 9));
  let xvfb;
  let tavrel;
  let home;
  let env;

  const x = (...args) => execFileSync("xdotool", args, { env, encoding: "utf8" }).trim();

  beforeAll(async () => {
    home = await mkdtemp(path.join(os.tmpdir(), "tavrel-home-"));
    env = {
      ...process.env,
      DISPLAY: display,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_DATA_HOME: path.join(home, ".local/share"),
      GSETTINGS_BACKEND: "memory",
      NO_AT_BRIDGE: "1",
    };
    xvfb = spawn("Xvfb", [display, "-screen", "0", "1400x1000x24", "-nolisten", "tcp"], {
      stdio: "ignore",
    });
    await until(
      { name: "Xvfb", deadline: Date.now() + 20000 },
      () => execFileSync("xdpyinfo", [], { env, stdio: "ignore" }) || true,
    );
    tavrel = spawn(app, [], { env, stdio: ["ignore", "ignore", "pipe"] });
    tavrel.stderr.on("data", () => {});
    await until(
      { name: "tutorial server", deadline: Date.now() + 30000 },
      async () => (await tutorial({ type: "ping" })).ok,
    );
    // the server answers before the page has loaded and installed its hooks
    await until(
      { name: "page hooks", deadline: Date.now() + 30000 },
      async () =>
        (await tutorial({ type: "eval", js: "return typeof window.__tutorial_invoke" })) ===
        "function",
    );
  });

  afterAll(async () => {
    tavrel?.kill();
    xvfb?.kill();
    await rm(home, { recursive: true, force: true });
  });

  /** The main window's client area origin on the screen. */
  function windowOrigin() {
    const ids = x("search", "--onlyvisible", "--pid", String(tavrel.pid))
      .split("\n")
      .filter(Boolean);
    let best = null;
    for (const id of ids) {
      const info = execFileSync("xwininfo", ["-id", id], { env, encoding: "utf8" });
      const num = (k) => Number(new RegExp(`${k}:\\s+(-?\\d+)`).exec(info)[1]);
      const w = {
        id,
        x: num("Absolute upper-left X"),
        y: num("Absolute upper-left Y"),
        area: num("Width") * num("Height"),
      };
      if (!best || w.area > best.area) best = w;
    }
    return best;
  }

  async function clickElement(selector, offset) {
    const r = await until({ name: selector, deadline: Date.now() + 15000 }, async () => {
      const q = await tutorial({ type: "query", selector });
      return q.__error ? null : q;
    });
    const w = windowOrigin();
    const [dx, dy] = offset ?? [r.width / 2, r.height / 2];
    x(
      "mousemove",
      "--sync",
      String(Math.round(w.x + r.x + dx)),
      String(Math.round(w.y + r.y + dy)),
      "click",
      "1",
    );
    return r;
  }

  function chooserWindow() {
    const ids = x("search", "--onlyvisible", "--pid", String(tavrel.pid))
      .split("\n")
      .filter(Boolean);
    return ids.find((id) =>
      /GtkFileChooserDialog/.test(
        execFileSync("xprop", ["-id", id, "WM_WINDOW_ROLE"], { env, encoding: "utf8" }),
      ),
    );
  }

  async function answerChooser(keys, file) {
    const id = await until({ name: "file chooser", deadline: Date.now() + 15000 }, chooserWindow);
    x("mousemove", "5", "995"); // park the pointer away from tooltips
    x("windowfocus", "--sync", id);
    x("key", keys);
    x("type", "--delay", "5", file);
    await pause(300); // the location entry drops a Return that comes at once
    x("key", "Return");
  }

  // An eval script is a function body: its value comes back only through return.
  const evalJs = (js) => tutorial({ type: "eval", js: `return ${js}` });

  it("opens a PDF through the native dialog, places a stamp and saves it", async () => {
    await tutorial({ type: "invoke", command: "save_stamp_template", args: { template: PAID } });
    await evalJs("window.__tutorial_reload_stamps()");

    await clickElement('[data-testid="open-pdf"]');
    await answerChooser("ctrl+l", MINIMAL);
    await until(
      { name: "page image", deadline: Date.now() + 20000 },
      async () => (await evalJs("!!document.querySelector('.page-image')")) === true,
    );

    await clickElement('[data-testid="stamp-e2e-marker"]');
    await clickElement('[data-testid="page-container"]', [306, 396]);
    await clickElement('[data-testid="place-stamp"]');
    assert.equal(
      await evalJs("document.querySelectorAll('[data-testid=\"placed-stamp\"]').length"),
      1,
    );

    const out = path.join(home, "stamped.pdf");
    await clickElement('[data-testid="save-as"]');
    await answerChooser("ctrl+a", out);
    await until(
      { name: "saved file", deadline: Date.now() + 20000 },
      async () =>
        existsSync(out) &&
        (await evalJs("!document.querySelector('[data-testid=\"busy-bar\"]')")) === true,
    );
    const rects = stampRects(out);
    assert.equal(rects.length, 1);
    rects[0].forEach((v, i) =>
      assert.ok(Math.abs(v - [226, 396, 386, 456][i]) < 0.01, `/Rect ${rects[0]}`),
    );
  });
});
