// What the toolbar adds, sized to the canvas so that a new element is visible and grabbable
// on a small stamp as well as on a large one.

import type {
  EllipseElement,
  ImageElement,
  LineElement,
  RectElement,
  TextElement,
} from "../model/types";

export interface CanvasSize {
  canvasWidth: number;
  canvasHeight: number;
}

// d and p: the default box of a new rectangle or ellipse.
function defaultBox({ canvasWidth, canvasHeight }: CanvasSize): { d: number; p: number } {
  return { d: Math.min(60, canvasWidth * 0.25), p: Math.min(40, canvasHeight * 0.4) };
}

export function newRect(size: CanvasSize): RectElement {
  const { d, p } = defaultBox(size);
  return {
    type: "rect",
    x: 10,
    y: 10,
    w: d,
    h: p,
    fill: "#cccccc",
    stroke: "#333333",
    strokeWidth: 1,
  };
}

export function newText({ canvasHeight }: CanvasSize): TextElement {
  return {
    type: "text",
    x: 10,
    y: 10,
    content: "Text",
    fontSize: Math.min(14, canvasHeight * 0.3),
    fontFamily: "Helvetica",
    color: "#000000",
  };
}

export function newLine({ canvasWidth, canvasHeight }: CanvasSize): LineElement {
  return {
    type: "line",
    x1: 10,
    y1: canvasHeight * 0.5,
    x2: Math.min(100, canvasWidth * 0.4),
    y2: canvasHeight * 0.5,
    stroke: "#333333",
    strokeWidth: 1,
  };
}

export function newEllipse(size: CanvasSize): EllipseElement {
  const { d, p } = defaultBox(size);
  return {
    type: "ellipse",
    cx: 10 + d / 2,
    cy: 10 + p / 2,
    rx: d / 2,
    ry: p / 2,
    stroke: "#333333",
    strokeWidth: 1,
  };
}

// A picture of natural size nw x nh fitted into 80 % of the canvas, never enlarged, centred.
export function newImage(
  size: CanvasSize,
  picture: { src: string; naturalWidth: number; naturalHeight: number },
): ImageElement {
  const { canvasWidth: cw, canvasHeight: ch } = size;
  const { naturalWidth: nw, naturalHeight: nh } = picture;
  const f = Math.min((0.8 * cw) / nw, (0.8 * ch) / nh, 1);
  const w = nw * f;
  const h = nh * f;
  return { type: "image", x: (cw - w) / 2, y: (ch - h) / 2, w, h, src: picture.src };
}

// Entries of the property panel and the template settings. A number field stores what the
// entry reads as a decimal number, or 0 when it is not one (clearing a field stores 0).
export function parseNumberEntry(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

// The canvas size has no sensible zero: an empty or zero entry falls back to the default.
export function parseSizeEntry(text: string, fallback: number): number {
  return parseNumberEntry(text) || fallback;
}
