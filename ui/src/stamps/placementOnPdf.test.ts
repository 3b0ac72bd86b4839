// @vitest-environment node
// A stamp placed at a displayed point through these coordinate functions lands on that same
// point, upright, in the saved and the flattened file as pdftoppm draws their crop box, on turned,
// cropped and shifted corpus pages. Uses the core's `tavrel-cli stamp`; skipped without it.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { PageSize, SaveStamp } from "../model/types";
import { placeAtPoint } from "./pageCoordinates";

const root = path.resolve(__dirname, "../../..");
const cli = process.env.TAVREL_CLI ?? path.join(root, "build/tavrel-cli");
const corpus = path.join(root, "tests/corpus");

function cliStampsAvailable(): boolean {
  if (!existsSync(cli)) return false;
  try {
    execFileSync(cli, ["stamp", "--help"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

interface Ink {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

function render(file: string, pageIndex: number): { w: number; h: number; px: Buffer } {
  const ppm = execFileSync(
    "pdftoppm",
    [
      "-r",
      "72",
      "-cropbox",
      "-f",
      String(pageIndex + 1),
      "-l",
      String(pageIndex + 1),
      "-singlefile",
      file,
    ],
    { maxBuffer: 1 << 28, stdio: ["ignore", "pipe", "ignore"] },
  );
  const header = ppm.subarray(0, 64).toString("latin1").split(/\s+/);
  const [w, h] = [Number(header[1]), Number(header[2])];
  return { w, h, px: ppm.subarray(ppm.length - w * h * 3) };
}

/**
 * Boxes, in displayed points, of what the stamp changed on a page drawn at 72 dpi: all its
 * ink (red) and its blue corner patch. Comparing with the unstamped page keeps the page's
 * own colours out of it.
 */
function inkBoxes(before: ReturnType<typeof render>, file: string, pageIndex: number) {
  const after = render(file, pageIndex);
  const empty = (): Ink => ({ left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity });
  const red = empty();
  const blue = empty();
  const grow = (box: Ink, x: number, y: number) => {
    box.left = Math.min(box.left, x);
    box.top = Math.min(box.top, y);
    box.right = Math.max(box.right, x + 1);
    box.bottom = Math.max(box.bottom, y + 1);
  };
  for (let y = 0; y < after.h; y++) {
    for (let x = 0; x < after.w; x++) {
      const p = (y * after.w + x) * 3;
      const [r, g, b] = [after.px[p], after.px[p + 1], after.px[p + 2]];
      const changed =
        Math.abs(r - before.px[p]) +
          Math.abs(g - before.px[p + 1]) +
          Math.abs(b - before.px[p + 2]) >
        90;
      if (!changed) continue;
      if (r > 200 && g < 60 && b < 60) grow(red, x, y);
      if (b > 200 && r < 60 && g < 60) grow(blue, x, y);
    }
  }
  // the blue patch covers part of the red fill; the stamp is the union of both
  return {
    red: {
      left: Math.min(red.left, blue.left),
      top: Math.min(red.top, blue.top),
      right: Math.max(red.right, blue.right),
      bottom: Math.max(red.bottom, blue.bottom),
    },
    blue,
  };
}

/** Within 1.5 points: ink edges fall on whole pixels at 72 dpi. */
const near = (actual: number, expected: number) => Math.abs(actual - expected) <= 1.5;

// Red, with a blue patch in its top-left corner to tell upright from turned.
const stampFor = (
  page: PageSize,
  at: { x: number; y: number },
  W: number,
  H: number,
): SaveStamp => ({
  template_id: "probe",
  template_name: "Probe",
  page_index: page.index,
  x: at.x,
  y: at.y,
  width: W,
  height: H,
  fields: {},
  color: null,
  elements: [
    { type: "rect", x: 0, y: 0, w: W, h: H, fill: "#ff0000" },
    { type: "rect", x: 0, y: 0, w: 20, h: 10, fill: "#0000ff" },
  ],
  rotation: null,
});

const cases: [string, number][] = [
  ["letter-minimal.pdf", 0],
  ["rotate-90-inherited.pdf", 0],
  ["rotate-180.pdf", 0],
  ["rotate-270-no-contents.pdf", 0],
  ["cropbox-5p.pdf", 1],
  ["mediabox-offset-3p.pdf", 2],
  ["mediabox-offset-cropbox.pdf", 1],
  ["rotate-mixed-20p.pdf", 1],
  ["rotate-mixed-20p.pdf", 2],
  ["rotate-mixed-20p.pdf", 3],
];

describe.skipIf(!cliStampsAvailable())("placement through the core on real pages", () => {
  const tmp = mkdtempSync(path.join(os.tmpdir(), "tavrel-place-"));
  afterAll(() => rmSync(tmp, { recursive: true, force: true }));

  it.each(cases)("%s page %i: drawn where it was dropped, upright", (name, pageIndex) => {
    const source = path.join(corpus, name);
    const info = JSON.parse(
      execFileSync(cli, ["invoke", "open_pdf_direct", JSON.stringify({ path: source })], {
        encoding: "utf8",
      }),
    );
    const page: PageSize = info.pages[pageIndex];
    // 120 × 40, or less on small pages so that the whole stamp stays on the page
    const W = Math.min(120, Math.floor(page.width / 2));
    const H = Math.min(40, Math.floor(page.height / 4));
    // a drop 45 % across and 60 % down the displayed page, at zoom 1.5
    const zoom = 1.5;
    const drop = { px: page.width * 0.45 * zoom, py: page.height * 0.6 * zoom };
    const at = placeAtPoint(page, zoom, drop, { width: W, height: H });
    const stamps = path.join(tmp, `${name}-${pageIndex}.json`);
    writeFileSync(stamps, JSON.stringify([stampFor(page, at, W, H)]));

    // the displayed box the user saw, in points: bottom-middle on the drop point
    const cx = drop.px / zoom;
    const bottom = drop.py / zoom;
    const before = render(source, pageIndex);
    for (const flatten of [false, true]) {
      const out = path.join(tmp, `${name}-${pageIndex}-${flatten ? "flat" : "annot"}.pdf`);
      execFileSync(cli, ["stamp", ...(flatten ? ["--flatten"] : []), source, out, stamps]);
      const { red, blue } = inkBoxes(before, out, pageIndex);
      const what = `${name} p${pageIndex} ${flatten ? "flattened" : "annotated"}`;
      const seen = {
        cx: (red.left + red.right) / 2,
        bottom: red.bottom,
        w: red.right - red.left,
        h: red.bottom - red.top,
      };
      const wanted = { cx, bottom, w: W, h: H };
      expect
        .soft(
          near(seen.cx, cx) && near(seen.bottom, bottom) && near(seen.w, W) && near(seen.h, H),
          `${what}: ${JSON.stringify(seen)} against ${JSON.stringify(wanted)}`,
        )
        .toBe(true);
      // upright: the blue patch sits in the top-left corner as seen
      expect.soft(blue.left - red.left, `${what} patch left`).toBeLessThan(2);
      expect.soft(blue.top - red.top, `${what} patch top`).toBeLessThan(2);
    }
  });
});
