import type { StampElement, StampField, StampTemplate } from "../model/types";
import { darkenColor, lightenColor } from "./colors";

export const DEFAULT_STAMP_WIDTH = 200;
const DEFAULT_STAMP_COLOR = "#5533cc";

export function defaultTemplateHeight(fields?: StampField[] | null): number {
  const n = fields?.length ?? 0;
  return n === 0 ? 40 : 36 + 18 * n + 10;
}

// A labelled box for a template that has no drawing of its own: the name, and one
// "Label: {{key}}" line per field so the values show once they are filled in.
export function synthesizeElements(template: StampTemplate): StampElement[] {
  const w = template.width || DEFAULT_STAMP_WIDTH;
  const h = template.height || defaultTemplateHeight(template.fields);
  const c = template.color || DEFAULT_STAMP_COLOR;
  const ink = darkenColor(c, 0.6);
  const paper = lightenColor(c, 0.92);
  const fields = template.fields ?? [];
  const elements: StampElement[] = [
    { type: "rect", x: 0, y: 0, w, h, fill: paper, stroke: c, strokeWidth: 2.5 },
  ];
  if (fields.length === 0) {
    elements.push({
      type: "text",
      x: w / 2,
      y: h / 2 - 8,
      content: template.name,
      fontSize: 22,
      fontFamily: "Poppins-Bold",
      color: ink,
      align: "center",
    });
    return elements;
  }
  elements.push({
    type: "text",
    x: 10,
    y: 14,
    content: template.name,
    fontSize: 16,
    fontFamily: "Poppins-Bold",
    color: ink,
  });
  fields.forEach((field, i) => {
    elements.push({
      type: "text",
      x: 10,
      y: 34 + 18 * i,
      content: `${field.label}: {{${field.key}}}`,
      fontSize: 9,
      fontFamily: "Poppins",
      color: ink,
    });
  });
  return elements;
}

export function normalizeTemplate(template: StampTemplate): StampTemplate {
  if (template.elements && template.elements.length > 0) return template;
  return {
    ...template,
    width: template.width || DEFAULT_STAMP_WIDTH,
    height: template.height || defaultTemplateHeight(template.fields),
    elements: synthesizeElements(template),
  };
}
