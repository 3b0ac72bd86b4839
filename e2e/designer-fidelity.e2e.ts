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

  // The stamp occupies left 186, top 792 - 392 - 140 = 260, 240 x 140; add a margin for the
  // rotated rectangle's corner and anti-aliasing.
  const area = { x: 180, y: 254, w: 252, h: 152 };
  const screenshot = `data:image/png;base64,${shot}`;
  const pdfium = `data:image/png;base64,${render}`;
  const stamp = await compare(page, screenshot, pdfium, area);
  const blank = await compare(page, screenshot, pdfium, { x: 20, y: 20, w: 150, h: 150 });
  if (process.env.FIDELITY_OUT) {
    writeFileSync(join(process.env.FIDELITY_OUT, "view.png"), Buffer.from(shot, "base64"));
    writeFileSync(join(process.env.FIDELITY_OUT, "pdf.png"), Buffer.from(render, "base64"));
  }
  console.log(`fidelity: stamp area ${JSON.stringify(stamp)}, blank area ${JSON.stringify(blank)}`);
  expect(blank.meanAbs).toBeLessThan(1); // the page outside the stamp is the same image
  expect(stamp.meanAbs).toBeLessThan(10);
  expect(stamp.farShare).toBeLessThan(0.08);
});
