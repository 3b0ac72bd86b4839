// The real desktop window under Xvfb: build/tavrel driven through WebKitWebDriver (the app
// allows automation only when started with --automation) and real X events from xdotool.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ipcBundle } from "./support/ipc-bundle";
import { buildDir, repoRoot, resultsDir, tempDir } from "./support/paths";
import {
  startWindow,
  visibleWindows,
  waitFor,
  windowGeometry,
  xdotool,
  type WindowSession,
} from "./support/window-driver.mjs";

const tavrel = join(buildDir, "tavrel");
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe("tavrel without a display", () => {
  it("says so and exits with status 101", () => {
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(tavrel, ["--data-dir", tempDir("nodisplay")], { env, encoding: "utf8" });
    expect(run.status).toBe(101);
    expect(run.stderr).toMatch(/^error while running Tavrel: /);
  });
});

describe("tavrel window", () => {
  let app: WindowSession;

  const invoke = (cmd: string, args: unknown = {}) =>
    app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__tavrelIpc.invoke(arguments[0], arguments[1]).then((ok) => done({ ok }), (rejected) => done({ rejected }));`,
      [cmd, args],
    );

  beforeAll(async () => {
    expect(existsSync(tavrel), `${tavrel} is missing; build first`).toBe(true);
    app = await startWindow({ buildDir, dataDir: tempDir("window") });
    await waitFor("the page", async () =>
      (await app.execute("return document.readyState")) === "complete" ? true : undefined,
    );
    await app.execute(await ipcBundle());
  });

  afterAll(async () => {
    await app?.stop();
  });

  it("is one window titled Tavrel, labelled main, with an inner size of 1200 x 800", () => {
    const windows = visibleWindows("^Tavrel$");
    expect(windows.map((w: { role: string }) => w.role)).toEqual(["main"]);
    expect(windowGeometry(app.windowId)).toEqual({ width: 1200, height: 800 });
  });

  it("shows the page served from the embedded assets, header included", async () => {
    expect(await app.url()).toBe("tavrel://localhost/index.html");
    const header = await waitFor("the header", async () => {
      const r = await app.execute(`
        const el = [...document.querySelectorAll("body *")].find((e) => e.children.length <= 2 && /^TAVREL$/.test(e.innerText.trim()));
        if (!el) return null;
        const b = el.getBoundingClientRect();
        return { top: b.top, height: b.height };`);
      return r ?? undefined;
    });
    expect(header.top).toBeLessThan(100);
    expect(header.height).toBeGreaterThan(0);
    const png: Buffer = await app.screenshot();
    mkdirSync(resultsDir, { recursive: true });
    writeFileSync(join(resultsDir, "window.png"), png);
    // PNG header: width and height of the web view's picture.
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([1200, 800]);
  });

  it("round-trips commands through the WebKit message handler", async () => {
    expect(await invoke("get_app_version")).toEqual({ ok: "0.6.15" });
    expect(await invoke("get_stamp")).toEqual({ rejected: "Command get_stamp not found" });
    expect(await invoke("get_page", { path: "/x.pdf" })).toEqual({
      rejected:
        "invalid args `pageIndex` for command `get_page`: command get_page missing required key pageIndex",
    });
    const fetched = await invoke("plugin:http|fetch", {
      clientConfig: { url: "https://example.com/" },
    });
    expect(fetched.rejected).toContain("not allowed");
  });

  it("keeps answering commands while a native dialog is open, and takes its answer", async (ctx) => {
    await app.execute(
      `window.__dialog = undefined;
       window.__tavrelIpc.invoke("open_pdf").then((ok) => (window.__dialog = { ok }), (rejected) => (window.__dialog = { rejected }));`,
    );
    const found = await waitFor("the open dialog or the command's answer", async () => {
      const chooser = visibleWindows().find(
        (w: { role: string; pid: number }) =>
          w.role === "GtkFileChooserDialog" && w.pid === app.pid,
      );
      if (chooser) return { chooser };
      const answered = await app.execute("return window.__dialog ?? null");
      return answered ? { answered } : undefined;
    });
    if (found.answered) {
      // open_pdf answered without a dialog: the document commands are not in this build yet
      // (the dialog service itself is covered by dialogs.e2e.ts).
      expect(found.answered.rejected).toBeTypeOf("string");
      ctx.skip();
    }
    // The window stays responsive: a synchronous command answers while the dialog is open.
    expect(await invoke("get_app_version")).toEqual({ ok: "0.6.15" });
    const pdf = join(repoRoot, "tests/corpus", "letter-minimal.pdf");
    xdotool("windowfocus", "--sync", found.chooser.id);
    xdotool("key", "--clearmodifiers", "ctrl+l");
    xdotool("type", "--delay", "20", pdf);
    await sleep(300); // without this pause GTK drops the Return
    xdotool("key", "Return");
    const result = await waitFor(
      "the command's answer",
      async () => (await app.execute("return window.__dialog ?? null")) ?? undefined,
    );
    expect(result.ok?.path ?? result.rejected).toBe(pdf);
  });

  it("reports the time from process start to the first paint", async () => {
    const paint = await waitFor("a paint entry", async () => {
      const r = await app.execute(
        `const p = performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint");
         return p ? performance.timeOrigin + p.startTime : null;`,
      );
      return r ?? undefined;
    });
    const ms = Math.round(paint - app.startedAt);
    console.log(`tavrel: process start to first contentful paint: ${ms} ms`);
    expect(ms).toBeGreaterThan(0);
  });
});
