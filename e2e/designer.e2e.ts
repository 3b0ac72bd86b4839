// The stamp designer in Chromium against the real core served by build/tavrel-web: create a
// stamp, draw on it with the toolbar, the mouse and the property panel, and save it. The
// steps share one page and tell one editing story, in order.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { StampElement, StampTemplate } from "../ui/src/model/types";
import { startDesignerSession, type DesignerSession } from "./designer-session";

type Point = [number, number];
type Loose = Record<string, unknown>;

let s: DesignerSession;

beforeAll(async () => {
  s = await startDesignerSession();
});
afterAll(async () => {
  await s?.close();
});

const ZOOM = 3;
const near = (actual: unknown, expected: number, tolerance = 0.05) =>
  expect(Math.abs(Number(actual) - expected)).toBeLessThanOrEqual(tolerance);

describe("stamp designer", () => {
  let canvasBox: { x: number; y: number; width: number; height: number };
  const at = (x: number, y: number): Point => [canvasBox.x + x * ZOOM, canvasBox.y + y * ZOOM];
  const prop = (key: string) => s.page.locator(`[data-testid="prop-${key}"]`);
  // A gesture's result reaches the panel on React's next commit, not within the mouse event.
  const settled = () =>
    s.page.evaluate(
      () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(null)))),
    );
  const propValue = async (key: string) => {
    await settled();
    return Number(await prop(key).inputValue());
  };
  const props = (...keys: string[]) => Promise.all(keys.map(propValue));
  const stageBox = async () =>
    (await s.page.locator('[data-testid="designer-canvas"] canvas').first().boundingBox())!;
  const layerClass = (i: number) =>
    s.page.locator(`[data-testid="layer-${i}"]`).getAttribute("class");
  const layerCount = () => s.page.locator('[data-testid^="layer-"]').count();
  const hookType = () =>
    s.page.evaluate(() => typeof (window as Loose).__STAMP_EDITOR_ADD_ELEMENT__);

  // The canvas may move when the panels beside it change; measure it before every step.
  beforeEach(async () => {
    const open = await s.page.locator('[data-testid="designer-canvas"] canvas').count();
    if (canvasBox && open > 0) canvasBox = await stageBox();
  });

  async function drag(from: Point, to: Point, steps = 10) {
    const { mouse } = s.page;
    await settled();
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
    expect(await hookType()).toBe("undefined");
    await page.click('button[title="Create new stamp"]');
    await page.locator('[data-testid="editor-save"]').waitFor();
    expect(await page.locator(".sd-title").textContent()).toBe("Edit Stamp: New Stamp");
    expect(await page.locator('[data-testid="layer-0"]').textContent()).toBe("RECT");
    expect(await page.locator('[data-testid="layer-1"]').textContent()).toBe("TEXTNEW STAMP");
    expect(await hookType()).toBe("function");
    canvasBox = await stageBox();
    // 200 x 80 at zoom 3
    near(canvasBox.width, 600, 1);
    near(canvasBox.height, 240, 1);
  });

  it("adds a rectangle with its defaults and selects it", async () => {
    await s.page.click('[data-testid="add-rect"]');
    expect(await layerClass(2)).toMatch(/selected/);
    expect(await props("x", "y", "w", "h")).toEqual([10, 10, 50, 32]);
  });

  it("dragging the rectangle stores its new top-left corner", async () => {
    // grab its middle (35, 26) and move it by (20, 10) units
    await drag(at(35, 26), at(55, 36));
    near(await propValue("x"), 30);
    near(await propValue("y"), 20);
  });

  it("dragging a centred text stores its centre", async () => {
    // "NEW STAMP" is centred on x 100 in a canvas-wide box; move it 10 units right
    await drag(at(150, 50), at(160, 50));
    expect(await layerClass(1)).toMatch(/selected/);
    near(await propValue("x"), 110);
    near(await propValue("y"), 40);
  });

  it("the transform frame resizes down to its minimum and refuses a smaller box", async () => {
    const { page } = s;
    await page.click('[data-testid="layer-2"]'); // the rectangle at (30, 20), 50 x 32
    // right edge from x 80 to 32.5: 2.5 units wide on the frame, stored as the 5-unit floor
    await drag(at(80, 36), at(32.5, 36));
    near(await propValue("w"), 5);
    near(await propValue("h"), 32, 0.1);
    // bottom edge: one unit up is taken, then a jump to half a unit (1.5 px) is refused
    await page.mouse.move(...at(32.5, 52));
    await page.mouse.down();
    await page.mouse.move(...at(32.5, 51));
    await page.mouse.move(...at(32.5, 20.5));
    await page.mouse.up();
    near(await propValue("h"), 31, 0.2);
  });

  it("edits properties, and undo/redo walk through them", async () => {
    const { page } = s;
    await prop("w").fill("40");
    await prop("cornerRadius").fill("4");
    await prop("fill").fill("#ff0000");
    await prop("x").fill("");
    expect(await propValue("x")).toBe(0);
    expect(await prop("fill").inputValue()).toBe("#ff0000");
    const undo = page.locator('[data-testid="undo"]');
    const redo = page.locator('[data-testid="redo"]');
    await undo.click(); // x back to 30; the selection is cleared
    expect(await page.locator(".sd-empty").count()).toBe(1);
    await page.click('[data-testid="layer-2"]');
    near(await propValue("x"), 30);
    expect(await prop("fill").inputValue()).toBe("#ff0000");
    expect(await redo.isEnabled()).toBe(true);
    await redo.click();
    await page.click('[data-testid="layer-2"]');
    expect(await propValue("x")).toBe(0);
    await undo.click();
    await page.click('[data-testid="layer-2"]');
    await prop("y").fill("12"); // a new change empties the redo history
    expect(await redo.isEnabled()).toBe(false);
    await prop("x").fill("20");
  });

  it("adds a text, a line and an ellipse with their defaults", async () => {
    const { page } = s;
    await page.click('[data-testid="add-text"]');
    expect(await prop("content").inputValue()).toBe("Text");
    expect(await propValue("fontSize")).toBe(14);
    await prop("content").fill("No. {{name}}");
    await prop("fontFamily").selectOption("Times-Bold");
    await page.click('[data-testid="add-line"]');
    expect(await props("x1", "y1", "x2", "y2")).toEqual([10, 40, 80, 40]);
    await page.click('[data-testid="add-ellipse"]');
    expect(await props("cx", "cy", "rx", "ry")).toEqual([35, 26, 25, 16]);
    await prop("opacity").fill("0.5");
    expect(await layerCount()).toBe(6);
  });

  it("inserts a picture chosen in the core's dialog, fitted to 80 % of the canvas", async () => {
    const { page } = s;
    // 1000 x 500 is shrunk by the core to 200 x 100, then fitted to 128 x 64 at (36, 8)
    await s.answerNextDialog(s.writePng("wide.png", 1000, 500));
    await page.click('[data-testid="add-image"]');
    await page.locator('[data-testid="layer-6"]').waitFor();
    expect(await props("x", "y", "w", "h")).toEqual([36, 8, 128, 64]);
    expect(await page.locator(".sd-image-preview").count()).toBe(1);
    // a cancelled dialog adds nothing and shows nothing
    await s.answerNextDialog(null);
    await page.click('[data-testid="add-image"]');
    await expect.poll(async () => (await s.shell.dialogRequests()).length).toBe(2);
    expect(await layerCount()).toBe(7);
    expect(s.alerts).toEqual([]);
  });

  it("the automation hook adds and selects an element", async () => {
    await s.page.evaluate(() =>
      (
        window as unknown as { __STAMP_EDITOR_ADD_ELEMENT__(e: object): void }
      ).__STAMP_EDITOR_ADD_ELEMENT__({
        type: "rect",
        x: 150,
        y: 60,
        w: 40,
        h: 15,
        fill: "#00aa00",
        rotation: 10,
      }),
    );
    expect(await layerClass(7)).toMatch(/selected/);
    expect(await propValue("rotation")).toBe(10);
  });

  it("the canvas follows Width, and a cleared Width falls back to 200", async () => {
    const width = s.page.locator('[data-testid="canvas-width"]');
    await width.fill("300");
    near((await stageBox()).width, 900, 1);
    await width.fill("");
    near((await stageBox()).width, 600, 1);
  });

  it("previews the rotation: the surface turns and clicks select nothing", async () => {
    const { page } = s;
    const rotation = page.locator('[data-testid="template-rotation"]');
    expect(await page.locator('[data-testid="preview-rotation"]').count()).toBe(0);
    await rotation.fill("90");
    await page.check('[data-testid="preview-rotation"]');
    expect(await page.locator(".sd-check").textContent()).toBe("Preview Rotation (90°)");
    const turned = await stageBox();
    near(turned.width, 240, 1);
    near(turned.height, 600, 1);
    // a click on the drawing selects nothing while previewing
    await page.click('[data-testid="layer-7"]');
    await page.mouse.click(turned.x + 120, turned.y + 300);
    expect(await layerClass(7)).toMatch(/selected/);
    expect(await layerClass(0)).not.toMatch(/selected/);
    // back to 0: the check box goes and normal editing returns at once
    await rotation.fill("0");
    expect(await page.locator('[data-testid="preview-rotation"]').count()).toBe(0);
    near((await stageBox()).width, 600, 1);
    await rotation.fill("-15");
  });

  it("saves: the designer closes, the panel and the library hold the template", async () => {
    const { page } = s;
    await page.locator('[data-testid="template-name"]').fill("Designer Check");
    // a name change is not an undo step
    await page.click('[data-testid="undo"]');
    expect(await page.locator(".sd-title").textContent()).toBe("Edit Stamp: Designer Check");
    await page.click('[data-testid="redo"]');
    await page.click('[data-testid="editor-save"]');
    await page.locator('[data-testid="editor-save"]').waitFor({ state: "detached" });
    await page.locator('[data-testid="stamp-designer-check"]').waitFor();
    expect(await hookType()).toBe("undefined");
    const stamps = await s.invoke<StampTemplate[]>("get_stamps");
    const saved = stamps.find((t) => t.name === "Designer Check")!;
    expect(saved).toBeTruthy();
    expect(saved.id).toMatch(/^custom_\d+$/);
    expect([saved.width, saved.height, saved.rotation]).toEqual([200, 80, -15]);
    const elements = saved.elements as (StampElement & Loose)[];
    expect(elements.map((e) => e.type)).toEqual([
      "rect",
      "text",
      "rect",
      "text",
      "line",
      "ellipse",
      "image",
      "rect",
    ]);
    const [, text, rect, ownText, , ellipse, image] = elements;
    near(text.x, 110);
    expect([rect.x, rect.y, rect.w, rect.cornerRadius, rect.fill]).toEqual([
      20,
      12,
      40,
      4,
      "#ff0000",
    ]);
    expect([ownText.content, ownText.fontFamily]).toEqual(["No. {{name}}", "Times-Bold"]);
    expect(ellipse.opacity).toBe(0.5);
    expect(image.src).toMatch(/^data:image\/png;base64,/);
    expect(s.pageErrors).toEqual([]);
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
    const saved = (await s.invoke<StampTemplate[]>("get_stamps")).find((t) =>
      t.id.startsWith("custom_"),
    )!;
    expect(saved.name).toBe("Designer Check");
    expect(saved.elements).toHaveLength(8);
  });
});
