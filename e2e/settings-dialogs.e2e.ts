// The settings menu's About and feedback dialogs in Chromium against build/tavrel-web. The
// product site is not reachable from here, so the update check ends in its error state.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/chromium";
import { startWebShell, type WebShell } from "./support/web-shell";

let shell: WebShell;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  shell = await startWebShell();
  browser = await launchChromium();
  page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  await page.goto(shell.url);
  await page.getByTestId("settings").waitFor();
});

afterAll(async () => {
  await browser?.close();
  await shell?.stop();
});

describe("settings dialogs", () => {
  it("About shows the version and settles the update check", async () => {
    await page.getByTestId("settings").click();
    await page.getByText("About Tavrel").click();
    const about = page.getByTestId("about-dialog");
    await about.waitFor();
    await expect.poll(() => about.textContent()).toContain("0.6.15");
    const status = page.getByTestId("update-status");
    await expect.poll(() => status.textContent(), { timeout: 20000 }).not.toMatch(/checking/i);
    await about.getByRole("button", { name: "Close" }).click();
    await about.waitFor({ state: "detached" });
  });

  it("Send Feedback opens the form and Cancel closes it", async () => {
    await page.getByTestId("settings").click();
    await page.getByText("Send Feedback").click();
    const form = page.getByTestId("feedback-dialog");
    await form.waitFor();
    expect(await page.getByTestId("feedback-file").count()).toBe(1);
    await form.getByText("Cancel").click();
    await form.waitFor({ state: "detached" });
  });
});
