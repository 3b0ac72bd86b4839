// The stamp records as they cross the command boundary. Optional members may be absent or
// null; each consumer applies its own default.

export interface StampField {
  key: string;
  label: string;
  field_type: string; // "text" | "date"
  default_value: string;
}

interface ElementCommon {
  opacity?: number | null;
  rotation?: number | null;
}

export interface RectElement extends ElementCommon {
  type: "rect";
  x: number;
  y: number;
  w: number;
  h: number;
  fill?: string | null;
  stroke?: string | null;
  strokeWidth?: number | null;
  cornerRadius?: number | null;
}

export interface TextElement extends ElementCommon {
  type: "text";
  x: number;
  y: number;
  content: string;
  fontSize?: number | null;
  fontFamily?: string | null;
  color?: string | null;
  align?: string | null;
}

export interface LineElement extends ElementCommon {
  type: "line";
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  stroke?: string | null;
  strokeWidth?: number | null;
}

export interface EllipseElement extends ElementCommon {
  type: "ellipse";
  cx: number;
  cy: number;
  rx: number;
  ry: number;
  fill?: string | null;
  stroke?: string | null;
  strokeWidth?: number | null;
}

export interface ImageElement extends ElementCommon {
  type: "image";
  x: number;
  y: number;
  w: number;
  h: number;
  src: string;
}

export interface PathElement extends ElementCommon {
  type: "path";
  d: string;
  fill?: string | null;
  stroke?: string | null;
  strokeWidth?: number | null;
}

export type StampElement =
  RectElement | TextElement | LineElement | EllipseElement | ImageElement | PathElement;

export interface StampTemplate {
  id: string;
  name: string;
  fields: StampField[];
  color: string;
  width?: number | null;
  height?: number | null;
  elements?: StampElement[] | null;
  rotation?: number | null;
}

// A placed stamp as sent to save_pdf / flatten_pdf / batch_stamp.
export interface SaveStamp {
  template_id: string;
  template_name: string;
  page_index: number;
  x: number;
  y: number;
  width: number;
  height: number;
  fields: Record<string, string>;
  color?: string | null;
  elements?: StampElement[] | null;
  rotation?: number | null;
}

// Absent rotation means 0; an absent crop box means the displayed size at 0 0.
export interface PageSize {
  index: number;
  /** Displayed size in points: the crop box turned by `rotation` (swapped for 90 and 270). */
  width: number;
  height: number;
  /** The page's /Rotate as shown, inherited included: 0, 90, 180 or 270 degrees clockwise. */
  rotation?: number | null;
  /**
   * Visible area in PDF user space, [left, bottom, right, top]. A displayed point (dx, dy),
   * origin top-left, y down, maps to user space (x, y) as
   *   0: (L + dx, T - dy)   90: (L + dy, B + dx)   180: (R - dx, B + dy)   270: (R - dy, T - dx)
   */
  crop_box?: [number, number, number, number] | null;
}

export interface PdfDocumentInfo {
  path: string;
  page_count: number;
  pages: PageSize[];
  has_digital_signatures: boolean;
}
