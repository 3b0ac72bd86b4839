// The stamp designer in Chromium against the real core served by build/tavrel-web: create a
// stamp, draw on it with the toolbar, the mouse and the property panel, and save it.
// Run: node --test e2e/designer.e2e.mjs (after the build).

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startDesignerSession } from "./designerSession.e2e-support.mjs";

let s; // the running session: page, core, helpers

before(async () => {
  s = await startDesignerSession();
});
after(async () => {
  await s?.close();
});

const ZOOM = 3;
const close = (actual, expected, what, tolerance = 0.05) =>
  assert.ok(
    Math.abs(Number(actual) - expected) <= tolerance,
    `${what}: expected about ${expected}, got ${actual}`,
  );

describe("stamp designer", { concurrency: false }, () => {
  // Shared by the steps below, in order: they tell one editing story.
  let canvasBox;
  const at = (x, y) => [canvasBox.x + x * ZOOM, canvasBox.y + y * ZOOM];
  const prop = (key) => s.page.locator(`[data-testid="prop-${key}"]`);
  const propValue = async (key) => Number(await prop(key).inputValue());

  async function drag(from, to, steps = 10) {
    const { mouse } = s.page;
    await mouse.move(...from);
    await mouse.down();
    for (let i = 1; i <= steps; i++) {
      await mouse.move(
        from[0] + ((to[0] - from[0]) * i) / steps,
        from[1] + ((to[1] - from[1]) * i) / steps,
      );
    }
    await mouse.up();
  }

  it("creating a stamp opens the designer on it", async () => {
    const { page } = s;
    await page.click('button[title="Create new stamp"]');
    await page.locator('[data-testid="editor-save"]').waitFor();
    const title = await page.locator(".sd-title").textContent();
    assert.equal(title, "Edit Stamp: New Stamp");
    assert.equal(await page.locator('[data-testid="layer-0"]').textContent(), "RECT");
    assert.equal(await page.locator('[data-testid="layer-1"]').textContent(), "TEXTNEW STAMP");
    assert.equal(await page.evaluate(() => typeof window.__STAMP_EDITOR_ADD_ELEMENT__), "function");
    canvasBox = await page.locator('[data-testid="designer-canvas"] canvas').first().boundingBox();
    // 200 x 80 at zoom 3
    close(canvasBox.width, 600, "canvas width", 1);
    close(canvasBox.height, 240, "canvas height", 1);
  });

  it("adds a rectangle with its defaults and selects it", async () => {
    await s.page.click('[data-testid="add-rect"]');
    assert.match(await s.page.locator('[data-testid="layer-2"]').getAttribute("class"), /selected/);
    assert.deepEqual(
      [await propValue("x"), await propValue("y"), await propValue("w"), await propValue("h")],
      [10, 10, 50, 32],
    );
  });

  it("dragging the rectangle stores its new top-left corner", async () => {
    // grab its middle (35, 26) and move by (20, 10) units
    await drag(at(35, 26), at(55, 36));
    close(await propValue("x"), 30, "x");
    close(await propValue("y"), 20, "y");
  });

  it("dragging a centred text stores its centre", async () => {
    // "NEW STAMP" is centred on x 100 in a canvas-wide box; move it 10 units right
    await drag(at(150, 50), at(160, 50));
    assert.match(await s.page.locator('[data-testid="layer-1"]').getAttribute("class"), /selected/);
    close(await propValue("x"), 110, "text x");
    close(await propValue("y"), 40, "text y");
  });

  it("the transform frame resizes down to its minimum and refuses a smaller box", async () => {
    await s.page.click('[data-testid="layer-2"]'); // the rectangle at (30, 20), 50 x 32
    // right edge from x 80 to 32.5: 2.5 units wide, stored as the 5-unit minimum
    await drag(at(80, 36), at(32.5, 36));
    close(await propValue("w"), 5, "w");
    close(await propValue("h"), 32, "h", 0.1);
    // bottom edge: one unit up is taken, then a jump to half a unit (1.5 px) is refused
    const { mouse } = s.page;
    await mouse.move(...at(32.5, 52));
    await mouse.down();
    await mouse.move(...at(32.5, 51));
    await mouse.move(...at(32.5, 20.5));
    await mouse.up();
    close(await propValue("h"), 31, "h after a refused resize", 0.2);
  });

  it("edits properties, and undo/redo walk through them", async () => {
    const { page } = s;
    await prop("w").fill("40");
    await prop("cornerRadius").fill("4");
    await prop("fill").fill("#ff0000");
    await prop("x").fill("");
    assert.equal(await propValue("x"), 0);
    assert.equal(await prop("fill").inputValue(), "#ff0000");
    const undoButton = page.locator('[data-testid="undo"]');
    const redoButton = page.locator('[data-testid="redo"]');
    await undoButton.click(); // x back to 30; selection is cleared
    await page.click('[data-testid="layer-2"]');
    close(await propValue("x"), 30, "x after undo");
    assert.equal(await redoButton.isEnabled(), true);
    await redoButton.click();
    await page.click('[data-testid="layer-2"]');
    assert.equal(await propValue("x"), 0);
    await undoButton.click();
    await page.click('[data-testid="layer-2"]');
    await prop("y").fill("12"); // a new change empties the redo history
    assert.equal(await redoButton.isEnabled(), false);
    await prop("x").fill("20");
  });

  it("adds a text, a line and an ellipse with their defaults", async () => {
    const { page } = s;
    await page.click('[data-testid="add-text"]');
    assert.equal(await prop("content").inputValue(), "Text");
    assert.equal(await propValue("fontSize"), 14);
    await prop("content").fill("No. {{name}}");
    await prop("fontFamily").selectOption("Times-Bold");
    await page.click('[data-testid="add-line"]');
    assert.deepEqual(
      [await propValue("x1"), await propValue("y1"), await propValue("x2"), await propValue("y2")],
      [10, 40, 80, 40],
    );
    await page.click('[data-testid="add-ellipse"]');
    assert.deepEqual(
      [await propValue("cx"), await propValue("cy"), await propValue("rx"), await propValue("ry")],
      [35, 26, 25, 16],
    );
    await prop("opacity").fill("0.5");
    assert.equal(await page.locator('[data-testid^="layer-"]').count(), 6);
  });

  it("inserts a picture chosen in the core's dialog, fitted to 80 % of the canvas", async () => {
    const { page } = s;
    // 1000 x 500 is shrunk by the core to 200 x 100, then fitted to 128 x 64 at (36, 8)
    await s.answerNextDialog(await s.writePng("wide.png", 1000, 500));
    await page.click('[data-testid="add-image"]');
    await page.locator('[data-testid="layer-6"]').waitFor();
    assert.deepEqual(
      [await propValue("x"), await propValue("y"), await propValue("w"), await propValue("h")],
      [36, 8, 128, 64],
    );
    assert.equal(await page.locator(".sd-image-preview").count(), 1);
    // a cancelled dialog adds nothing
    await s.cancelNextDialog();
    await page.click('[data-testid="add-image"]');
    await page.waitForFunction(() => true);
    assert.equal(await page.locator('[data-testid^="layer-"]').count(), 7);
  });

  it("the automation hook adds and selects an element", async () => {
    const { page } = s;
    await page.evaluate(() =>
      window.__STAMP_EDITOR_ADD_ELEMENT__({
        type: "rect",
        x: 150,
        y: 60,
        w: 40,
        h: 15,
        fill: "#00aa00",
        rotation: 10,
      }),
    );
    assert.match(await page.locator('[data-testid="layer-7"]').getAttribute("class"), /selected/);
    close(await propValue("rotation"), 10, "rotation");
  });

  it("the canvas follows Width, and a cleared Width falls back to 200", async () => {
    const { page } = s;
    const width = page.locator('[data-testid="canvas-width"]');
    const stageWidth = async () =>
      (await page.locator('[data-testid="designer-canvas"] canvas').first().boundingBox()).width;
    await width.fill("300");
    close(await stageWidth(), 900, "300 units at zoom 3", 1);
    await width.fill("");
    close(await stageWidth(), 600, "cleared width", 1);
  });

  it("previews the rotation: the surface turns and clicks select nothing", async () => {
    const { page } = s;
    assert.equal(await page.locator('[data-testid="preview-rotation"]').count(), 0);
    await page.locator('[data-testid="template-rotation"]').fill("90");
    await page.check('[data-testid="preview-rotation"]');
    const turned = await page
      .locator('[data-testid="designer-canvas"] canvas')
      .first()
      .boundingBox();
    close(turned.width, 240, "turned width", 1);
    close(turned.height, 600, "turned height", 1);
    assert.equal(await page.locator(".sd-empty").count(), 0); // the panel keeps the selection
    // a click on an element selects nothing while previewing
    await page.click('[data-testid="layer-7"]');
    await page.mouse.click(turned.x + 120, turned.y + 300);
    assert.match(await page.locator('[data-testid="layer-7"]').getAttribute("class"), /selected/);
    // back to 0: the check box goes and normal editing returns at once
    await page.locator('[data-testid="template-rotation"]').fill("0");
    assert.equal(await page.locator('[data-testid="preview-rotation"]').count(), 0);
    const flat = await page.locator('[data-testid="designer-canvas"] canvas').first().boundingBox();
    close(flat.width, 600, "flat width", 1);
    await page.locator('[data-testid="template-rotation"]').fill("-15");
  });

  it("saves: the designer closes, the panel and the library hold the template", async () => {
    const { page } = s;
    await page.locator('[data-testid="template-name"]').fill("Designer Check");
    await page.click('[data-testid="editor-save"]');
    await page.locator('[data-testid="editor-save"]').waitFor({ state: "detached" });
    await page.locator('[data-testid="stamp-designer-check"]').waitFor();
    assert.equal(
      await page.evaluate(() => typeof window.__STAMP_EDITOR_ADD_ELEMENT__),
      "undefined",
    );
    const stamps = await s.invoke("get_stamps", {});
    const saved = stamps.find((t) => t.name === "Designer Check");
    assert.ok(saved, "saved template is listed");
    assert.match(saved.id, /^custom_\d+$/);
    assert.deepEqual([saved.width, saved.height, saved.rotation], [200, 80, -15]);
    assert.deepEqual(
      saved.elements.map((e) => e.type),
      ["rect", "text", "rect", "text", "line", "ellipse", "image", "rect"],
    );
    const [, text, rect, ownText, , ellipse, image] = saved.elements;
    close(text.x, 110, "saved text x");
    assert.deepEqual(
      [rect.x, rect.y, rect.w, rect.cornerRadius, rect.fill],
      [20, 12, 40, 4, "#ff0000"],
    );
    assert.deepEqual([ownText.content, ownText.fontFamily], ["No. {{name}}", "Times-Bold"]);
    assert.equal(ellipse.opacity, 0.5);
    assert.match(image.src, /^data:image\/png;base64,/);
  });

  it("cancel drops every change", async () => {
    const { page } = s;
    const card = page.locator('[data-testid="stamp-designer-check"]');
    await card.hover();
    await card.locator('button[title="Edit stamp"]').click();
    await page.locator('[data-testid="template-name"]').fill("Thrown Away");
    await page.click('[data-testid="add-rect"]');
    await page.click('[data-testid="editor-cancel"]');
    await page.locator('[data-testid="editor-cancel"]').waitFor({ state: "detached" });
    const saved = (await s.invoke("get_stamps", {})).find((t) => t.id.startsWith("custom_"));
    assert.equal(saved.name, "Designer Check");
    assert.equal(saved.elements.length, 8);
  });
});
