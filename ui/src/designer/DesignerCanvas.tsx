// The designer's drawing surface: draws the elements at the designer's zoom, selects, drags and
// transforms them, and reports each finished gesture as one change of element properties.

import type Konva from "konva";
import { useCallback, useEffect, useRef } from "react";
import { Group, Layer, Rect, Stage, Transformer } from "react-konva";
import type { StampElement } from "../model/types";
import {
  acceptFrameBox,
  canvasFrame,
  dragEndChanges,
  roundChanges,
  transformEndChanges,
  transformerAnchors,
  type GestureResult,
} from "./canvasGeometry";
import type { ElementChanges } from "./editorState";
import { ElementNode } from "./ElementNode";
import { usePictureCache } from "./pictureCache";

export interface DesignerCanvasProps {
  elements: StampElement[];
  canvasWidth: number;
  canvasHeight: number;
  selectedIndex: number | null;
  onSelect: (index: number | null) => void;
  onUpdateElement: (index: number, changes: ElementChanges) => void;
  zoom: number;
  // The turn to preview; 0 when the preview is not in force.
  templateRotation?: number;
}

const BACKGROUND_NAME = "canvas-background";
const KNOWN_TYPES = new Set(["rect", "text", "line", "ellipse", "image", "path"]);

export function DesignerCanvas(props: DesignerCanvasProps) {
  const { elements, canvasWidth: cw, canvasHeight: ch, zoom, selectedIndex } = props;
  const rotation = props.templateRotation ?? 0;
  const frame = canvasFrame(cw, ch, rotation);
  const nodes = useRef(new Map<number, Konva.Node>());
  const transformer = useRef<Konva.Transformer>(null);
  const picture = usePictureCache();

  const setNode = useCallback((index: number, node: Konva.Node | null) => {
    if (node) nodes.current.set(index, node);
    else nodes.current.delete(index);
  }, []);

  const selected = selectedIndex !== null ? elements[selectedIndex] : undefined;
  const attachable = !frame.turned && selected !== undefined && KNOWN_TYPES.has(selected.type);
  const anchors = transformerAnchors(selected);

  // Re-attach after every render that may have replaced the node (selection, elements,
  // turned state, a picture that finished loading).
  useEffect(() => {
    const tr = transformer.current;
    if (!tr) return;
    const node =
      attachable && selectedIndex !== null ? nodes.current.get(selectedIndex) : undefined;
    tr.nodes(node ? [node] : []);
    tr.getLayer()?.batchDraw();
  });

  const apply = (index: number, node: Konva.Node, result: GestureResult) => {
    if (result.resetPosition) node.position(result.resetPosition);
    props.onUpdateElement(index, roundChanges(result.changes));
  };

  const onDragEnd = (index: number, node: Konva.Node) => {
    const el = elements[index];
    if (el) apply(index, node, dragEndChanges(el, node.position()));
  };

  const onTransformEnd = (index: number, node: Konva.Node) => {
    const el = elements[index];
    if (!el) return;
    const geometry = {
      x: node.x(),
      y: node.y(),
      scaleX: node.scaleX(),
      scaleY: node.scaleY(),
      rotation: node.rotation(),
    };
    node.scale({ x: 1, y: 1 });
    apply(index, node, transformEndChanges(el, geometry));
  };

  const onSelectElement = (index: number) => {
    if (!frame.turned) props.onSelect(index);
  };

  const onStagePointer = (e: Konva.KonvaEventObject<MouseEvent | TouchEvent>) => {
    const target = e.target;
    if (target === target.getStage() || target.name() === BACKGROUND_NAME) props.onSelect(null);
  };

  return (
    <div className="sd-canvas-scroll" data-testid="designer-canvas">
      <div
        className="sd-canvas-surface"
        style={{ width: frame.surfaceWidth * zoom, height: frame.surfaceHeight * zoom }}
      >
        <Stage
          width={frame.surfaceWidth * zoom}
          height={frame.surfaceHeight * zoom}
          scaleX={zoom}
          scaleY={zoom}
          onMouseDown={onStagePointer}
          onTouchStart={onStagePointer}
        >
          <Layer>
            <Rect
              name={BACKGROUND_NAME}
              x={frame.canvasX}
              y={frame.canvasY}
              width={cw}
              height={ch}
              fill="#ffffff"
            />
            <Rect
              x={frame.canvasX}
              y={frame.canvasY}
              width={cw}
              height={ch}
              stroke="#cccccc"
              strokeWidth={0.5}
              listening={false}
            />
            <Group
              x={frame.turned ? frame.surfaceWidth / 2 : 0}
              y={frame.turned ? frame.surfaceHeight / 2 : 0}
              offsetX={frame.turned ? cw / 2 : 0}
              offsetY={frame.turned ? ch / 2 : 0}
              rotation={frame.turned ? rotation : 0}
            >
              {elements.map((element, index) => (
                <ElementNode
                  key={index}
                  element={element}
                  index={index}
                  canvasWidth={cw}
                  draggable={!frame.turned}
                  picture={picture}
                  nodeRef={setNode}
                  onSelect={onSelectElement}
                  onDragEnd={onDragEnd}
                  onTransformEnd={onTransformEnd}
                />
              ))}
            </Group>
            {!frame.turned && (
              <Transformer
                ref={transformer}
                rotateEnabled
                enabledAnchors={anchors.enabledAnchors}
                keepRatio={anchors.keepRatio}
                boundBoxFunc={acceptFrameBox}
                // The frame is the element's own box, so its scale maps straight onto w and h.
                ignoreStroke
                anchorSize={8}
                anchorCornerRadius={2}
                borderStroke="#2f7eda"
                anchorStroke="#2f7eda"
                anchorFill="#ffffff"
                rotateAnchorOffset={24}
              />
            )}
          </Layer>
        </Stage>
      </div>
    </div>
  );
}
