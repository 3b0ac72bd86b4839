import { describe, expect, it } from "vitest";
import type { RectElement, StampElement, StampTemplate } from "../model/types";
import {
  addElement,
  canRedo,
  canUndo,
  createEditorState,
  deleteElement,
  getTemplate,
  moveElementDown,
  moveElementUp,
  redo,
  setCanvasSize,
  setSelectedIndex,
  setTemplateColor,
  setTemplateName,
  setTemplateRotation,
  undo,
  updateElement,
  type EditorState,
} from "./editorState";
import {
  newEllipse,
  newImage,
  newLine,
  newRect,
  newText,
  parseNumberEntry,
  parseSizeEntry,
} from "./elementDefaults";

const rect = (x: number): RectElement => ({ type: "rect", x, y: 0, w: 10, h: 10 });

const template = (over: Partial<StampTemplate> = {}): StampTemplate => ({
  id: "t1",
  name: "PAID",
  color: "#2f7eda",
  fields: [{ key: "date", label: "Date", field_type: "date", default_value: "" }],
  width: 200,
  height: 80,
  elements: [rect(0)],
  ...over,
});

const xs = (s: EditorState) => s.elements.map((e) => (e as RectElement).x);

describe("editing history", () => {
  it("keeps fifty entries: 51 changes then 51 undos give the state after the first change", () => {
    let s = createEditorState(template({ elements: [] }));
    for (let i = 1; i <= 51; i++) s = addElement(s, rect(i));
    expect(s.undoStack).toHaveLength(50);
    for (let i = 0; i < 51; i++) s = undo(s);
    expect(xs(s)).toEqual([1]);
    expect(canUndo(s)).toBe(false);
    expect(s.redoStack).toHaveLength(50);
    // Redo all the way brings back every change.
    for (let i = 0; i < 50; i++) s = redo(s);
    expect(s.elements).toHaveLength(51);
    expect(canRedo(s)).toBe(false);
  });

  it("a new change after an undo empties the redo history", () => {
    let s = createEditorState(template());
    s = addElement(s, rect(1));
    s = addElement(s, rect(2));
    s = undo(s);
    expect(canRedo(s)).toBe(true);
    s = updateElement(s, 0, { x: 7 });
    expect(canRedo(s)).toBe(false);
    expect(xs(s)).toEqual([7, 1]);
  });

  it("undo and redo swap lists and clear the selection; redo keeps its older entries", () => {
    let s = createEditorState(template());
    s = addElement(s, rect(1));
    s = addElement(s, rect(2));
    expect(s.selectedIndex).toBe(2);
    s = undo(undo(s));
    expect(xs(s)).toEqual([0]);
    expect(s.selectedIndex).toBeNull();
    s = redo(s);
    expect(xs(s)).toEqual([0, 1]);
    expect(canRedo(s)).toBe(true);
    s = redo(s);
    expect(xs(s)).toEqual([0, 1, 2]);
    expect(s.selectedIndex).toBeNull();
    expect([canUndo(s), canRedo(s)]).toEqual([true, false]);
  });

  it("history entries are deep copies that later edits cannot reach", () => {
    let s = createEditorState(template());
    s = updateElement(s, 0, { x: 5 });
    (s.elements[0] as RectElement).x = 99; // a careless mutation of the current list
    s = undo(s);
    expect(xs(s)).toEqual([0]);
    s = redo(s);
    expect(xs(s)).toEqual([99]);
  });

  it("undo and redo on empty histories change nothing", () => {
    const s = createEditorState(template());
    expect(undo(s)).toBe(s);
    expect(redo(s)).toBe(s);
  });

  it("template name, colour, rotation and canvas size are not recorded nor undone", () => {
    let s = createEditorState(template());
    s = updateElement(s, 0, { x: 3 });
    s = setTemplateName(s, "RECEIVED");
    s = setTemplateColor(s, "#ff0000");
    s = setTemplateRotation(s, 15);
    s = setCanvasSize(s, 300, 120);
    expect(s.undoStack).toHaveLength(1);
    s = undo(s);
    expect(xs(s)).toEqual([0]);
    expect(s.template).toMatchObject({ name: "RECEIVED", color: "#ff0000", rotation: 15 });
    expect([s.canvasWidth, s.canvasHeight]).toEqual([300, 120]);
  });
});

describe("element operations", () => {
  it.each([
    ["moveElementUp on the last", (s: EditorState) => moveElementUp(s, 2)],
    ["moveElementDown on the first", (s: EditorState) => moveElementDown(s, 0)],
    ["update of a missing index", (s: EditorState) => updateElement(s, 3, { x: 1 })],
    ["delete of a missing index", (s: EditorState) => deleteElement(s, -1)],
  ])("%s changes and records nothing", (_, op) => {
    let s = createEditorState(template({ elements: [rect(0), rect(1), rect(2)] }));
    s = setSelectedIndex(s, 1);
    const after = op(s);
    expect(after).toBe(s);
  });

  it.each([
    ["moveElementUp", (s: EditorState) => moveElementUp(s, 0), [1, 0, 2], 1],
    ["moveElementDown", (s: EditorState) => moveElementDown(s, 2), [0, 2, 1], 1],
    ["deleteElement", (s: EditorState) => deleteElement(s, 1), [0, 2], null],
    ["addElement", (s: EditorState) => addElement(s, rect(9)), [0, 1, 2, 9], 3],
  ])("%s reorders and selects as expected and is recorded", (_, op, order, selected) => {
    const s = op(createEditorState(template({ elements: [rect(0), rect(1), rect(2)] })));
    expect(xs(s)).toEqual(order);
    expect(s.selectedIndex).toBe(selected);
    expect(s.undoStack).toHaveLength(1);
  });

  it("every field edit is its own step (typing 1, 2, 3 makes three undos)", () => {
    let s = createEditorState(template());
    for (const v of ["1", "12", "123"]) s = updateElement(s, 0, { x: parseNumberEntry(v) });
    expect(xs(s)).toEqual([123]);
    expect(xs(undo(s))).toEqual([12]);
    expect(s.undoStack).toHaveLength(3);
  });
});

describe("opening and saving", () => {
  it("canvas size falls back to 200 x 80; id and fields pass through getTemplate", () => {
    const t = template({ width: 0, height: null, rotation: 10 });
    let s = createEditorState(t);
    expect([s.canvasWidth, s.canvasHeight]).toEqual([200, 80]);
    s = addElement(s, newText(s));
    const out = getTemplate(s);
    expect(out).toMatchObject({ id: "t1", fields: t.fields, width: 200, height: 80, rotation: 10 });
    expect(out.elements).toHaveLength(2);
  });
});

describe("entries", () => {
  it.each([
    ["12.5", 12.5],
    ["", 0],
    ["abc", 0],
    ["-3", -3],
    ["7px", 7],
  ])("number entry %j stores %d", (text, value) => {
    expect(parseNumberEntry(text)).toBe(value);
  });

  it.each([
    ["", 200],
    ["0", 200],
    ["x", 200],
    ["150", 150],
  ])("width entry %j stores %d", (text, value) => {
    expect(parseSizeEntry(text, 200)).toBe(value);
  });
});

describe("toolbar defaults", () => {
  it("on the default 200 x 80 canvas", () => {
    const size = { canvasWidth: 200, canvasHeight: 80 };
    expect(newRect(size)).toMatchObject({ x: 10, y: 10, w: 50, h: 32, fill: "#cccccc" });
    expect(newText(size)).toMatchObject({ x: 10, y: 10, fontSize: 14, content: "Text" });
    expect(newLine(size)).toMatchObject({ x1: 10, y1: 40, x2: 80, y2: 40 });
    const ellipse: StampElement = newEllipse(size);
    expect(ellipse).toMatchObject({ cx: 35, cy: 26, rx: 25, ry: 16 });
    expect("fill" in ellipse).toBe(false);
  });

  it("on a large and a tiny canvas", () => {
    expect(newRect({ canvasWidth: 400, canvasHeight: 200 })).toMatchObject({ w: 60, h: 40 });
    expect(newText({ canvasWidth: 40, canvasHeight: 20 }).fontSize).toBe(6);
    expect(newLine({ canvasWidth: 400, canvasHeight: 200 }).x2).toBe(100);
  });

  it.each([
    // 200 x 100 into 200 x 80: f = min(160/200, 64/100, 1) = 0.64 -> 128 x 64 at (36, 8)
    [200, 100, { x: 36, y: 8, w: 128, h: 64 }],
    // 50 x 20 fits already: kept, centred at ((200-50)/2, (80-20)/2)
    [50, 20, { x: 75, y: 30, w: 50, h: 20 }],
    // tall 100 x 400: f = min(1.6, 0.16, 1) = 0.16 -> 16 x 64 at (92, 8)
    [100, 400, { x: 92, y: 8, w: 16, h: 64 }],
  ])("an image of %d x %d", (nw, nh, box) => {
    const el = newImage(
      { canvasWidth: 200, canvasHeight: 80 },
      { src: "data:image/png;base64,AA", naturalWidth: nw, naturalHeight: nh },
    );
    expect(el.x).toBeCloseTo(box.x);
    expect(el.y).toBeCloseTo(box.y);
    expect(el.w).toBeCloseTo(box.w);
    expect(el.h).toBeCloseTo(box.h);
  });
});
