import { describe, expect, it } from "vitest";
import type { StampElement, TextElement } from "../model/types";
import {
  acceptFrameBox,
  canvasFontFamily,
  canvasFontStyle,
  canvasFrame,
  dragEndChanges,
  roundChanges,
  textLayout,
  transformEndChanges,
  transformerAnchors,
} from "./canvasGeometry";
import { translatePathData } from "./pathData";

const node = (
  over: Partial<{ x: number; y: number; scaleX: number; scaleY: number; rotation: number }>,
) => ({
  x: 0,
  y: 0,
  scaleX: 1,
  scaleY: 1,
  rotation: 0,
  ...over,
});

describe("canvas frame", () => {
  it.each([
    // unturned: the canvas is the surface
    [200, 80, 0, { surfaceWidth: 200, surfaceHeight: 80, canvasX: 0, canvasY: 0 }],
    // 90 degrees: sides swap, the canvas sits at ((80-200)/2, (200-80)/2)
    [200, 80, 90, { surfaceWidth: 80, surfaceHeight: 200, canvasX: -60, canvasY: 60 }],
    // 45 degrees: (200 + 80) * sqrt(1/2) = 197.99 both ways
    [
      200,
      80,
      45,
      { surfaceWidth: 197.99, surfaceHeight: 197.99, canvasX: -1.005, canvasY: 58.995 },
    ],
    [
      200,
      80,
      -45,
      { surfaceWidth: 197.99, surfaceHeight: 197.99, canvasX: -1.005, canvasY: 58.995 },
    ],
  ])("%d x %d turned %d", (cw, ch, rot, expected) => {
    const f = canvasFrame(cw, ch, rot);
    expect(f.turned).toBe(rot !== 0);
    for (const [k, v] of Object.entries(expected)) {
      expect(f[k as keyof typeof expected]).toBeCloseTo(v, 2);
    }
  });

  it("at zoom 3 a 200 x 80 canvas is 600 x 240 px, turned by 90 it is 240 x 600", () => {
    const flat = canvasFrame(200, 80, 0);
    const turned = canvasFrame(200, 80, 90);
    expect([flat.surfaceWidth * 3, flat.surfaceHeight * 3]).toEqual([600, 240]);
    expect(turned.surfaceWidth * 3).toBeCloseTo(240);
    expect(turned.surfaceHeight * 3).toBeCloseTo(600);
  });
});

describe("faces", () => {
  it.each([
    [undefined, "Helvetica, Arial, sans-serif", "normal"],
    ["Helvetica-Bold", "Helvetica, Arial, sans-serif", "bold"],
    ["Helvetica-Oblique", "Helvetica, Arial, sans-serif", "italic"],
    ["Helvetica-BoldOblique", "Helvetica, Arial, sans-serif", "bold italic"],
    ["Courier", "Courier, monospace", "normal"],
    ["Courier-Bold", "Courier, monospace", "bold"],
    ["Times-Roman", "Times New Roman, serif", "normal"],
    ["Times-BoldItalic", "Times New Roman, serif", "bold italic"],
    ["Poppins-Bold", "Helvetica, Arial, sans-serif", "bold"],
  ])("%s gives %s, %s", (name, family, style) => {
    expect(canvasFontFamily(name)).toBe(family);
    expect(canvasFontStyle(name)).toBe(style);
  });
});

describe("text layout", () => {
  const text = (over: Partial<TextElement>): TextElement => ({
    type: "text",
    x: 100,
    y: 20,
    content: "PAID",
    ...over,
  });
  // The node sits on the anchor; offsetX moves its box so the anchor is the box's middle
  // (centred) or end (right-aligned).
  it.each([
    [{ align: "center" }, { x: 100, y: 20, width: 200, offsetX: 100, align: "center" }],
    [
      { align: "center", x: 30 },
      { x: 30, y: 20, width: 200, offsetX: 100, align: "center" },
    ],
    // centred at x 0 has no box
    [
      { align: "center", x: 0 },
      { x: 0, y: 20, offsetX: 0, align: "center" },
    ],
    [{ align: "right" }, { x: 100, y: 20, width: 200, offsetX: 200, align: "right" }],
    [{}, { x: 100, y: 20, offsetX: 0, align: "left" }],
  ])("%j", (over, expected) => {
    expect(textLayout(text(over as Partial<TextElement>), 200)).toEqual(expected);
  });
});

describe("end of a drag", () => {
  const cases: [string, StampElement, { x: number; y: number }, object, object?][] = [
    // a line's displacement goes into both ends; its node returns to the origin
    [
      "line moved by (5, 5)",
      { type: "line", x1: 10, y1: 40, x2: 80, y2: 40 },
      { x: 5, y: 5 },
      { x1: 15, y1: 45, x2: 85, y2: 45 },
      { x: 0, y: 0 },
    ],
    [
      "ellipse",
      { type: "ellipse", cx: 35, cy: 26, rx: 25, ry: 16 },
      { x: 50, y: 30 },
      { cx: 50, cy: 30 },
    ],
    // centred text at x 100: its node sits on the anchor, so dragged 10 right it is at 110
    [
      "centred text",
      { type: "text", x: 100, y: 20, content: "A", align: "center" },
      { x: 110, y: 22 },
      { x: 110, y: 22 },
    ],
    ["left text", { type: "text", x: 10, y: 10, content: "A" }, { x: 20, y: 12 }, { x: 20, y: 12 }],
    ["rect", { type: "rect", x: 10, y: 10, w: 50, h: 32 }, { x: 40, y: 5 }, { x: 40, y: 5 }],
    ["image", { type: "image", x: 0, y: 0, w: 5, h: 5, src: "" }, { x: 3, y: 4 }, { x: 3, y: 4 }],
    // a path's outline is moved; its node returns to the origin
    [
      "path",
      { type: "path", d: "M 0 0 L 10 10 Z" },
      { x: 5, y: -2 },
      { d: "M 5 -2 L 15 8 Z" },
      { x: 0, y: 0 },
    ],
  ];
  it.each(cases)("%s", (_, el, pos, changes, reset) => {
    const r = dragEndChanges(el, pos);
    expect(r.changes).toEqual(changes);
    expect(r.resetPosition).toEqual(reset);
  });
});

describe("end of a transform", () => {
  const cases: [string, StampElement, ReturnType<typeof node>, object][] = [
    // at zoom 3, 0.05 of 50 = 2.5 is raised to the 5-unit floor
    [
      "rect squeezed",
      { type: "rect", x: 10, y: 10, w: 50, h: 32 },
      node({ x: 10, y: 10, scaleX: 0.05 }),
      { x: 10, y: 10, w: 5, h: 32, rotation: 0 },
    ],
    [
      "rect without size uses 50 x 50",
      { type: "rect", x: 0, y: 0 } as unknown as StampElement,
      node({ scaleX: 2, scaleY: 0.5, rotation: 30 }),
      { x: 0, y: 0, w: 100, h: 25, rotation: 30 },
    ],
    [
      "image grows evenly",
      { type: "image", x: 36, y: 8, w: 128, h: 64, src: "" },
      node({ x: 30, y: 5, scaleX: 1.25, scaleY: 1.25 }),
      { x: 30, y: 5, w: 160, h: 80, rotation: 0 },
    ],
    [
      "ellipse",
      { type: "ellipse", cx: 35, cy: 26, rx: 25, ry: 16 },
      node({ x: 40, y: 30, scaleX: 2, scaleY: 0.1 }),
      { cx: 40, cy: 30, rx: 50, ry: 5, rotation: 0 },
    ],
    // font size follows the horizontal scale only
    [
      "text doubled horizontally",
      { type: "text", x: 10, y: 10, content: "A", fontSize: 14 },
      node({ x: 10, y: 10, scaleX: 2, scaleY: 0.3 }),
      { x: 10, y: 10, fontSize: 28, rotation: 0 },
    ],
    // turned about its anchor: the node's position is still the anchor
    [
      "centred text turned and squeezed",
      { type: "text", x: 100, y: 10, content: "A", align: "center" },
      node({ x: 100, y: 10, scaleX: 0.1, rotation: 15 }),
      { x: 100, y: 10, fontSize: 4, rotation: 15 },
    ],
    [
      "line drops scale and position",
      { type: "line", x1: 0, y1: 0, x2: 10, y2: 0 },
      node({ x: 3, y: 3, scaleX: 3, rotation: 45 }),
      { rotation: 45 },
    ],
    [
      "path drops scale and position",
      { type: "path", d: "M0 0" },
      node({ x: 3, scaleY: 2, rotation: -10 }),
      { rotation: -10 },
    ],
  ];
  it.each(cases)("%s", (_, el, n, changes) => {
    expect(transformEndChanges(el, n).changes).toEqual(changes);
  });
});

describe("transform frame", () => {
  it("images keep proportions with corner anchors only; others get all eight", () => {
    expect(transformerAnchors({ type: "image", x: 0, y: 0, w: 1, h: 1, src: "" })).toEqual({
      enabledAnchors: ["top-left", "top-right", "bottom-left", "bottom-right"],
      keepRatio: true,
    });
    const rect = transformerAnchors({ type: "rect", x: 0, y: 0, w: 1, h: 1 });
    expect(rect.keepRatio).toBe(false);
    expect(rect.enabledAnchors).toHaveLength(8);
  });

  it.each([
    [{ width: 4.9, height: 50 }, "old"],
    [{ width: 50, height: -4 }, "old"],
    [{ width: -6, height: 5 }, "new"],
    [{ width: 5, height: 5 }, "new"],
  ])("a %j box is %s", (box, which) => {
    const oldBox = { width: 100, height: 100 };
    const newBox = { ...box };
    expect(acceptFrameBox(oldBox, newBox)).toBe(which === "old" ? oldBox : newBox);
  });
});

describe("path outline translation", () => {
  it.each([
    ["M 0 0 L 10 10 Z", "M 5 -2 L 15 8 Z"],
    // relative commands keep their offsets; the opening m is absolute
    ["m10,10 l5,5 h3 v-2 z", "m 15 8 l 5 5 h 3 v -2 z"],
    ["M0 0H10V20", "M 5 -2 H 15 V 18"],
    ["M0 0C1 2 3 4 5 6", "M 5 -2 C 6 0 8 2 10 4"],
    // arc: only the end point moves
    ["M0 0A5 5 0 0 1 10 0", "M 5 -2 A 5 5 0 0 1 15 -2"],
    // a second pair after M is an implicit line-to, also absolute
    ["M0 0 10 10", "M 5 -2 15 8"],
  ])("%s", (d, moved) => {
    expect(translatePathData(d, 5, -2)).toBe(moved);
  });
});

describe("gesture rounding", () => {
  it("keeps hundredths of a unit and leaves texts alone", () => {
    expect(roundChanges({ x: 20.000000000000004, y: 29.53267, d: "M 1 2", w: 5 })).toEqual({
      x: 20,
      y: 29.53,
      d: "M 1 2",
      w: 5,
    });
  });
});
