// The workspace in Chromium on the real core (tavrel-web, or tavrel-cli per command):
// what the user places is where the saved and the flattened files put it, read back with
// qpdf and drawn with pdftoppm, on an upright and on a turned page.
import { afterAll, afterEach, beforeAll, beforeEach, describe, it } from "vitest";
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { coreUnavailable, startRealCore } from "./support/cliCore.mjs";
import { redInkBox, stampRects } from "./support/pdfCheck.mjs";
import { launchBrowser, openApp } from "./support/browser.mjs";
import { sampleStamps } from "./support/stamps.mjs";

const corpus = new URL("../tests/corpus/", import.meta.url).pathname;
const MINIMAL = corpus + "letter-minimal.pdf";
const ROTATED = corpus + "rotate-90-inherited.pdf";
const SIGNED = corpus + "signed-reason.pdf";
// 160 × 60, red frame and text; its own id and name so the installed defaults cannot clash
const PAID = { ...sampleStamps[0], id: "e2e_marker", name: "E2E Marker" };

const missing = await coreUnavailable([
  ["get_stamps"],
  ["open_pdf_direct", { path: MINIMAL }],
  ["get_page", { path: MINIMAL, pageIndex: 0, scale: 1 }],
  ["save_pdf", { sourcePath: MINIMAL, stamps: [] }],
  ["flatten_pdf", { sourcePath: MINIMAL, stamps: [] }],
]);

function assertNear(actual, expected, tolerance, what) {
  for (const k of Object.keys(expected)) {
    assert.ok(
      Math.abs(actual[k] - expected[k]) <= tolerance,
      `${what} ${k}: ${actual[k]} is not within ${tolerance} of ${expected[k]}`,
    );
  }
}

describe.skipIf(missing !== null)("workspace on the real core", () => {
  let browser;
  let core;
  let page;
  let context;
  let errors;
  let outDir;

  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterAll(async () => browser?.close());
  beforeEach(async () => {
    core = await startRealCore();
    outDir = await mkdtemp(path.join(os.tmpdir(), "tavrel-out-"));
    ({ page, context, errors } = await openApp(browser, core.url));
    await page.evaluate(async (t) => {
      await window.__tutorial_invoke("save_stamp_template", { template: t });
      await window.__tutorial_reload_stamps();
    }, PAID);
    await page.getByTestId("stamp-e2e-marker").waitFor();
  });
  afterEach(async () => {
    await context.close();
    await core.close();
    await rm(outDir, { recursive: true, force: true });
    assert.deepEqual(errors, []);
  });

  async function openDocument(file) {
    await core.answerDialogs(file);
    const rendered = page.waitForResponse(
      (r) => r.url().endsWith("/ipc") && JSON.parse(r.request().postData()).cmd === "get_page",
    );
    await page.getByTestId("open-pdf").click();
    await rendered;
    await page.locator(".page-image").waitFor();
  }

  async function placePaid(px, py) {
    await page.getByTestId("stamp-e2e-marker").click();
    const box = await page.getByTestId("page-container").boundingBox();
    await page.mouse.click(box.x + px, box.y + py);
    await page.getByTestId("place-stamp").click();
  }

  async function saveTo(button, name) {
    const out = path.join(outDir, name);
    await core.answerDialogs(out);
    await page.getByTestId(button).click();
    await page.getByTestId("busy-bar").waitFor({ state: "detached" });
    assert.equal(await page.getByTestId("error-toast").count(), 0);
    return out;
  }

  it("saves and flattens an upright page where the stamp was placed", async () => {
    await openDocument(MINIMAL);
    await page.locator('img[alt="Page 1"]').waitFor();
    await placePaid(306, 396); // bottom-middle at page point (306, 396)
    const saved = await saveTo("save-as", "stamped.pdf");
    const [rect] = stampRects(saved);
    assertNear(rect, [226, 396, 386, 456], 0.01, "/Rect");
    // drawn on the page where it was shown: 226..386 across, 336..396 down
    assertNear(redInkBox(saved), { left: 226, top: 336, right: 386, bottom: 396 }, 3, "saved ink");

    const flat = await saveTo("flatten-save", "flat.pdf");
    assert.deepEqual(stampRects(flat), []);
    assertNear(
      redInkBox(flat),
      { left: 226, top: 336, right: 386, bottom: 396 },
      3,
      "flattened ink",
    );
    // the document and its stamp stay for another save
    assert.equal(await page.getByTestId("placed-stamp").count(), 1);
  });

  it("keeps a stamp where it was dropped on a page turned by 90°", async () => {
    await openDocument(ROTATED);
    const box = await page.getByTestId("page-container").boundingBox();
    assert.deepEqual([box.width, box.height], [792, 612]);
    await placePaid(400, 300); // shown at 320..480 × 240..300
    const saved = await saveTo("save-as", "rotated.pdf");
    const [rect] = stampRects(saved);
    assertNear(rect, [240, 320, 300, 480], 0.01, "/Rect");
    assertNear(redInkBox(saved), { left: 320, top: 240, right: 480, bottom: 300 }, 3, "saved ink");
    const flat = await saveTo("flatten-save", "rotated-flat.pdf");
    assertNear(
      redInkBox(flat),
      { left: 320, top: 240, right: 480, bottom: 300 },
      3,
      "flattened ink",
    );
  });

  it("warns about signatures, keeps the previous document on Cancel, and shows the core's open error", async () => {
    await openDocument(MINIMAL);
    await placePaid(300, 300);
    await core.answerDialogs(SIGNED);
    await page.getByTestId("open-pdf").click();
    await page.getByText("Digitally Signed PDF").waitFor();
    await page.getByRole("button", { name: "Cancel" }).click();
    assert.equal(await page.getByTestId("placed-stamp").count(), 1);

    const broken = path.join(outDir, "broken.pdf");
    await writeFile(broken, "this is not a PDF\n");
    await core.answerDialogs(broken);
    await page.getByTestId("open-pdf").click();
    const toast = page.getByTestId("error-toast");
    await toast.waitFor();
    assert.match(await toast.textContent(), /^Failed to open PDF: /);
    assert.equal(await page.getByTestId("placed-stamp").count(), 1);
  });
});
