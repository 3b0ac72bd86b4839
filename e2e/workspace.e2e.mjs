// The workspace in Chromium against a stand-in core (e2e/support/fakeCore.mjs): page view,
// thumbnails, stamp panel, placement and what "Save As" sends. The real core's output files
// are checked in workspace-core.e2e.mjs.
import { afterAll, afterEach, beforeAll, beforeEach, describe, it } from "vitest";
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { startFakeCore } from "./support/fakeCore.mjs";
import { launchBrowser, openApp } from "./support/browser.mjs";
import { sampleStamps } from "./support/stamps.mjs";

const corpus = new URL("../tests/corpus/", import.meta.url).pathname;
const TRACEMONKEY = corpus + "multipage-tracemonkey-14p.pdf"; // 14 letter pages
const MINIMAL = corpus + "letter-minimal.pdf"; // 1 letter page
const SIGNED = corpus + "signed-reason.pdf";
const ROTATED = corpus + "rotate-90-inherited.pdf"; // letter, /Rotate 90

let core;
let browser;
let page;
let context;
let errors;

beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});
beforeEach(async () => {
  core = await startFakeCore({ stamps: sampleStamps });
  ({ page, context, errors } = await openApp(browser, core.url));
  await page.getByTestId("stamp-paid").waitFor();
});
afterEach(async () => {
  await context.close();
  await core.close();
  assert.deepEqual(errors, []);
});

/** Waits until the stand-in core has seen n calls of a command. */
async function waitForCalls(cmd, n) {
  while (core.calls(cmd).length < n) await new Promise((r) => setTimeout(r, 20));
}

/** Waits for the answer to the next call of a command that the page makes. */
function nextAnswer(cmd) {
  return page.waitForResponse(
    (r) => r.url().endsWith("/ipc") && JSON.parse(r.request().postData()).cmd === cmd,
  );
}

/** Opens a document through the dialog and, unless told not to, waits for its first page. */
async function openDocument(file, { waitForPage = true } = {}) {
  core.state.dialogAnswers.push(file);
  const rendered = waitForPage ? nextAnswer("get_page") : null;
  await page.getByTestId("open-pdf").click();
  if (rendered) {
    await rendered;
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  }
}

async function containerBox() {
  return page.getByTestId("page-container").boundingBox();
}

async function clickPage(px, py) {
  const box = await containerBox();
  await page.mouse.click(box.x + px, box.y + py);
}

async function sentStamps(button = "save-as") {
  await page.getByTestId(button).click();
  await page.getByTestId("busy-bar").waitFor({ state: "detached" });
  const calls = core.calls(button === "save-as" ? "save_pdf" : "flatten_pdf");
  return calls.at(-1).args;
}

async function placeByClick(card, px, py, fill = {}) {
  await page.getByTestId(card).click();
  await clickPage(px, py);
  for (const [key, value] of Object.entries(fill))
    await page.getByTestId(`field-${key}`).fill(value);
  await page.getByTestId("place-stamp").click();
}

// The number of library loads once the page has stopped asking for more.
async function waitForQuietLibrary() {
  let last = -1;
  for (let stable = 0; stable < 3;) {
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    const now = core.calls("get_stamps").length;
    stable = now === last ? stable + 1 : 0;
    last = now;
  }
}

describe("document and page view", () => {
  it("opens a document, shows its page and thumbnails, pages through it", async () => {
    await openDocument(TRACEMONKEY);
    await page.locator(".page-image").waitFor();
    assert.equal(await page.getByTestId("page-number").textContent(), "1 / 14");
    const box = await containerBox();
    assert.deepEqual([box.width, box.height], [612, 792]);
    assert.equal(await page.getByTestId("prev-page").isDisabled(), true);
    // thumbnails arrive one request at a time, in page order
    await page.locator('img[alt="Page 14"]').waitFor();
    const thumbs = core.calls("get_thumbnail").map((c) => c.args.pageIndex);
    assert.deepEqual(thumbs, [...Array(14).keys()]);

    await page.getByTestId("next-page").click();
    await page.getByTestId("thumbnail-13").click();
    assert.equal(await page.getByTestId("page-number").textContent(), "14 / 14");
    assert.equal(await page.getByTestId("next-page").isDisabled(), true);
    assert.match(await page.getByTestId("thumbnail-13").getAttribute("class"), /active/);
    assert.deepEqual(
      core.calls("get_page").map((c) => c.args.pageIndex),
      [0, 1, 13],
    );
  });

  it("issues one get_page per zoom step and shows the last one's image", async () => {
    await openDocument(MINIMAL);
    await page.locator(".page-image").waitFor();
    assert.equal(await page.getByTestId("prev-page").isDisabled(), true);
    assert.equal(await page.getByTestId("next-page").isDisabled(), true);
    const slider = page.getByTestId("zoom-slider");
    await slider.focus();
    for (let i = 0; i < 20; i++) await page.keyboard.press("ArrowRight"); // 1 → 2 in 0.05 steps
    assert.equal(await page.getByTestId("zoom-value").textContent(), "200%");
    await waitForCalls("get_page", 21);
    const scales = core.calls("get_page").map((c) => c.args.scale);
    assert.equal(scales.length, 21);
    assert.equal(scales.at(-1), 2);
    const box = await containerBox();
    assert.deepEqual([box.width, box.height], [1224, 1584]);
    await page.waitForFunction(() => document.querySelector(".page-image")?.naturalWidth === 1224);
  });

  it("keeps the newest page image when an older request answers last", async () => {
    await openDocument(TRACEMONKEY);
    await page.locator(".page-image").waitFor();
    const release = core.hold("get_page", (a) => a.pageIndex === 1);
    await page.getByTestId("next-page").click(); // page 2: held
    const page3 = nextAnswer("get_page");
    await page.getByTestId("next-page").click(); // page 3: answered
    await page3;
    const stale = nextAnswer("get_page");
    release();
    await stale;
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    const shown = await page.locator(".page-image").getAttribute("src");
    const { stdout } = await import("node:child_process").then(
      (cp) =>
        new Promise((r) =>
          cp.execFile(
            "pdftoppm",
            ["-png", "-r", "72", "-f", "3", "-l", "3", "-singlefile", TRACEMONKEY],
            { encoding: "buffer", maxBuffer: 1 << 26 },
            (_e, out) => r({ stdout: out }),
          ),
        ),
    );
    assert.equal(shown, "data:image/png;base64," + stdout.toString("base64"));
  });

  it("keeps a thumbnail that failed on Loading...", async () => {
    core.state.failures.get_thumbnail = "Failed to render page";
    await openDocument(TRACEMONKEY);
    await page.locator('img[alt="Page 14"]').waitFor();
    assert.equal(await page.getByTestId("thumbnail-0").textContent(), "Loading...1");
    assert.equal(await page.getByTestId("error-toast").count(), 0);
  });

  it("changes nothing when the open dialog is cancelled", async () => {
    await page.getByTestId("open-pdf").click();
    await page.getByTestId("busy-bar").waitFor({ state: "detached" });
    await page.getByText("Open a PDF to get started").waitFor();
    assert.equal(await page.getByTestId("error-toast").count(), 0);
  });

  it("shows a signed document only after Continue Anyway; Cancel keeps the previous one", async () => {
    await openDocument(TRACEMONKEY);
    await page.getByTestId("next-page").click();
    await placeByClick("stamp-paid", 300, 300);
    await openDocument(SIGNED, { waitForPage: false });
    const dialog = page.getByTestId("signature-warning");
    await dialog.getByText("Digitally Signed PDF").waitFor();
    await dialog
      .getByText(
        "This PDF contains digital signatures. Adding stamps will invalidate the existing signatures.",
      )
      .waitFor();
    await dialog.getByRole("button", { name: "Cancel" }).click();
    assert.equal(await page.getByTestId("page-number").textContent(), "2 / 14");
    assert.equal(await page.getByTestId("placed-stamp").count(), 1);

    await openDocument(SIGNED, { waitForPage: false });
    await page.getByRole("button", { name: "Continue Anyway" }).click();
    await page.getByTestId("page-number").filter({ hasText: "1 / 1" }).waitFor();
    assert.equal(await page.getByTestId("placed-stamp").count(), 0);
  });

  it("resets page and stamps but keeps the zoom for a second document", async () => {
    await openDocument(TRACEMONKEY);
    await page.getByTestId("zoom-slider").fill("1.5");
    await page.getByTestId("next-page").click();
    await placeByClick("stamp-paid", 300, 300);
    await openDocument(MINIMAL);
    await page.getByTestId("page-number").filter({ hasText: "1 / 1" }).waitFor();
    assert.equal(await page.getByTestId("zoom-value").textContent(), "150%");
    assert.equal(await page.getByTestId("placed-stamp").count(), 0);
    assert.equal(await page.getByTestId("save-as").isDisabled(), true);
  });
});

describe("error toast", () => {
  it("shows the core's text, lets a newer error replace it, and goes after five seconds", async () => {
    await page.clock.install();
    await page.reload();
    await page.getByTestId("stamp-paid").waitFor();
    core.state.failures.open_pdf = "Failed to open PDF: Incorrect password";
    await page.getByTestId("open-pdf").click();
    const toast = page.getByTestId("error-toast");
    await toast.filter({ hasText: "Failed to open PDF: Incorrect password" }).waitFor();
    await page.clock.runFor(3000);
    core.state.failures.get_stamps = "Failed to parse user templates: line 1";
    await page.evaluate(() => window.__tutorial_reload_stamps());
    await toast.filter({ hasText: "Failed to parse user templates: line 1" }).waitFor();
    await page.clock.runFor(4000); // the newer error has its own five seconds
    assert.equal(await toast.count(), 1);
    await page.clock.runFor(1100);
    await toast.waitFor({ state: "detached" });
  });
});

describe("placing stamps", () => {
  it("places by click through the field form with remembered values and today's date", async () => {
    core.state.fieldValues = { approver: "Ann Lee", date: "1/1/2000" };
    await openDocument(TRACEMONKEY);
    await page.getByTestId("stamp-approved").click();
    await page
      .getByTestId("arm-hint")
      .filter({ hasText: "Click page to place: Approved" })
      .waitFor();
    await clickPage(306, 396);
    const today = await page.evaluate(() => new Date().toLocaleDateString());
    await page.getByTestId("field-approver").and(page.locator('[value="Ann Lee"]')).waitFor();
    assert.equal(await page.getByTestId("field-date").inputValue(), today);
    assert.equal(
      await page.evaluate(() => document.activeElement?.dataset.testid),
      "field-approver",
    );
    await page.getByTestId("field-approver").fill("Bo Chen");
    await page.getByTestId("field-approver").press("Enter");

    assert.equal(await page.getByTestId("arm-hint").count(), 0);
    const saved = core.calls("save_field_values");
    assert.deepEqual(saved.at(-1).args.values, { approver: "Bo Chen", date: today });
    // 200 × 82 synthesized box, bottom-middle on the click: x = 306 − 100, y = 792 − 396
    const [stamp] = (await sentStamps()).stamps;
    assert.deepEqual(
      {
        x: stamp.x,
        y: stamp.y,
        w: stamp.width,
        h: stamp.height,
        page: stamp.page_index,
        fields: stamp.fields,
      },
      { x: 206, y: 396, w: 200, h: 82, page: 0, fields: { approver: "Bo Chen", date: today } },
    );
    assert.equal(stamp.rotation, null);
    assert.equal(stamp.color, "#1e8e3e");
    assert.equal(stamp.elements.length, 4);
    const drawn = await page.getByTestId("placed-stamp").boundingBox();
    const box = await containerBox();
    assert.deepEqual(
      [drawn.x - box.x, drawn.y - box.y, drawn.width, drawn.height],
      [206, 314, 200, 82],
    );
    await page.getByTestId("placed-stamp").getByText("Approver: Bo Chen").waitFor();
  });

  it("forgets what the form did not submit and cancels without placing", async () => {
    await openDocument(MINIMAL);
    await placeByClick("stamp-invoice-checked", 200, 200, { invoice: "INV-42" });
    await placeByClick("stamp-approved", 200, 400, { approver: "Ann" });
    await page.getByTestId("stamp-invoice-checked").click();
    const remembered = nextAnswer("get_field_values");
    await clickPage(200, 600);
    // the store now holds only the approver form's values
    assert.deepEqual(await (await remembered).json(), {
      approver: "Ann",
      date: await page.evaluate(() => new Date().toLocaleDateString()),
    });
    assert.equal(await page.getByTestId("field-invoice").inputValue(), "INV-");
    await page.getByRole("button", { name: "Cancel" }).click();
    assert.equal(await page.getByTestId("placed-stamp").count(), 2);
    assert.equal(await page.getByTestId("arm-hint").count(), 0);
    // the form opens even for a template without fields; a backdrop click cancels
    await page.getByTestId("stamp-paid").click();
    await clickPage(300, 300);
    await page.getByTestId("field-form").getByText("Paid").waitFor();
    await page.mouse.click(5, 400);
    assert.equal(await page.getByTestId("placed-stamp").count(), 2);
  });

  it("arms on click, disarms on a second click, and honours the 5 px drag threshold", async () => {
    const card = page.getByTestId("stamp-paid");
    const armed = async () => (await card.getAttribute("data-armed")) === "true";
    await card.click();
    assert.equal(await armed(), true);
    await page.getByTestId("stamp-draft").click();
    assert.equal(await armed(), false);
    assert.equal(await page.getByTestId("stamp-draft").getAttribute("data-armed"), "true");
    await page.getByTestId("stamp-draft").click();
    assert.equal(await page.getByTestId("stamp-draft").getAttribute("data-armed"), null);

    const b = await card.boundingBox();
    const press = async (dx) => {
      await page.mouse.move(b.x + 40, b.y + 15);
      await page.mouse.down();
      await page.mouse.move(b.x + 40 + dx, b.y + 15);
      await page.mouse.up();
    };
    await press(5);
    assert.equal(await armed(), true);
    await press(5);
    assert.equal(await armed(), false);
    await page.mouse.move(b.x + 40, b.y + 15);
    await page.mouse.down();
    await page.mouse.move(b.x + 46, b.y + 15);
    await page.getByTestId("drag-ghost").waitFor();
    await page.mouse.up();
    assert.equal(await armed(), false);
    await page.getByTestId("drag-ghost").waitFor({ state: "detached" });
  });

  it("drops from the panel: at once without fields, through the form with fields, nowhere off the page", async () => {
    await openDocument(MINIMAL);
    const box = await containerBox();
    const drag = async (card, x, y) => {
      const c = await page.getByTestId(card).boundingBox();
      await page.mouse.move(c.x + 30, c.y + 12);
      await page.mouse.down();
      await page.mouse.move(c.x + 60, c.y + 40);
      await page.mouse.move(x, y, { steps: 4 });
      return page.mouse;
    };
    let mouse = await drag("stamp-paid", box.x + 300, box.y + 500);
    assert.equal(await page.getByTestId("page-container").getAttribute("data-drag-over"), "true");
    assert.equal(await page.evaluate(() => document.body.classList.contains("no-select")), true);
    await mouse.up();
    assert.equal(await page.getByTestId("placed-stamp").count(), 1);
    assert.equal(await page.getByTestId("page-container").getAttribute("data-drag-over"), "false");

    mouse = await drag("stamp-approved", box.x + 300, box.y + 200);
    await mouse.up();
    await page.getByTestId("place-stamp").click();
    assert.equal(await page.getByTestId("placed-stamp").count(), 2);

    await page.getByTestId("stamp-draft").click(); // armed stays armed after a drop off the page
    const rail = await page.getByTestId("thumbnail-rail").boundingBox();
    mouse = await drag("stamp-paid", rail.x + 50, rail.y + 300);
    await mouse.up();
    assert.equal(await page.getByTestId("placed-stamp").count(), 2);
    assert.equal(await page.getByTestId("stamp-draft").getAttribute("data-armed"), "true");

    // a drop on the page disarms: 160 × 60 with its bottom-middle on the drop point
    const sent = (await sentStamps()).stamps;
    assert.deepEqual([sent[0].x, sent[0].y, sent[0].width, sent[0].height], [220, 292, 160, 60]);
    assert.equal(sent[1].template_id, "approved");
  });

  it("moves a placed stamp by pointer at zoom 2 and deletes it with ×", async () => {
    await openDocument(MINIMAL);
    await page.getByTestId("zoom-slider").fill("2");
    await placeByClick("stamp-paid", 400, 500); // page point (200, 542)
    const stamp = page.getByTestId("placed-stamp");
    const b = await stamp.boundingBox();
    await page.mouse.move(b.x + 20, b.y + 20);
    await page.mouse.down();
    await page.mouse.move(b.x + 25, b.y + 25);
    await page.mouse.move(b.x + 30, b.y + 30);
    await page.mouse.up();
    // the release ends a move, never a placement, even with a stamp armed
    await page.getByTestId("stamp-draft").click();
    await page.mouse.move(b.x + 30, b.y + 30);
    await page.mouse.down();
    await page.mouse.up();
    assert.equal(await page.getByTestId("field-form").count(), 0);
    await page.getByTestId("stamp-draft").click();

    const [moved] = (await sentStamps()).stamps;
    assert.deepEqual([moved.x, moved.y], [200 - 80 + 5, 542 - 5]);

    await stamp.hover();
    await stamp.getByTestId("delete-stamp").click();
    assert.equal(await page.getByTestId("placed-stamp").count(), 0);
    assert.equal(await page.getByTestId("save-as").isDisabled(), true);
    assert.equal(await page.getByTestId("flatten-save").isDisabled(), true);
  });

  it("touches only the moved stamp's elements while dragging it", async () => {
    await openDocument(MINIMAL);
    await placeByClick("stamp-paid", 150, 150);
    await placeByClick("stamp-draft", 400, 150);
    await placeByClick("stamp-approved", 300, 500, { approver: "Ann" });
    await page.evaluate(() => {
      window.__touched = new Set();
      new MutationObserver((records) => {
        for (const r of records) {
          const el = r.target.nodeType === 1 ? r.target : r.target.parentElement;
          window.__touched.add(
            el.closest("[data-stamp-id]")?.dataset.stampTemplate ?? el.className,
          );
        }
      }).observe(document.querySelector('[data-testid="page-container"]'), {
        subtree: true,
        attributes: true,
        childList: true,
        characterData: true,
      });
    });
    const draft = page.getByTestId("placed-stamp").nth(1);
    const b = await draft.boundingBox();
    const [cx, cy] = [b.x + b.width / 2, b.y + b.height / 2]; // it is turned: its corners are empty
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) await page.mouse.move(cx + 7 * i, cy + 3 * i);
    await page.mouse.up();
    assert.deepEqual(await page.evaluate(() => [...window.__touched]), ["draft"]);
  });

  it("sends stamps of every page, draws only the current page's, and flattens the same list", async () => {
    await openDocument(TRACEMONKEY);
    await page.getByTestId("thumbnail-2").click();
    await placeByClick("stamp-draft", 300, 300);
    await page.getByTestId("thumbnail-0").click();
    assert.equal(await page.getByTestId("placed-stamp").count(), 0);
    await placeByClick("stamp-paid", 100, 100);
    const saved = await sentStamps("save-as");
    assert.equal(saved.sourcePath, TRACEMONKEY);
    assert.deepEqual(
      saved.stamps.map((s) => [s.template_id, s.page_index, s.rotation]),
      [
        ["draft", 2, -15],
        ["paid", 0, null],
      ],
    );
    assert.ok(saved.stamps.every((s) => !("id" in s)));
    const flattened = await sentStamps("flatten-save");
    assert.deepEqual(flattened, saved);
  });

  it("keeps the stamps and shows the error when saving fails", async () => {
    await openDocument(MINIMAL);
    await placeByClick("stamp-paid", 300, 300);
    core.state.failures.save_pdf = "Failed to write PDF: disk full";
    await page.getByTestId("save-as").click();
    await page
      .getByTestId("error-toast")
      .filter({ hasText: "Failed to write PDF: disk full" })
      .waitFor();
    assert.equal(await page.getByTestId("placed-stamp").count(), 1);
    assert.equal(await page.getByTestId("save-as").isDisabled(), false);
  });

  it("saves a stamp on a 90° page as the turned user-space box under it", async () => {
    await openDocument(ROTATED);
    const box = await containerBox();
    assert.deepEqual([box.width, box.height], [792, 612]);
    await placeByClick("stamp-paid", 400, 300);
    // display box 320..480 × 240..300 → user x = 240..300, y = 320..480
    const [s] = (await sentStamps()).stamps;
    assert.deepEqual([s.x, s.y, s.width, s.height], [240, 320, 160, 60]);
    const drawn = await page.getByTestId("placed-stamp").boundingBox();
    assert.deepEqual(
      [drawn.x - box.x, drawn.y - box.y, drawn.width, drawn.height],
      [320, 240, 160, 60],
    );
  });
});

describe("stamp panel menus", () => {
  const order = () => core.state.library.map((t) => t.id).join(",");

  async function menuFor(card) {
    await page.getByTestId(card).click({ button: "right" });
    return page.getByTestId("context-menu");
  }

  it("asks before deleting, and forgets the question when the menu closes", async () => {
    let menu = await menuFor("stamp-draft");
    await menu.getByText("Delete", { exact: true }).click();
    await menu.getByText("Confirm Delete?").waitFor();
    await page.mouse.click(600, 400); // outside: closes
    await menu.waitFor({ state: "detached" });
    menu = await menuFor("stamp-draft");
    await menu.getByText("Delete", { exact: true }).waitFor();
    await menu.getByText("Delete", { exact: true }).click();
    await menu.getByText("Confirm Delete?").click();
    await page.getByTestId("stamp-draft").waitFor({ state: "detached" });
    assert.deepEqual(
      core.calls("delete_stamp_template").map((c) => c.args),
      [{ id: "draft" }],
    );
  });

  it("moves stamps and shows the new order only once the core took it", async () => {
    await (await menuFor("stamp-draft")).getByText("Move to Top").click();
    await (await menuFor("stamp-paid")).getByText("Move Down").click();
    await waitForCalls("set_stamp_order", 2);
    await page.locator(".stamp-card").nth(2).and(page.getByTestId("stamp-paid")).waitFor();
    assert.equal(order(), "draft,approved,paid,invoice");
    const cards = await page
      .locator(".stamp-card")
      .evaluateAll((els) => els.map((e) => e.dataset.testid));
    assert.deepEqual(cards, [
      "stamp-draft",
      "stamp-approved",
      "stamp-paid",
      "stamp-invoice-checked",
    ]);
    await (await menuFor("stamp-draft")).getByText("Move Up").click(); // first stays first
    await waitForCalls("set_stamp_order", 3);
    assert.deepEqual(core.calls("set_stamp_order").at(-1).args.order, [
      "draft",
      "approved",
      "paid",
      "invoice",
    ]);
    core.state.failures.set_stamp_order = "Failed to write stamp order";
    await (await menuFor("stamp-draft")).getByText("Move to Bottom").click();
    await page
      .getByTestId("error-toast")
      .filter({ hasText: "Failed to write stamp order" })
      .waitFor();
    const after = await page.locator(".stamp-card").first().getAttribute("data-testid");
    assert.equal(after, "stamp-draft");
  });

  it("creates a stamp first in the list and opens the designer on it", async () => {
    await page.getByTestId("create-stamp").click();
    await page.getByTestId("stamp-new-stamp").waitFor();
    assert.equal(
      await page.locator(".stamp-card").first().getAttribute("data-testid"),
      "stamp-new-stamp",
    );
    await page.getByText("Edit Stamp: New Stamp").waitFor();
    assert.match(order(), /^custom_\d+,paid,approved,invoice,draft$/);
    await page.getByTestId("editor-cancel").click();
  });

  it("duplicates, edits, imports and resets through the menus", async () => {
    await (await menuFor("stamp-paid")).getByText("Duplicate").click();
    await page.getByText("Edit Stamp: Paid (Copy)").waitFor();
    await page.getByTestId("editor-save").click();
    await page.getByTestId("stamp-paid-(copy)").waitFor();
    const copy = core.state.library.find((t) => t.name === "Paid (Copy)");
    assert.match(copy.id, /^paid_copy_\d+$/);
    assert.deepEqual({ ...copy, id: "paid", name: "Paid" }, sampleStamps[0]);

    // a cancelled import does not reload the library (first let the save's own reload finish)
    await waitForQuietLibrary();
    const loads = core.calls("get_stamps").length;
    await page.getByTestId("stamp-panel").click({ button: "right", position: { x: 100, y: 600 } });
    const imported = nextAnswer("import_stamp_template");
    await page.getByText("Import Stamp Template...").click();
    assert.equal(await (await imported).json(), null);
    await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
    assert.equal(core.calls("get_stamps").length, loads);

    await page.getByTestId("stamp-panel").click({ button: "right", position: { x: 100, y: 600 } });
    await page.getByText("Reset to Defaults").click();
    await page.getByText("Confirm Reset?").click();
    await page.getByTestId("stamp-paid-(copy)").waitFor({ state: "detached" });
    assert.equal(order(), "paid,approved,invoice,draft");
  });

  it("keeps a menu opened near the lower right corner 4 px inside the window", async () => {
    const viewport = page.viewportSize();
    await page.getByTestId("stamp-panel").click({ button: "right", position: { x: 195, y: 800 } });
    const menu = await page.getByTestId("context-menu").boundingBox();
    assert.equal(Math.round(menu.x + menu.width), viewport.width - 4);
    assert.equal(Math.round(menu.y + menu.height), viewport.height - 4);
  });
});

describe("screenshots", () => {
  it("shows the workspace with a document and stamps in dark and light", async () => {
    await mkdir("test-results", { recursive: true });
    for (const colorScheme of ["dark", "light"]) {
      await page.emulateMedia({ colorScheme });
      if (colorScheme === "dark") {
        core.state.fieldValues = { approver: "Jane Doe" };
        await openDocument(TRACEMONKEY);
        await page.locator('img[alt="Page 5"]').waitFor();
        await placeByClick("stamp-paid", 520, 250);
        await placeByClick("stamp-approved", 470, 700, { approver: "Jane Doe" });
        await placeByClick("stamp-draft", 150, 130);
        await page.getByTestId("stamp-invoice-checked").click();
      }
      await page.getByTestId("placed-stamp").nth(1).hover();
      await page.screenshot({ path: `test-results/workspace-${colorScheme}.png` });
    }
    const c = await page.getByTestId("stamp-paid").boundingBox();
    await page.mouse.move(c.x + 30, c.y + 12);
    await page.mouse.down();
    const box = await containerBox();
    await page.mouse.move(box.x + 300, box.y + 420, { steps: 5 });
    await page.screenshot({ path: "test-results/workspace-drag.png" });
    await page.mouse.up();
    await page.getByTestId("stamp-approved").click({ button: "right" });
    await page.getByText("Delete", { exact: true }).click();
    await page.screenshot({ path: "test-results/workspace-menu.png" });
    await page.mouse.click(600, 300);
    await page.getByTestId("stamp-invoice-checked").click();
    await clickPage(400, 500);
    await page.getByTestId("field-invoice").waitFor();
    await page.screenshot({ path: "test-results/workspace-form.png" });
  });
});
