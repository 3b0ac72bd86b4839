import { describe, expect, it } from "vitest";
import type { StampTemplate } from "../model/types";
import { darkenColor, lightenColor } from "./colors";
import { defaultTemplateHeight, normalizeTemplate, synthesizeElements } from "./normalize";
import { substitutePlaceholders } from "./placeholders";

const field = (key: string, label = key) => ({ key, label, field_type: "text", default_value: "" });

describe("lightenColor / darkenColor", () => {
  it.each([
    // lighten: c + (255 - c) * f; 0x33 = 51 -> 51 + 204 * 0.5 = 153 = 0x99
    ["lighten", "#333333", 0.5, "#999999"],
    ["lighten", "#000000", 1, "#ffffff"],
    // 0x55=85, 0x33=51, 0xcc=204 at 0.92: 85+170*.92=241.4, 51+204*.92=238.68, 204+51*.92=250.92
    ["lighten", "#5533cc", 0.92, "#f1effb"],
    // darken: c * f; 85*.6=51, 51*.6=30.6, 204*.6=122.4
    ["darken", "#5533cc", 0.6, "#331f7a"],
    ["darken", "5533CC", 0.6, "#331f7a"],
    ["darken", "#ffffff", 0, "#000000"],
    // not six hex digits after the first "#": unchanged
    ["darken", "red", 0.6, "red"],
    ["lighten", "#abc", 0.5, "#abc"],
    ["lighten", "", 0.5, ""],
  ])("%s %s by %s gives %s", (op, color, f, expected) => {
    const fn = op === "lighten" ? lightenColor : darkenColor;
    expect(fn(color as string, f as number)).toBe(expected);
  });
});

describe("substitutePlaceholders", () => {
  it.each([
    ["{{name}} {{date}}", { date: "1/2/2025" }, "PAID", "PAID 1/2/2025"],
    ["{{name}} {{date}}", {}, "PAID", "PAID {{date}}"],
    ["{{name}} {{date}}", undefined, undefined, "{{name}} {{date}}"],
    ["{{a}}-{{a}}", { a: "x" }, "", "x-x"],
    // a field called "name" wins over the template name
    ["{{name}}", { name: "Alice" }, "PAID", "Alice"],
    // a value that looks like a placeholder is not filled again by the template name
    ["{{a}}", { a: "{{b}}" }, "N", "{{b}}"],
    ["no placeholders", { a: "x" }, "N", "no placeholders"],
  ])("%j with %j and %j reads %j", (text, fields, name, expected) => {
    expect(substitutePlaceholders(text, fields, name)).toBe(expected);
  });
});

describe("defaultTemplateHeight", () => {
  it.each([
    [0, 40],
    [1, 64],
    [2, 82],
    [5, 136],
  ])("%i fields give %i", (n, h) => {
    expect(defaultTemplateHeight(Array.from({ length: n }, (_, i) => field(`f${i}`)))).toBe(h);
  });
});

describe("synthesizeElements and normalizeTemplate", () => {
  const bare: StampTemplate = {
    id: "t",
    name: "Approved",
    color: "",
    fields: [field("invoice", "Invoice"), field("approver", "By")],
  };

  it("makes a 200 × 82 labelled box for two fields and no colour", () => {
    const t = normalizeTemplate(bare);
    expect(t.width).toBe(200);
    expect(t.height).toBe(82);
    expect(t.elements).toEqual([
      {
        type: "rect",
        x: 0,
        y: 0,
        w: 200,
        h: 82,
        fill: "#f1effb",
        stroke: "#5533cc",
        strokeWidth: 2.5,
      },
      {
        type: "text",
        x: 10,
        y: 14,
        content: "Approved",
        fontSize: 16,
        fontFamily: "Poppins-Bold",
        color: "#331f7a",
      },
      {
        type: "text",
        x: 10,
        y: 34,
        content: "Invoice: {{invoice}}",
        fontSize: 9,
        fontFamily: "Poppins",
        color: "#331f7a",
      },
      {
        type: "text",
        x: 10,
        y: 52,
        content: "By: {{approver}}",
        fontSize: 9,
        fontFamily: "Poppins",
        color: "#331f7a",
      },
    ]);
  });

  it("centres the name in a template without fields, keeping its size and colour", () => {
    const els = synthesizeElements({
      id: "p",
      name: "PAID",
      color: "#ff0000",
      fields: [],
      width: 120,
      height: 50,
    });
    expect(els[0]).toMatchObject({ w: 120, h: 50, stroke: "#ff0000" });
    expect(els[1]).toEqual({
      type: "text",
      x: 60,
      y: 17,
      content: "PAID",
      fontSize: 22,
      fontFamily: "Poppins-Bold",
      color: "#990000",
      align: "center",
    });
    expect(els).toHaveLength(2);
  });

  it("returns a template with elements unchanged and leaves the input alone", () => {
    const drawn: StampTemplate = {
      ...bare,
      elements: [{ type: "line", x1: 0, y1: 0, x2: 1, y2: 1 }],
    };
    expect(normalizeTemplate(drawn)).toBe(drawn);
    const emptyList: StampTemplate = { ...bare, elements: [] };
    expect(normalizeTemplate(emptyList).elements).toHaveLength(4);
    expect(emptyList.elements).toEqual([]);
  });
});
