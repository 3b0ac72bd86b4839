// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { StampElement } from "../model/types";
import type { ElementChanges } from "./editorState";
import { ElementProperties } from "./ElementProperties";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement("div");
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

function render(element: StampElement, changes: ElementChanges[] = []) {
  act(() =>
    root.render(
      <ElementProperties
        element={element}
        onChange={(c) => changes.push(c)}
        onMoveBack={() => {}}
        onMoveForward={() => {}}
        onDelete={() => {}}
      />,
    ),
  );
  return changes;
}

const ids = () =>
  [...host.querySelectorAll("[data-testid^='prop-']")].map((n) => n.getAttribute("data-testid"));

// React listens to the native setter, so set the value through it before dispatching.
function type(testId: string, value: string) {
  const input = host.querySelector<HTMLInputElement>(`[data-testid='${testId}']`)!;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("element properties", () => {
  it.each<[StampElement, string[]]>([
    [
      { type: "rect", x: 1, y: 2, w: 3, h: 4 },
      ["x", "y", "w", "h", "fill", "stroke", "strokeWidth", "cornerRadius"],
    ],
    [
      { type: "text", x: 1, y: 2, content: "A" },
      ["x", "y", "content", "fontSize", "fontFamily", "color", "align"],
    ],
    [
      { type: "line", x1: 0, y1: 0, x2: 1, y2: 1 },
      ["x1", "y1", "x2", "y2", "stroke", "strokeWidth"],
    ],
    [
      { type: "ellipse", cx: 0, cy: 0, rx: 1, ry: 1 },
      ["cx", "cy", "rx", "ry", "fill", "stroke", "strokeWidth"],
    ],
    [{ type: "image", x: 0, y: 0, w: 1, h: 1, src: "" }, ["x", "y", "w", "h"]],
    [{ type: "path", d: "M0 0" }, ["d", "fill", "stroke", "strokeWidth"]],
  ])("%o shows its fields, then opacity and rotation", (element, keys) => {
    render(element);
    expect(ids()).toEqual([...keys, "opacity", "rotation"].map((k) => `prop-${k}`));
  });

  it("a number field stores the decimal read, 0 for a cleared entry; absent shows empty", () => {
    const changes = render({ type: "rect", x: 10, y: 2, w: 3, h: 4 });
    expect(host.querySelector<HTMLInputElement>("[data-testid='prop-opacity']")!.value).toBe("");
    type("prop-x", "12.5");
    type("prop-x", "");
    type("prop-strokeWidth", "1.5");
    expect(changes).toEqual([{ x: 12.5 }, { x: 0 }, { strokeWidth: 1.5 }]);
  });

  it("defaults shown: colour black, font Helvetica, align Left; text stored as typed", () => {
    const changes = render({ type: "text", x: 1, y: 2, content: "A" });
    const value = (id: string) =>
      host.querySelector<HTMLInputElement | HTMLSelectElement>(`[data-testid='${id}']`)!.value;
    expect([value("prop-color"), value("prop-fontFamily"), value("prop-align")]).toEqual([
      "#000000",
      "Helvetica",
      "left",
    ]);
    type("prop-content", "{{name}}  ");
    expect(changes).toEqual([{ content: "{{name}}  " }]);
  });
});
