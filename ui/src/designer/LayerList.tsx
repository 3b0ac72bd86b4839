// One row per element in drawing order; a click selects the element.

import type { StampElement } from "../model/types";

export interface LayerListProps {
  elements: StampElement[];
  selectedIndex: number | null;
  onSelect: (index: number) => void;
}

export function layerLabel(el: StampElement): { type: string; detail: string } {
  const type = String(el.type).toUpperCase();
  return { type, detail: el.type === "text" ? (el.content ?? "").slice(0, 20) : "" };
}

export function LayerList(props: LayerListProps) {
  return (
    <div className="sd-layers">
      <div className="sd-section-title">Layers</div>
      {props.elements.length === 0 && <div className="sd-hint">No elements yet</div>}
      {props.elements.map((el, index) => {
        const { type, detail } = layerLabel(el);
        return (
          <button
            key={index}
            type="button"
            data-testid={`layer-${index}`}
            className={`sd-layer${index === props.selectedIndex ? " sd-layer-selected" : ""}`}
            onClick={() => props.onSelect(index)}
          >
            <span className="sd-layer-type">{type}</span>
            {detail && <span className="sd-layer-detail">{detail}</span>}
          </button>
        );
      })}
    </div>
  );
}
