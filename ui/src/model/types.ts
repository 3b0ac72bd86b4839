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
  | RectElement
  | TextElement
  | LineElement
  | EllipseElement
  | ImageElement
  | PathElement;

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

// width/height are the page as displayed: cut to its crop box and turned by its rotation.
// rotation (clockwise, 0/90/180/270) and crop_box ([left, bottom, right, top] in user space)
// let the user interface map the displayed page back to PDF user space; absent means 0 and
// a crop box of the displayed size at 0 0.
export interface PageSize {
  index: number;
  width: number;
  height: number;
  rotation?: number | null;
  crop_box?: [number, number, number, number] | null;
}

export interface PdfDocumentInfo {
  path: string;
  page_count: number;
  pages: PageSize[];
  has_digital_signatures: boolean;
}
