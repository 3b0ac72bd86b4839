import type { StampTemplate } from "../model/types";

export type MoveDirection = "top" | "up" | "down" | "bottom";

/** "stamp-" + the name in lower case, each run of white space as one "-". */
export function stampCardTestId(name: string): string {
  return "stamp-" + name.toLowerCase().replace(/\s+/g, "-");
}

/** The list with one stamp moved; null when the id is not in the list. */
export function moveInList<T extends { id: string }>(
  list: T[],
  id: string,
  direction: MoveDirection,
): T[] | null {
  const i = list.findIndex((t) => t.id === id);
  if (i < 0) return null;
  const rest = list.slice();
  const [item] = rest.splice(i, 1);
  const at = {
    top: 0,
    up: Math.max(0, i - 1),
    down: Math.min(rest.length, i + 1),
    bottom: rest.length,
  }[direction];
  rest.splice(at, 0, item);
  return rest;
}

export function newStampTemplate(nowMs: number): StampTemplate {
  return {
    id: `custom_${nowMs}`,
    name: "New Stamp",
    fields: [],
    color: "#2f7eda",
    width: 200,
    height: 80,
    rotation: 0,
    elements: [
      {
        type: "rect",
        x: 0,
        y: 0,
        w: 200,
        h: 80,
        fill: "transparent",
        stroke: "#2f7eda",
        strokeWidth: 2,
        cornerRadius: 4,
      },
      {
        type: "text",
        x: 100,
        y: 40,
        content: "NEW STAMP",
        fontSize: 18,
        fontFamily: "Helvetica-Bold",
        color: "#2f7eda",
        align: "center",
      },
    ],
  };
}

export function duplicateTemplate(source: StampTemplate, nowMs: number): StampTemplate {
  return {
    ...structuredClone(source),
    id: `${source.id}_copy_${nowMs}`,
    name: `${source.name} (Copy)`,
  };
}

/** Keeps a context menu 4 px inside the window once its size is known. */
export function fitMenu(options: {
  x: number;
  y: number;
  menuWidth: number;
  menuHeight: number;
  windowWidth: number;
  windowHeight: number;
}): { left: number; top: number } {
  const { x, y, menuWidth, menuHeight, windowWidth, windowHeight } = options;
  return {
    left: x + menuWidth > windowWidth ? windowWidth - menuWidth - 4 : x,
    top: y + menuHeight > windowHeight ? windowHeight - menuHeight - 4 : y,
  };
}
