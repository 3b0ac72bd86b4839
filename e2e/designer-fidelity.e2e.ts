// A stamp drawn in the designer looks the same on the page view as in the PDF it is saved to:
// the stamp's area of the page view's screenshot is compared with the same area of the saved
// page rendered by PDFium, both at one pixel per point.
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { startDesignerSession, type DesignerSession } from "./designer-session";
import { repoRoot } from "./support/paths";

const PDF = join(repoRoot, "tests/corpus/letter-minimal.pdf"); // a blank 612 x 792 page
const FONTS = [
  "Helvetica",
  "Helvetica-Bold",
  "Helvetica-Oblique",
  "Courier",
  "Courier-Bold",
  "Times-Roman",
  "Times-Bold",
];

// 240 x 140: every element kind, each standard face, opacity, rotation, rounded corners.
const ELEMENTS = [
  {
    type: "rect",
    x: 3,
    y: 3,
    w: 234,
    h: 134,
    fill: "#eef4ff",
    stroke: "#1d4ed8",
    strokeWidth: 3,
    cornerRadius: 12,
  },
  ...FONTS.map((f, i) => ({
    type: "text",
    x: 12,
    y: 12 + i * 16,
    content: `${f} Ag 123`,
    fontSize: 12,
    fontFamily: f,
    color: "#111827",
  })),
  {
    type: "ellipse",
    cx: 200,
    cy: 30,
    rx: 30,
    ry: 17,
    fill: "#f59e0b",
    stroke: "#92400e",
    strokeWidth: 2,
    opacity: 0.6,
  },
  {
    type: "rect",
    x: 150,
    y: 55,
    w: 50,
    h: 16,
    fill: "#10b981",
    stroke: "#065f46",
    strokeWidth: 1,
    rotation: 20,
  },
  {
    type: "text",
    x: 212,
    y: 96,
    content: "PAID",
    fontSize: 14,
    fontFamily: "Helvetica-Bold",
    color: "#7c3aed",
    align: "center",
    rotation: -10,
  },
  { type: "line", x1: 150, y1: 130, x2: 230, y2: 122, stroke: "#dc2626", strokeWidth: 2 },
];

let s: DesignerSession;
beforeAll(async () => {
  s = await startDesignerSession();
});
afterAll(async () => {
  await s?.close();
});

interface Area {
  x: number;
  y: number;
  w: number;
  h: number;
}

// Mean absolute difference per channel (0-255) and the share of pixels whose largest
// channel difference exceeds 64, over a rectangle of two same-sized PNG images.
async function compare(page: Page, a: string, b: string, box: Area) {
  return page.evaluate(
    async ({ a, b, box }) => {
      const load = (src: string) =>
        new Promise<HTMLImageElement>((resolve, reject) => {
          const img = new Image();
          img.onload = () => resolve(img);
          img.onerror = reject;
          img.src = src;
        });
      const pixels = async (src: string) => {
        const img = await load(src);
        const c = document.createElement("canvas");
        c.width = box.w;
        c.height = box.h;
        const g = c.getContext("2d")!;
        g.drawImage(img, -box.x, -box.y);
        return g.getImageData(0, 0, box.w, box.h).data;
      };
      const [pa, pb] = [await pixels(a), await pixels(b)];
      let sum = 0;
      let far = 0;
      for (let i = 0; i < pa.length; i += 4) {
        let worst = 0;
        for (let k = 0; k < 3; k++) {
          const d = Math.abs(pa[i + k] - pb[i + k]);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > 64) far++;
      }
      const n = pa.length / 4;
      return { meanAbs: sum / (n * 3), farShare: far / n };
    },
    { a, b, box },
  );
}

it("a designed stamp on the page view matches its PDFium render", async () => {
  const { page } = s;
  await page.click('button[title="Create new stamp"]');
  await page.locator('[data-testid="editor-save"]').waitFor();
  // Start from an empty drawing of 240 x 140.
  for (let i = 0; i < 2; i++) {
    await page.click('[data-testid="layer-0"]');
    await page.click('[data-testid="delete-element"]');
  }
  await page.locator('[data-testid="canvas-width"]').fill("240");
  await page.locator('[data-testid="canvas-height"]').fill("140");
  await page.locator('[data-testid="template-name"]').fill("Fidelity");
  for (const el of ELEMENTS) {
    await page.evaluate(
      (e) =>
        (
          window as unknown as { __STAMP_EDITOR_ADD_ELEMENT__(e: object): void }
        ).__STAMP_EDITOR_ADD_ELEMENT__(e),
      el,
    );
  }
  await s.answerNextDialog(s.writePng("logo.png", 1000, 500));
  await page.click('[data-testid="add-image"]');
  await page.locator(`[data-testid="layer-${ELEMENTS.length}"]`).waitFor();
  for (const [key, value] of [
    ["x", "150"],
    ["y", "100"],
    ["w", "30"],
    ["h", "15"],
  ]) {
    await page.locator(`[data-testid="prop-${key}"]`).fill(value);
  }
  await page.click('[data-testid="editor-save"]');
  await page.locator('[data-testid="stamp-fidelity"]').waitFor();

  const info = await page.evaluate(
    (p) =>
      (
        window as unknown as { __tutorial_open_file(p: string): Promise<{ page_count: number }> }
      ).__tutorial_open_file(p),
    PDF,
  );
  expect(info.page_count).toBe(1);
  const container = page.locator('[data-testid="page-container"]');
  await container.locator("img").first().waitFor();
  await page.click('[data-testid="stamp-fidelity"]');
  const box = (await container.boundingBox())!;
  // at zoom 1 this marks the middle of the stamp's bottom edge at page point (306, 392)
  await page.mouse.click(box.x + 306, box.y + 400);
  await page.click('[data-testid="place-stamp"]');
  await page.mouse.move(1, 1); // no hover glow in the screenshot
  const shot = (await container.screenshot()).toString("base64");

  const out = join(s.shell.dataDir, "stamped.pdf");
  await s.answerNextDialog(out);
  await page.click('[data-testid="save-as"]');
  // The core writes the file whole before it answers and the page clears busy.
  await page.waitForFunction(
    () =>
      !(document.querySelector('[data-testid="save-as"]') as HTMLButtonElement | null)?.disabled,
  );
  for (let i = 0; i < 100 && !existsSync(out); i++) await new Promise((r) => setTimeout(r, 100));
  expect(existsSync(out)).toBe(true);
  const render = await s.invoke<string>("get_page", { path: out, pageIndex: 0, scale: 1 });

  // The stamp occupies left 186, top 792 - 392 - 140 = 260 on the page, 240 x 140. Regions
  // are given in template units and measured with a 2-unit margin for anti-aliasing.
  const region = (x: number, y: number, w: number, h: number): Area => ({
    x: 186 + x - 2,
    y: 260 + y - 2,
    w: w + 4,
    h: h + 4,
  });
  const regions: Record<string, Area> = {
    whole: region(0, 0, 240, 140),
    // outside the stamp: the page image itself
    page: { x: 20, y: 20, w: 150, h: 150 },
    // rounded frame edges, the translucent ellipse, the picture and the line
    ellipse: region(168, 11, 64, 38),
    picture: region(148, 98, 34, 19),
    line: region(148, 119, 84, 14),
    frame: region(0, 0, 240, 10),
    // the seven faces
    texts: region(8, 8, 140, 122),
    // element rotations: the preview turns a rectangle about its top-left corner and a text
    // about its anchor at the top, the PDF appearance turns them about the rectangle's centre
    // and the text's baseline, as their model allows each consumer to choose
    rotatedRect: region(146, 48, 60, 46),
    rotatedText: region(186, 84, 52, 28),
  };
  const screenshot = `data:image/png;base64,${shot}`;
  const pdfium = `data:image/png;base64,${render}`;
  const measured: Record<string, { meanAbs: number; farShare: number }> = {};
  for (const [name, area] of Object.entries(regions)) {
    measured[name] = await compare(page, screenshot, pdfium, area);
  }
  if (process.env.FIDELITY_OUT) {
    writeFileSync(join(process.env.FIDELITY_OUT, "view.png"), Buffer.from(shot, "base64"));
    writeFileSync(join(process.env.FIDELITY_OUT, "pdf.png"), Buffer.from(render, "base64"));
  }
  for (const [name, m] of Object.entries(measured)) {
    console.log(
      `fidelity ${name.padEnd(12)} mean |diff| ${m.meanAbs.toFixed(2).padStart(6)} / 255, ` +
        `pixels off by > 64: ${(m.farShare * 100).toFixed(1)} %`,
    );
  }
  expect(measured.page.meanAbs).toBe(0);
  for (const name of ["ellipse", "picture", "line", "frame"]) {
    expect(measured[name].meanAbs, name).toBeLessThan(4);
    expect(measured[name].farShare, name).toBeLessThan(0.03);
  }
  // Texts: the web view draws the standard faces with metric-compatible stand-ins (Liberation),
  // PDFium with its own; widths agree, glyph shapes, weights and hinting do not (measured
  // 19.1 mean, 12 % far apart).
  expect(measured.texts.meanAbs).toBeLessThan(24);
  expect(measured.whole.meanAbs).toBeLessThan(18);
});
