import { useEffect, useRef, useState, type RefObject } from "react";
import type { StampTemplate } from "../model/types";
import { StampPreview } from "../preview/StampPreview";
import { synthesizeElements } from "../stamps/normalize";
import { ghostSize } from "./placedStamp";

export interface PanelDragProps {
  template: StampTemplate;
  startX: number;
  startY: number;
  pageContainer: RefObject<HTMLDivElement | null>;
  /** Release: client position and whether the last movement was over the page. */
  onDrop(clientX: number, clientY: number, overPage: boolean): void;
}

function insideRect(el: HTMLElement | null, x: number, y: number): boolean {
  if (!el) return false;
  const r = el.getBoundingClientRect();
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

/**
 * A stamp dragged from the panel. Holds the pointer position itself so that only the ghost
 * redraws on movement; the page outline is a data attribute on the container.
 */
export function PanelDrag({ template, startX, startY, pageContainer, onDrop }: PanelDragProps) {
  const [pos, setPos] = useState({ x: startX, y: startY });
  const drop = useRef(onDrop);
  drop.current = onDrop;
  useEffect(() => {
    let overPage = false;
    const mark = (on: boolean) => {
      const el = pageContainer.current;
      if (el) el.dataset.dragOver = on ? "true" : "false";
    };
    const onMove = (e: MouseEvent) => {
      overPage = insideRect(pageContainer.current, e.clientX, e.clientY);
      mark(overPage);
      setPos({ x: e.clientX, y: e.clientY });
    };
    const onUp = (e: MouseEvent) => {
      mark(false);
      drop.current(e.clientX, e.clientY, overPage);
    };
    document.body.classList.add("no-select");
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      document.body.classList.remove("no-select");
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
      mark(false);
    };
  }, [pageContainer]);
  const size = ghostSize(template);
  const elements =
    template.elements && template.elements.length > 0
      ? template.elements
      : synthesizeElements(template);
  return (
    <div
      className="drag-ghost"
      data-testid="drag-ghost"
      style={{ transform: `translate(${pos.x}px, ${pos.y}px) translate(-50%, -50%)` }}
    >
      <StampPreview
        elements={elements}
        width={size.width}
        height={size.height}
        templateName={template.name}
        scale={0.5}
        rotation={template.rotation}
      />
    </div>
  );
}
