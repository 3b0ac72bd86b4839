// Pure parts of the stamp preview: the turned frame and the text face rules.

export interface PreviewFrame {
  /** View-box origin in template units; negative when the turned stamp sticks out. */
  originX: number;
  originY: number;
  width: number;
  height: number;
  rotated: boolean;
}

/** The bounding box of the template turned about its centre. */
export function previewFrame(
  width: number,
  height: number,
  rotation?: number | null,
): PreviewFrame {
  if (!rotation) return { originX: 0, originY: 0, width, height, rotated: false };
  const t = (Math.abs(rotation) * Math.PI) / 180;
  // Rounded so quarter turns give exact sizes (cos 90° is 6e-17, not 0).
  const s = Math.round(Math.abs(Math.sin(t)) * 1e12) / 1e12;
  const c = Math.round(Math.abs(Math.cos(t)) * 1e12) / 1e12;
  const w = width * c + height * s;
  const h = width * s + height * c;
  return {
    originX: (width - w) / 2,
    originY: (height - h) / 2,
    width: w,
    height: h,
    rotated: true,
  };
}

export interface TextFace {
  fontFamily: string;
  fontWeight: "bold" | "normal";
  fontStyle: "italic" | "normal";
}

/** PDF-style base font names ("Helvetica-Bold", "Poppins", "Times-Italic") to a CSS face. */
export function textFace(fontFamily?: string | null): TextFace {
  const name = fontFamily || "Helvetica";
  let family = "Helvetica, Arial, sans-serif";
  if (name.startsWith("Poppins")) family = "'Poppins', Helvetica, Arial, sans-serif";
  else if (name.startsWith("Courier")) family = "Courier, monospace";
  else if (name.startsWith("Times")) family = "Times New Roman, serif";
  return {
    fontFamily: family,
    fontWeight: name.includes("Bold") ? "bold" : "normal",
    fontStyle: name.includes("Oblique") || name.includes("Italic") ? "italic" : "normal",
  };
}

export function textAnchor(align?: string | null): "start" | "middle" | "end" {
  if (align === "center") return "middle";
  if (align === "right") return "end";
  return "start";
}
