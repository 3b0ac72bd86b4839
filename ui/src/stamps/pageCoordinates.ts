// Mapping between the page as the page view shows it and PDF user space.
//
// The page view shows a page the way viewers do: cut to its crop box and turned clockwise
// by its /Rotate. `PageSize.width`/`height` are that displayed size in points. "Display
// space" below is in points from the displayed page's top-left corner, y down; CSS pixels
// in the page container are display points × zoom.
//
// Placed stamps are held in user space, exactly as they are sent in a SaveStamp:
//
//   The stamp is drawn upright on screen in a display box of width × height (the template
//   size). Its SaveStamp carries width/height = that template size, and x, y = the lower-left
//   corner in user space of the axis-aligned user-space box covering the display box. On a
//   page turned by 90 or 270 that user-space box is height × width (turned); on 0 and 180 it
//   is width × height. The engine draws the appearance turned by the page's rotation so that
//   it reads upright in viewers.
//
// With rotation 0 and the crop box at 0 0 (or absent) this is X = px / z, Y = H − py / z,
// and a stamp box at left = x × z, top = (H − y − height) × z.

import type { PageSize } from "../model/types";

export interface Point {
  x: number;
  y: number;
}

/** A stamp's box in user space, lower-left corner and template size (as in SaveStamp). */
export interface StampBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A box in CSS pixels relative to the page container, upright as the user sees it. */
export interface ScreenBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

type PageGeometry = Pick<PageSize, "width" | "height"> &
  Partial<Pick<PageSize, "rotation" | "crop_box">>;

/** 0, 90, 180 or 270; other values are folded into that range and rounded to a quarter turn. */
export function pageRotation(page: PageGeometry): 0 | 90 | 180 | 270 {
  const r = page.rotation ?? 0;
  const quarter = ((Math.round(r / 90) % 4) + 4) % 4;
  return (quarter * 90) as 0 | 90 | 180 | 270;
}

function isQuarterTurned(page: PageGeometry): boolean {
  const r = pageRotation(page);
  return r === 90 || r === 270;
}

/** Crop box [left, bottom, right, top] in user space; without one the displayed size at 0 0. */
export function cropBox(page: PageGeometry): [number, number, number, number] {
  if (page.crop_box && page.crop_box.length === 4) {
    const [a, b, c, d] = page.crop_box;
    return [Math.min(a, c), Math.min(b, d), Math.max(a, c), Math.max(b, d)];
  }
  return isQuarterTurned(page) ? [0, 0, page.height, page.width] : [0, 0, page.width, page.height];
}

/** Display point (points from the displayed top-left, y down) to user space. */
export function displayToUser(page: PageGeometry, u: number, v: number): Point {
  const [l, b, r, t] = cropBox(page);
  switch (pageRotation(page)) {
    case 90:
      return { x: l + v, y: b + u };
    case 180:
      return { x: r - u, y: b + v };
    case 270:
      return { x: r - v, y: t - u };
    default:
      return { x: l + u, y: t - v };
  }
}

/** User-space point to display point (points from the displayed top-left, y down). */
export function userToDisplay(page: PageGeometry, x: number, y: number): Point {
  const [l, b, r, t] = cropBox(page);
  switch (pageRotation(page)) {
    case 90:
      return { x: y - b, y: x - l };
    case 180:
      return { x: r - x, y: y - b };
    case 270:
      return { x: t - y, y: r - x };
    default:
      return { x: x - l, y: t - y };
  }
}

/** CSS pixels in the page container at zoom z to user space. */
export function screenToUser(page: PageGeometry, zoom: number, px: number, py: number): Point {
  return displayToUser(page, px / zoom, py / zoom);
}

/** User space to CSS pixels in the page container at zoom z. */
export function userToScreen(page: PageGeometry, zoom: number, x: number, y: number): Point {
  const d = userToDisplay(page, x, y);
  return { x: d.x * zoom, y: d.y * zoom };
}

/** Size in user space of the box covering an upright stamp of width × height. */
export function userBoxSize(
  page: PageGeometry,
  width: number,
  height: number,
): { w: number; h: number } {
  return isQuarterTurned(page) ? { w: height, h: width } : { w: width, h: height };
}

/** Where a stamp held in user space is drawn: an upright box in container CSS pixels. */
export function stampScreenBox(page: PageGeometry, zoom: number, stamp: StampBox): ScreenBox {
  const { w, h } = userBoxSize(page, stamp.width, stamp.height);
  const a = userToScreen(page, zoom, stamp.x, stamp.y);
  const c = userToScreen(page, zoom, stamp.x + w, stamp.y + h);
  return {
    left: Math.min(a.x, c.x),
    top: Math.min(a.y, c.y),
    width: stamp.width * zoom,
    height: stamp.height * zoom,
  };
}

/** The user-space lower-left corner of a stamp drawn upright at a container box's top-left. */
export function stampUserOrigin(
  page: PageGeometry,
  zoom: number,
  box: { left: number; top: number; width: number; height: number },
): Point {
  const a = screenToUser(page, zoom, box.left, box.top);
  const c = screenToUser(page, zoom, box.left + box.width, box.top + box.height);
  return { x: Math.min(a.x, c.x), y: Math.min(a.y, c.y) };
}

/**
 * The stamp whose bottom edge is centred on a container point (a click or a drop):
 * its user-space lower-left corner for a stamp of width × height template units.
 */
export function placeAtPoint(
  page: PageGeometry,
  zoom: number,
  point: { px: number; py: number },
  size: { width: number; height: number },
): Point {
  return stampUserOrigin(page, zoom, {
    left: point.px - (size.width * zoom) / 2,
    top: point.py - size.height * zoom,
    width: size.width * zoom,
    height: size.height * zoom,
  });
}

/**
 * A stamp moved by (dx, dy) CSS pixels from where it was at the press: its new user-space
 * lower-left corner. The box moves with the pointer on screen whatever the page's rotation.
 */
export function moveStampBy(
  page: PageGeometry,
  zoom: number,
  orig: StampBox,
  delta: { dx: number; dy: number },
): Point {
  const box = stampScreenBox(page, zoom, orig);
  return stampUserOrigin(page, zoom, {
    ...box,
    left: box.left + delta.dx,
    top: box.top + delta.dy,
  });
}
