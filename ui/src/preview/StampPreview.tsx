import { memo, type ReactElement } from "react";
import type { StampElement } from "../model/types";
import { substitutePlaceholders } from "../stamps/placeholders";
import { previewFrame, textAnchor, textFace } from "./previewGeometry";

export interface StampPreviewProps {
  elements: StampElement[];
  width: number;
  height: number;
  fields?: Record<string, string>;
  templateName?: string;
  /** CSS pixels per template unit. */
  scale?: number;
  /** Degrees, clockwise on screen. */
  rotation?: number | null;
}

function pivotOf(el: StampElement): [number, number] {
  const anyEl = el as { x?: number; y?: number; cx?: number; cy?: number };
  return [anyEl.x ?? anyEl.cx ?? 0, anyEl.y ?? anyEl.cy ?? 0];
}

function drawElement(
  el: StampElement,
  key: number,
  fields: Record<string, string> | undefined,
  templateName: string | undefined,
): ReactElement | null {
  const common: { opacity?: number; transform?: string } = {};
  if (el.opacity != null) common.opacity = el.opacity;
  if (el.rotation) {
    const [px, py] = pivotOf(el);
    common.transform = `rotate(${el.rotation} ${px} ${py})`;
  }
  switch (el.type) {
    case "rect":
      return (
        <rect
          key={key}
          {...common}
          x={el.x}
          y={el.y}
          width={el.w}
          height={el.h}
          fill={el.fill || "none"}
          stroke={el.stroke || "none"}
          strokeWidth={el.strokeWidth ?? undefined}
          rx={el.cornerRadius ?? undefined}
          ry={el.cornerRadius ?? undefined}
        />
      );
    case "text": {
      const face = textFace(el.fontFamily);
      return (
        <text
          key={key}
          {...common}
          x={el.x}
          y={el.y}
          textAnchor={textAnchor(el.align)}
          dominantBaseline="hanging"
          fontFamily={face.fontFamily}
          fontWeight={face.fontWeight}
          fontStyle={face.fontStyle}
          fontSize={el.fontSize || 12}
          fill={el.color || "#000000"}
          style={{ whiteSpace: "pre" }}
        >
          {substitutePlaceholders(el.content ?? "", fields, templateName)}
        </text>
      );
    }
    case "line":
      return (
        <line
          key={key}
          {...common}
          x1={el.x1}
          y1={el.y1}
          x2={el.x2}
          y2={el.y2}
          stroke={el.stroke || "#000000"}
          strokeWidth={el.strokeWidth ?? 1}
        />
      );
    case "ellipse":
      return (
        <ellipse
          key={key}
          {...common}
          cx={el.cx}
          cy={el.cy}
          rx={el.rx}
          ry={el.ry}
          fill={el.fill || "none"}
          stroke={el.stroke || "none"}
          strokeWidth={el.strokeWidth ?? undefined}
        />
      );
    case "image":
      return (
        <image
          key={key}
          {...common}
          href={el.src}
          x={el.x}
          y={el.y}
          width={el.w}
          height={el.h}
          preserveAspectRatio="xMidYMid meet"
        />
      );
    case "path":
      return (
        <path
          key={key}
          {...common}
          d={el.d ?? ""}
          fill={el.fill || "none"}
          stroke={el.stroke || "none"}
          strokeWidth={el.strokeWidth ?? undefined}
        />
      );
    default:
      return null;
  }
}

/**
 * A stamp template drawn as SVG in template units (PDF points, origin top-left, y down).
 * Memoised: placed stamps only redraw when their own inputs or the zoom change.
 */
export const StampPreview = memo(function StampPreview({
  elements,
  width,
  height,
  fields,
  templateName,
  scale = 1,
  rotation,
}: StampPreviewProps) {
  const frame = previewFrame(width, height, rotation);
  const drawn = elements.map((el, i) => {
    try {
      return drawElement(el, i, fields, templateName);
    } catch {
      return null; // one malformed element must not blank the stamp
    }
  });
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      width={frame.width * scale}
      height={frame.height * scale}
      viewBox={`${frame.originX} ${frame.originY} ${frame.width} ${frame.height}`}
      style={{ display: "block" }}
    >
      <g transform={frame.rotated ? `rotate(${rotation} ${width / 2} ${height / 2})` : undefined}>
        {drawn}
      </g>
    </svg>
  );
});
