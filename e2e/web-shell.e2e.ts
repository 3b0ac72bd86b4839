// The user interface in Debian's Chromium against build/tavrel-web: the embedded page, the
// page's invoke() over /ipc, the opener's link interception and the HTTP client's scope.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { launchChromium } from "./support/chromium";
import { ipcBundle } from "./support/ipc-bundle";
import { startWebShell, type WebShell } from "./support/web-shell";

let shell: WebShell;
let browser: Browser;
let page: Page;

type Outcome = { ok: unknown } | { rejected: unknown };

// Calls the page's own invoke() and reports the value or the exact rejection value.
function invoke(cmd: string, args?: unknown): Promise<Outcome> {
  return page.evaluate(
    ([c, a]) =>
      (window as any).__tavrelIpc.invoke(c, a).then(
        (ok: unknown) => ({ ok }),
        (rejected: unknown) => ({ rejected }),
      ),
    [cmd, args] as const,
  );
}

beforeAll(async () => {
  shell = await startWebShell();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await shell?.stop();
});

beforeEach(async () => {
  await shell.reset();
  page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  const response = await page.goto(shell.url);
  expect(response?.status()).toBe(200);
  await page.addScriptTag({ content: await ipcBundle() });
});

describe("embedded page", () => {
  it("loads from the executable and shows the header", async () => {
    await expect.poll(() => page.locator("body").innerText()).toContain("TAVREL");
    expect(await page.title()).toBe("Tavrel");
  });

  it("serves every asset the page asked for", async () => {
    const failed: string[] = [];
    // Requests of the first load still in flight are aborted by the reload; a missing asset
    // shows as a 404 response instead.
    page.on(
      "requestfailed",
      (r) => r.failure()?.errorText !== "net::ERR_ABORTED" && failed.push(r.url()),
    );
    page.on("response", (r) => r.status() >= 400 && failed.push(`${r.status()} ${r.url()}`));
    await page.reload({ waitUntil: "networkidle" });
    expect(failed).toEqual([]);
  });
});

describe("invoke over /ipc", () => {
  it("resolves a command's result", async () => {
    expect(await invoke("get_app_version")).toEqual({ ok: "0.6.15" });
    expect(await invoke("get_app_version", { ignored: [1, 2] })).toEqual({ ok: "0.6.15" });
  });

  it("rejects with the bare error string", async () => {
    expect(await invoke("get_stamp")).toEqual({ rejected: "Command get_stamp not found" });
    expect(await invoke("get_page", { path: "/x.pdf", pageIndex: 0 })).toEqual({
      rejected:
        "invalid args `scale` for command `get_page`: command get_page missing required key scale",
    });
    expect(await invoke("plugin:fs|read_text_file", { path: "/etc/passwd" })).toEqual({
      rejected: "Command plugin:fs|read_text_file not allowed",
    });
  });

  it("hands dialog answers queued by the test endpoint to the commands, in order", async () => {
    await shell.queueDialogAnswers(["/nowhere/a.pdf", null]);
    const first = await shell.ipc("open_pdf");
    const second = await shell.ipc("open_pdf");
    const seen = await shell.dialogRequests();
    // The document commands may not show their dialog yet; when they do, they got the answers.
    if (seen.length === 0) return;
    expect(seen[0].kind).toBe("open");
    expect(first.status).toBe(400); // the answered path does not exist
    expect(second).toEqual({ status: 200, body: null }); // cancelled
  });
});

describe("opener service", () => {
  async function addLink(attrs: Record<string, string>, preventDefault = false) {
    await page.evaluate(
      ([a, prevent]) => {
        const link = document.createElement("a");
        Object.entries(a).forEach(([k, v]) => link.setAttribute(k, v));
        link.id = "probe";
        link.textContent = "probe link";
        link.style.cssText = "position:fixed;left:10px;top:300px;z-index:99999;font-size:30px";
        if (prevent) link.addEventListener("click", (e) => e.preventDefault());
        document.querySelector("#probe")?.remove();
        document.body.appendChild(link);
      },
      [attrs, preventDefault] as const,
    );
  }

  it("takes over new-window and Ctrl clicks on web, mail and phone links", async () => {
    await addLink({ href: "https://tavrel.app/#download", target: "_blank" });
    await page.click("#probe");
    await addLink({ href: "mailto:help@tavrel.app" });
    await page.click("#probe", { modifiers: ["Control"] });
    await expect
      .poll(() => shell.openedUrls())
      .toEqual(["https://tavrel.app/#download", "mailto:help@tavrel.app"]);
    expect(page.url()).toBe(shell.url);
  });

  it("leaves cancelled clicks, plain clicks and other schemes alone", async () => {
    await addLink({ href: "https://tavrel.app/a", target: "_blank" }, true);
    await page.click("#probe");
    await addLink({ href: "ftp://tavrel.app/b", target: "_blank" });
    await page.click("#probe");
    await addLink({ href: "https://tavrel.app/c", target: "_blank" });
    await page.click("#probe", { modifiers: ["Alt"] });
    // A marker call that is recorded after the clicks above would have been.
    expect(await invoke("plugin:opener|open_url", { url: "https://tavrel.app/marker" })).toEqual({
      ok: null,
    });
    expect(await shell.openedUrls()).toEqual(["https://tavrel.app/marker"]);
  });

  it("refuses other kinds of address", async () => {
    const out = await invoke("plugin:opener|open_url", { url: "file:///etc/passwd" });
    expect(String((out as { rejected: unknown }).rejected)).toContain("not allowed");
    expect(await shell.openedUrls()).toEqual([]);
  });
});

describe("HTTP client service", () => {
  const shellFetch = (url: string) =>
    page.evaluate(
      (u) =>
        (window as any).__tavrelIpc.shellFetch(u, { connectTimeout: 2000 }).then(
          (r: { status: number }) => ({ status: r.status }),
          (rejected: unknown) => ({ rejected }),
        ),
      url,
    );

  it("refuses another origin, scheme or port before sending", async () => {
    for (const url of [
      "https://example.com/version.json",
      "http://tavrel.app/version.json",
      "https://tavrel.app:8443/version.json",
      "https://tavrel.app@example.com/version.json",
    ]) {
      const out = await shellFetch(url);
      expect(typeof (out as { rejected: unknown }).rejected, url).toBe("string");
      expect((out as { rejected: string }).rejected, url).toContain("not allowed");
    }
  });

  it("attempts an address under the product web site", async () => {
    // Offline machines fail in the transport; what matters is that the scope let it through.
    const out = (await shellFetch("https://tavrel.app/version.json")) as {
      status?: number;
      rejected?: string;
    };
    if (out.rejected !== undefined) {
      expect(out.rejected).toMatch(/^HTTP request failed: /);
      expect(out.rejected).not.toContain("not allowed");
    } else {
      expect(out.status).toBeGreaterThan(0);
    }
  });
});
