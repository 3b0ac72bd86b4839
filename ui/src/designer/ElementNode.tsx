// One scene node per stamp element. Geometry comes straight from the element in template units;
// the stage's scale turns them into pixels.

import type Konva from "konva";
import { Ellipse, Image, Line, Path, Rect, Text } from "react-konva";
import type { StampElement } from "../model/types";
import { canvasFontFamily, canvasFontStyle, textLayout } from "./canvasGeometry";

export interface ElementNodeProps {
  element: StampElement;
  index: number;
  canvasWidth: number;
  draggable: boolean;
  picture: (src: string) => HTMLImageElement | undefined;
  nodeRef: (index: number, node: Konva.Node | null) => void;
  onSelect: (index: number) => void;
  onDragEnd: (index: number, node: Konva.Node) => void;
  onTransformEnd: (index: number, node: Konva.Node) => void;
}

const paint = (colour: string | null | undefined) =>
  colour && colour !== "none" ? colour : undefined;

export function ElementNode(props: ElementNodeProps) {
  const { element: el, index } = props;
  const common = {
    name: `element-${index}`,
    draggable: props.draggable,
    opacity: el.opacity ?? 1,
    rotation: el.rotation ?? 0,
    ref: (node: Konva.Node | null) => props.nodeRef(index, node),
    onClick: () => props.onSelect(index),
    onTap: () => props.onSelect(index),
    // Grabbing an element to move it selects it too, as the transform frame then follows it.
    onDragStart: () => props.onSelect(index),
    onDragEnd: (e: Konva.KonvaEventObject<DragEvent>) => props.onDragEnd(index, e.target),
    onTransformEnd: (e: Konva.KonvaEventObject<Event>) => props.onTransformEnd(index, e.target),
  };
  switch (el.type) {
    case "rect":
      return (
        <Rect
          {...common}
          x={el.x ?? 0}
          y={el.y ?? 0}
          width={el.w ?? 50}
          height={el.h ?? 50}
          fill={paint(el.fill)}
          stroke={paint(el.stroke)}
          strokeWidth={el.strokeWidth ?? 1}
          cornerRadius={el.cornerRadius ?? 0}
        />
      );
    case "text": {
      const layout = textLayout(el, props.canvasWidth);
      return (
        <Text
          {...common}
          x={layout.x}
          y={layout.y}
          width={layout.width}
          offsetX={layout.offsetX}
          align={layout.align}
          wrap="none"
          text={el.content ?? ""}
          fontSize={el.fontSize ?? 12}
          fontFamily={canvasFontFamily(el.fontFamily)}
          fontStyle={canvasFontStyle(el.fontFamily)}
          fill={el.color ?? "#000"}
        />
      );
    }
    case "line":
      return (
        <Line
          {...common}
          x={0}
          y={0}
          points={[el.x1 ?? 0, el.y1 ?? 0, el.x2 ?? 0, el.y2 ?? 0]}
          stroke={el.stroke ?? "#000"}
          strokeWidth={el.strokeWidth ?? 1}
          hitStrokeWidth={10}
        />
      );
    case "ellipse":
      return (
        <Ellipse
          {...common}
          x={el.cx ?? 0}
          y={el.cy ?? 0}
          radiusX={el.rx ?? 20}
          radiusY={el.ry ?? 20}
          fill={paint(el.fill)}
          stroke={paint(el.stroke)}
          strokeWidth={el.strokeWidth ?? 1}
        />
      );
    case "image": {
      const picture = el.src ? props.picture(el.src) : undefined;
      if (!picture) return null;
      return (
        <Image
          {...common}
          image={picture}
          x={el.x ?? 0}
          y={el.y ?? 0}
          width={el.w ?? 50}
          height={el.h ?? 50}
        />
      );
    }
    case "path":
      return (
        <Path
          {...common}
          x={0}
          y={0}
          data={el.d ?? ""}
          fill={paint(el.fill)}
          stroke={paint(el.stroke)}
          strokeWidth={el.strokeWidth ?? 1}
        />
      );
    default:
      return null;
  }
}
