import { describe, expect, it } from "vitest";
import type { PageSize } from "../model/types";
import {
  displayToUser,
  moveStampBy,
  placeAtPoint,
  screenToUser,
  stampScreenBox,
  userToDisplay,
} from "./pageCoordinates";

const letter: PageSize = { index: 0, width: 612, height: 792 };

describe("unrotated page at 0 0: X = px / z, Y = H − py / z", () => {
  it.each([
    // [zoom, px, py, X, Y]
    [1, 0, 0, 0, 792],
    [1, 306, 396, 306, 396],
    [2, 612, 792, 306, 396],
    [0.5, 100, 100, 200, 592],
    [1, 612, 792, 612, 0],
  ])("zoom %s: (%s, %s) → (%s, %s)", (z, px, py, X, Y) => {
    expect(screenToUser(letter, z, px, py)).toEqual({ x: X, y: Y });
    expect(screenToUser({ ...letter, rotation: 0, crop_box: [0, 0, 612, 792] }, z, px, py)).toEqual(
      { x: X, y: Y },
    );
  });

  it("places a 200 × 80 stamp with its bottom-middle on the click, at any zoom", () => {
    // click (306, 396) at zoom 1: X 306, Y 396 → x = 306 − 100
    expect(placeAtPoint(letter, 1, { px: 306, py: 396 }, { width: 200, height: 80 })).toEqual({
      x: 206,
      y: 396,
    });
    expect(placeAtPoint(letter, 2, { px: 612, py: 792 }, { width: 200, height: 80 })).toEqual({
      x: 206,
      y: 396,
    });
  });

  it("draws a stamp at left = x z, top = (H − y − h) z", () => {
    // y 0 on a 792 page: top = 792 − 80 = 712, so the bottom edge sits on the page's bottom
    expect(stampScreenBox(letter, 1, { x: 10, y: 0, width: 200, height: 80 })).toEqual({
      left: 10,
      top: 712,
      width: 200,
      height: 80,
    });
    expect(stampScreenBox(letter, 2, { x: 206, y: 396, width: 200, height: 80 })).toEqual({
      left: 412,
      top: 632,
      width: 400,
      height: 160,
    });
  });

  it("moves a stamp 10 px right and down at zoom 2 by +5 and −5 points", () => {
    expect(
      moveStampBy(letter, 2, { x: 100, y: 300, width: 200, height: 80 }, { dx: 10, dy: 10 }),
    ).toEqual({
      x: 105,
      y: 295,
    });
  });
});

describe("rotated and cropped pages", () => {
  // Displayed size is the crop box turned: 90/270 swap width and height.
  const rot90: PageSize = { index: 0, width: 792, height: 612, rotation: 90 };
  const rot180Crop: PageSize = {
    index: 0,
    width: 600,
    height: 780,
    rotation: 180,
    crop_box: [10, 20, 610, 800],
  };
  const rot270: PageSize = {
    index: 0,
    width: 792,
    height: 612,
    rotation: 270,
    crop_box: [0, 0, 612, 792],
  };
  const offset: PageSize = { index: 0, width: 612, height: 792, crop_box: [50, 100, 662, 892] };

  it.each([
    // 90° clockwise: the user-space lower-left (l, b) shows at the displayed top-left,
    // the user-space left edge runs along the top: X = l + v, Y = b + u.
    ["90", rot90, 0, 0, 0, 0],
    ["90", rot90, 100, 50, 50, 100],
    ["90", rot90, 792, 612, 612, 792],
    // 180°: top-left shows (r, b): X = r − u, Y = b + v.
    ["180 crop", rot180Crop, 0, 0, 610, 20],
    ["180 crop", rot180Crop, 600, 780, 10, 800],
    // 270°: top-left shows (r, t): X = r − v, Y = t − u.
    ["270", rot270, 0, 0, 612, 792],
    ["270", rot270, 792, 612, 0, 0],
    ["270", rot270, 100, 50, 562, 692],
    // unrotated crop box away from 0 0: X = l + u, Y = t − v.
    ["offset", offset, 0, 0, 50, 892],
    ["offset", offset, 612, 792, 662, 100],
  ])("%s: display (%s, %s) ↔ user (%s, %s)", (_n, page, u, v, X, Y) => {
    expect(displayToUser(page, u, v)).toEqual({ x: X, y: Y });
    expect(userToDisplay(page, X, Y)).toEqual({ x: u, y: v });
  });

  it("saves a stamp on a 90° page as the turned user-space box under the displayed stamp", () => {
    // bottom-middle at display (400, 300), 200 × 80 upright on screen: display box
    // 300..500 × 220..300 → user x = 220..300 (80 wide), y = 300..500 (200 high)
    expect(placeAtPoint(rot90, 1, { px: 400, py: 300 }, { width: 200, height: 80 })).toEqual({
      x: 220,
      y: 300,
    });
  });

  it.each([
    ["0", letter],
    ["90", rot90],
    ["180 crop", rot180Crop],
    ["270", rot270],
    ["offset", offset],
  ])(
    "%s: a placed stamp is drawn with its bottom-middle on the click and follows a drag",
    (_n, page) => {
      const size = { width: 200, height: 80 };
      for (const zoom of [0.5, 1, 1.75]) {
        const click = { px: 333, py: 222 };
        const origin = placeAtPoint(page, zoom, click, size);
        const box = stampScreenBox(page, zoom, { ...origin, ...size });
        expect(box.left + box.width / 2).toBeCloseTo(click.px, 9);
        expect(box.top + box.height).toBeCloseTo(click.py, 9);
        expect(box.width).toBeCloseTo(200 * zoom, 9);

        const moved = moveStampBy(page, zoom, { ...origin, ...size }, { dx: 30, dy: -12 });
        const after = stampScreenBox(page, zoom, { ...moved, ...size });
        expect(after.left - box.left).toBeCloseTo(30, 9);
        expect(after.top - box.top).toBeCloseTo(-12, 9);
      }
    },
  );

  it("folds odd rotation values to a quarter turn", () => {
    expect(displayToUser({ ...rot90, rotation: -270 }, 100, 50)).toEqual({ x: 50, y: 100 });
    expect(displayToUser({ ...rot90, rotation: 450 }, 100, 50)).toEqual({ x: 50, y: 100 });
  });
});
