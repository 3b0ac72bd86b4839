import { describe, expect, it } from "vitest";
import type { StampField, StampTemplate } from "../model/types";
import { applyRemembered, initialFieldValues } from "./fieldValues";
import { ghostSize, makePlacedStamp, placedStampSize, toSaveStamps, uuidV4 } from "./placedStamp";

const f = (key: string, field_type = "text", default_value = ""): StampField => ({
  key,
  label: key,
  field_type,
  default_value,
});

describe("stamp sizes", () => {
  it.each([
    // [width, height, fields, placed w×h, ghost w×h]
    [120, 50, 0, [120, 50], [120, 50]],
    [null, null, 0, [200, 40], [200, 36]],
    [0, 0, 2, [200, 82], [200, 66]],
    [null, null, 1, [200, 64], [200, 52]],
  ])("%s × %s with %s fields", (width, height, n, placed, ghost) => {
    const t: StampTemplate = {
      id: "t",
      name: "T",
      color: "",
      width,
      height,
      fields: Array.from({ length: n }, (_, i) => f(`k${i}`)),
    };
    expect(placedStampSize(t)).toEqual({ width: placed[0], height: placed[1] });
    expect(ghostSize(t)).toEqual({ width: ghost[0], height: ghost[1] });
  });

  it("keeps a drawn template's size, or 200 × 80 when it has none", () => {
    const drawn: StampTemplate = {
      id: "t",
      name: "T",
      color: "",
      fields: [],
      elements: [{ type: "line", x1: 0, y1: 0, x2: 1, y2: 1 }],
    };
    expect(placedStampSize(drawn)).toEqual({ width: 200, height: 80 });
  });
});

describe("SaveStamp records", () => {
  const drawn: StampTemplate = {
    id: "paid",
    name: "PAID",
    color: "#ff0000",
    fields: [],
    width: 100,
    height: 40,
    rotation: 15,
    elements: [{ type: "rect", x: 0, y: 0, w: 100, h: 40 }],
  };
  const plain: StampTemplate = {
    id: "ok",
    name: "OK",
    fields: [f("by")],
  } as unknown as StampTemplate;

  it("sends every placed stamp in placement order without the UI id", () => {
    const a = makePlacedStamp({ template: drawn, values: {}, x: 1, y: 2, pageIndex: 2 });
    const b = makePlacedStamp({
      template: { ...plain, rotation: 0 },
      values: { by: "Ann" },
      x: 3,
      y: 4,
      pageIndex: 0,
    });
    const sent = toSaveStamps([a, b]);
    expect(sent[0]).toEqual({
      template_id: "paid",
      template_name: "PAID",
      page_index: 2,
      x: 1,
      y: 2,
      width: 100,
      height: 40,
      fields: {},
      color: "#ff0000",
      elements: drawn.elements,
      rotation: 15,
    });
    // rotation 0 goes as null, a missing colour as null, synthesized elements are kept
    expect(sent[1]).toMatchObject({
      template_id: "ok",
      page_index: 0,
      fields: { by: "Ann" },
      color: null,
      rotation: null,
    });
    expect(sent[1].elements?.length).toBe(3);
    expect(Object.keys(sent[1])).not.toContain("id");
    expect(a.id).not.toBe(b.id);
  });

  it("makes version-4 UUIDs", () => {
    expect(uuidV4()).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
  });
});

describe("field form values", () => {
  const fields = [f("invoice", "text", "INV-"), f("date", "date", "never"), f("approver")];

  it("starts from defaults and today's date", () => {
    expect(initialFieldValues(fields, "16/12/2026")).toEqual({
      invoice: "INV-",
      date: "16/12/2026",
      approver: "",
    });
  });

  it.each([
    // remembered non-empty values win over typed text; dates and empty values never do
    [
      { invoice: "INV-7", date: "1/1/2000", approver: "" },
      { invoice: "INV-7", date: "today", approver: "typed" },
    ],
    [{}, { invoice: "INV-", date: "today", approver: "typed" }],
    [null, { invoice: "INV-", date: "today", approver: "typed" }],
    [
      { approver: "Bo", other: "x" },
      { invoice: "INV-", date: "today", approver: "Bo" },
    ],
  ])("remembered %j", (remembered, expected) => {
    const current = { invoice: "INV-", date: "today", approver: "typed" };
    expect(applyRemembered(fields, current, remembered)).toEqual(expected);
  });
});
