import type { SaveStamp, StampElement, StampTemplate } from "../model/types";
import { normalizeTemplate } from "../stamps/normalize";

/** A stamp put on a page, held by the workspace. x, y are in PDF user space (see pageCoordinates). */
export interface PlacedStamp extends SaveStamp {
  id: string;
  elements: StampElement[];
  rotation: number;
}

export interface PendingPlacement {
  template: StampTemplate;
  x: number;
  y: number;
  pageIndex: number;
}

/** Size of a stamp placed from this template, in points. */
export function placedStampSize(template: StampTemplate): { width: number; height: number } {
  const t = normalizeTemplate(template);
  return { width: t.width || 200, height: t.height || 80 };
}

/** Size of the drag ghost in template units (a rougher guess than normalizeTemplate's). */
export function ghostSize(template: StampTemplate): { width: number; height: number } {
  const n = template.fields?.length ?? 0;
  return {
    width: template.width || 200,
    height: template.height || (n === 0 ? 36 : 30 + 14 * n + 8),
  };
}

export function uuidV4(): string {
  if (typeof crypto.randomUUID === "function") return crypto.randomUUID();
  // Custom-scheme pages are not always a secure context; randomUUID is missing there.
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, "0")).join("");
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

export function makePlacedStamp(options: {
  template: StampTemplate;
  values: Record<string, string>;
  x: number;
  y: number;
  pageIndex: number;
}): PlacedStamp {
  const { template, values, x, y, pageIndex } = options;
  const size = placedStampSize(template);
  return {
    id: uuidV4(),
    template_id: template.id,
    template_name: template.name,
    page_index: pageIndex,
    x,
    y,
    width: size.width,
    height: size.height,
    fields: { ...values },
    color: template.color,
    elements: normalizeTemplate(template).elements ?? [],
    rotation: template.rotation || 0,
  };
}

/** The template a placed stamp without elements is drawn from. */
export function templateOfPlaced(stamp: PlacedStamp): StampTemplate {
  return {
    id: stamp.template_id,
    name: stamp.template_name,
    fields: Object.keys(stamp.fields).map((key) => ({
      key,
      label: key,
      field_type: "text",
      default_value: "",
    })),
    color: stamp.color ?? "",
    width: stamp.width,
    height: stamp.height,
  };
}

/** The records sent to save_pdf / flatten_pdf: every page, placement order, no UI id. */
export function toSaveStamps(stamps: PlacedStamp[]): SaveStamp[] {
  return stamps.map((s) => ({
    template_id: s.template_id,
    template_name: s.template_name,
    page_index: s.page_index,
    x: s.x,
    y: s.y,
    width: s.width,
    height: s.height,
    fields: s.fields,
    color: s.color || null,
    elements: s.elements.length > 0 ? s.elements : null,
    rotation: s.rotation === 0 ? null : s.rotation,
  }));
}
