// Geometry of the designer canvas: the surface frame, the text face and layout, and the
// conversion of finished drag and transform gestures back into element properties. All pure,
// in template units unless a name says pixels.

import type { StampElement, TextElement } from "../model/types";
import type { ElementChanges } from "./editorState";
import { translatePathData } from "./pathData";

export interface CanvasFrame {
  turned: boolean;
  // Surface size in template units (S x V) and where the canvas rectangle sits on it (R, L).
  surfaceWidth: number;
  surfaceHeight: number;
  canvasX: number;
  canvasY: number;
}

// The surface grows to the bounding box of the turned canvas so that the preview of a rotated
// stamp is never clipped; the canvas keeps its centre at the surface's centre.
export function canvasFrame(cw: number, ch: number, templateRotation: number): CanvasFrame {
  if (!templateRotation) {
    return { turned: false, surfaceWidth: cw, surfaceHeight: ch, canvasX: 0, canvasY: 0 };
  }
  const r = (Math.abs(templateRotation) * Math.PI) / 180;
  const s = Math.abs(Math.sin(r));
  const c = Math.abs(Math.cos(r));
  const surfaceWidth = cw * c + ch * s;
  const surfaceHeight = cw * s + ch * c;
  return {
    turned: true,
    surfaceWidth,
    surfaceHeight,
    canvasX: (surfaceWidth - cw) / 2,
    canvasY: (surfaceHeight - ch) / 2,
  };
}

// The canvas offers the standard PDF faces through their usual screen stand-ins.
export function canvasFontFamily(fontFamily: string | null | undefined): string {
  const name = fontFamily ?? "";
  if (name.startsWith("Courier")) return "Courier, monospace";
  if (name.startsWith("Times")) return "Times New Roman, serif";
  return "Helvetica, Arial, sans-serif";
}

export function canvasFontStyle(fontFamily: string | null | undefined): string {
  const name = fontFamily ?? "";
  const words: string[] = [];
  if (name.includes("Bold")) words.push("bold");
  if (name.includes("Oblique") || name.includes("Italic")) words.push("italic");
  return words.length ? words.join(" ") : "normal";
}

// A centred text is laid out in a box as wide as the canvas whose middle is the text's x; a
// right-aligned one in such a box ending at x. The node's origin is shifted onto that anchor
// (offsetX), so the node's position is the element's (x, y) and the node turns about it, as
// the preview turns a text: no position conversion is needed after a gesture, rotated or not.
export function isCenteredBox(el: TextElement): boolean {
  return el.align === "center" && (el.x ?? 0) > 0;
}

export interface TextLayout {
  x: number;
  y: number;
  width?: number;
  offsetX: number;
  align: string;
}

export function textLayout(el: TextElement, cw: number): TextLayout {
  const x = el.x ?? 0;
  const y = el.y ?? 0;
  if (isCenteredBox(el)) return { x, y, width: cw, offsetX: cw / 2, align: "center" };
  if (el.align === "right") return { x, y, width: cw, offsetX: cw, align: "right" };
  return { x, y, offsetX: 0, align: el.align ?? "left" };
}

// What the scene node reports at the end of a gesture.
export interface NodeGeometry {
  x: number;
  y: number;
  scaleX: number;
  scaleY: number;
  rotation: number;
}

export interface GestureResult {
  changes: ElementChanges;
  // Where the node must be put back, when its displacement was folded into the element.
  resetPosition?: { x: number; y: number };
}

// Position of a box-like node as element coordinates (a text node's origin is its anchor).
function positionChanges(node: { x: number; y: number }) {
  return { x: node.x, y: node.y };
}

export function dragEndChanges(el: StampElement, node: { x: number; y: number }): GestureResult {
  switch (el.type) {
    case "line":
      return {
        changes: {
          x1: (el.x1 ?? 0) + node.x,
          y1: (el.y1 ?? 0) + node.y,
          x2: (el.x2 ?? 0) + node.x,
          y2: (el.y2 ?? 0) + node.y,
        },
        resetPosition: { x: 0, y: 0 },
      };
    case "ellipse":
      return { changes: { cx: node.x, cy: node.y } };
    case "path":
      // The outline itself moves, so that the preview and the PDF, which draw a path from its
      // outline alone, show it where it was dropped.
      return {
        changes: { d: translatePathData(el.d ?? "", node.x, node.y) },
        resetPosition: { x: 0, y: 0 },
      };
    default:
      return { changes: positionChanges(node) };
  }
}

const MIN_SIZE = 5;
const MIN_FONT_SIZE = 4;

export function transformEndChanges(el: StampElement, node: NodeGeometry): GestureResult {
  const { scaleX: sx, scaleY: sy } = node;
  const rotation = node.rotation;
  switch (el.type) {
    case "rect":
    case "image":
      return {
        changes: {
          ...positionChanges(node),
          w: Math.max(MIN_SIZE, (el.w ?? 50) * sx),
          h: Math.max(MIN_SIZE, (el.h ?? 50) * sy),
          rotation,
        },
      };
    case "ellipse":
      return {
        changes: {
          cx: node.x,
          cy: node.y,
          rx: Math.max(MIN_SIZE, (el.rx ?? 20) * sx),
          ry: Math.max(MIN_SIZE, (el.ry ?? 20) * sy),
          rotation,
        },
      };
    case "text":
      return {
        changes: {
          ...positionChanges(node),
          fontSize: Math.max(MIN_FONT_SIZE, (el.fontSize ?? 12) * sx),
          rotation,
        },
      };
    case "line":
      return { changes: { rotation }, resetPosition: { x: 0, y: 0 } };
    case "path":
      return { changes: { rotation }, resetPosition: { x: 0, y: 0 } };
    default:
      return { changes: {} };
  }
}

export const CORNER_ANCHORS = ["top-left", "top-right", "bottom-left", "bottom-right"];
export const ALL_ANCHORS = [
  ...CORNER_ANCHORS,
  "middle-left",
  "middle-right",
  "top-center",
  "bottom-center",
];

export function transformerAnchors(el: StampElement | undefined): {
  enabledAnchors: string[];
  keepRatio: boolean;
} {
  if (el?.type === "image") return { enabledAnchors: CORNER_ANCHORS, keepRatio: true };
  return { enabledAnchors: ALL_ANCHORS, keepRatio: false };
}

// The transform frame refuses a box smaller than 5 CSS pixels either way (boxes are in screen
// pixels and may be negative while flipping).
export const MIN_FRAME_PIXELS = 5;

export function acceptFrameBox<B extends { width: number; height: number }>(
  oldBox: B,
  newBox: B,
): B {
  if (Math.abs(newBox.width) < MIN_FRAME_PIXELS || Math.abs(newBox.height) < MIN_FRAME_PIXELS) {
    return oldBox;
  }
  return newBox;
}

// Pointer positions divided by the zoom leave float noise (20.000000000000004); a hundredth
// of a point is far below what a PDF or a screen shows, and keeps the property panel legible.
export function roundChanges(changes: ElementChanges): ElementChanges {
  return Object.fromEntries(
    Object.entries(changes).map(([k, v]) => [
      k,
      typeof v === "number" ? Math.round(v * 100) / 100 : v,
    ]),
  );
}
