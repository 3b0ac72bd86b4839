import { describe, expect, it } from "vitest";
import {
  duplicateTemplate,
  fitMenu,
  moveInList,
  newStampTemplate,
  stampCardTestId,
} from "./libraryOps";

const list = ["a", "b", "c", "d"].map((id) => ({ id }));
const ids = (l: { id: string }[] | null) => l?.map((t) => t.id).join("");

describe("moveInList", () => {
  it.each([
    ["c", "top", "cabd"],
    ["c", "up", "acbd"],
    ["c", "down", "abdc"],
    ["b", "bottom", "acdb"],
    // the ends stay put and the unchanged order is still sent
    ["a", "up", "abcd"],
    ["d", "down", "abcd"],
    ["a", "top", "abcd"],
    ["d", "bottom", "abcd"],
  ] as const)("%s %s → %s", (id, dir, expected) => {
    expect(ids(moveInList(list, id, dir))).toBe(expected);
    expect(ids(list)).toBe("abcd");
  });

  it("ignores a stamp that is not listed", () => {
    expect(moveInList(list, "zz", "top")).toBeNull();
  });
});

describe("stampCardTestId", () => {
  it.each([
    ["Paid In Full", "stamp-paid-in-full"],
    ["Paid   In\tFull", "stamp-paid-in-full"],
    ["APPROVED", "stamp-approved"],
    [" Edge ", "stamp--edge-"],
  ])("%j → %s", (name, id) => expect(stampCardTestId(name)).toBe(id));
});

describe("new and duplicated templates", () => {
  it("makes a blue 200 × 80 New Stamp with a frame and a centred label", () => {
    const t = newStampTemplate(1700000000123);
    expect(t).toMatchObject({
      id: "custom_1700000000123",
      name: "New Stamp",
      color: "#2f7eda",
      width: 200,
      height: 80,
    });
    expect(t.elements?.map((e) => e.type)).toEqual(["rect", "text"]);
  });

  it("copies every property but id and name, deeply", () => {
    const src = newStampTemplate(1);
    const copy = duplicateTemplate(src, 42);
    expect(copy.id).toBe("custom_1_copy_42");
    expect(copy.name).toBe("New Stamp (Copy)");
    expect({ ...copy, id: src.id, name: src.name }).toEqual(src);
    copy.elements![0].opacity = 0.1;
    expect(src.elements![0].opacity).toBeUndefined();
  });
});

describe("fitMenu", () => {
  const base = { menuWidth: 180, menuHeight: 240, windowWidth: 1200, windowHeight: 800 };
  it.each([
    [100, 100, 100, 100],
    // near the lower right corner: 4 px inside both edges
    [1150, 700, 1200 - 180 - 4, 800 - 240 - 4],
    [1020, 560, 1020, 560], // exactly touching both edges stays
    [1021, 561, 1016, 556],
  ])("at (%s, %s) → (%s, %s)", (x, y, left, top) => {
    expect(fitMenu({ ...base, x, y })).toEqual({ left, top });
  });
});
