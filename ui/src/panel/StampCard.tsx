import { memo } from "react";
import type { StampTemplate } from "../model/types";
import { stampCardTestId } from "./libraryOps";

export interface StampCardProps {
  stamp: StampTemplate;
  armed: boolean;
  onPress(stamp: StampTemplate, e: React.MouseEvent): void;
  onClick(stamp: StampTemplate): void;
  onEdit(stamp: StampTemplate): void;
  onMenu(stamp: StampTemplate, e: React.MouseEvent): void;
}

export const StampCard = memo(function StampCard({
  stamp,
  armed,
  onPress,
  onClick,
  onEdit,
  onMenu,
}: StampCardProps) {
  const color = stamp.color || undefined;
  const armedColor = stamp.color || "#2f7eda";
  const labels = (stamp.fields ?? []).map((f) => f.label).join(", ");
  return (
    <div
      className="stamp-card"
      data-testid={stampCardTestId(stamp.name)}
      data-armed={armed ? "true" : undefined}
      style={armed ? { borderColor: armedColor, background: `${armedColor}15` } : undefined}
      onMouseDown={(e) => onPress(stamp, e)}
      onClick={() => onClick(stamp)}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
        onMenu(stamp, e);
      }}
    >
      <div className="stamp-card-name" style={{ color }}>
        {stamp.name}
      </div>
      {labels && <div className="stamp-card-fields">{labels}</div>}
      <button
        className="round-btn"
        title="Edit stamp"
        data-edit-button
        onMouseDown={(e) => e.stopPropagation()}
        onClick={(e) => {
          e.stopPropagation();
          onEdit(stamp);
        }}
      >
        ✎
      </button>
    </div>
  );
});
