import { memo } from "react";
import type { PageSize } from "../model/types";
import { StampPreview } from "../preview/StampPreview";
import { synthesizeElements } from "../stamps/normalize";
import { stampScreenBox } from "../stamps/pageCoordinates";
import { templateOfPlaced, type PlacedStamp } from "./placedStamp";

export interface PlacedStampViewProps {
  stamp: PlacedStamp;
  page: PageSize;
  zoom: number;
  onPress(stamp: PlacedStamp, e: React.MouseEvent): void;
  onDelete(id: string): void;
}

/** One placed stamp over the page image. Memoised: moving one stamp redraws only that one. */
export const PlacedStampView = memo(function PlacedStampView({
  stamp,
  page,
  zoom,
  onPress,
  onDelete,
}: PlacedStampViewProps) {
  const box = stampScreenBox(page, zoom, stamp);
  const elements =
    stamp.elements.length > 0 ? stamp.elements : synthesizeElements(templateOfPlaced(stamp));
  return (
    <div
      className="placed-stamp"
      data-testid="placed-stamp"
      data-stamp-id={stamp.id}
      data-stamp-template={stamp.template_id}
      style={{
        left: box.left,
        top: box.top,
        width: box.width,
        height: box.height,
        transform: stamp.rotation ? `rotate(${stamp.rotation}deg)` : undefined,
      }}
      onMouseDown={(e) => onPress(stamp, e)}
      onClick={(e) => e.stopPropagation()}
    >
      <div className="placed-stamp-body">
        <StampPreview
          elements={elements}
          width={stamp.width}
          height={stamp.height}
          fields={stamp.fields}
          templateName={stamp.template_name}
          scale={zoom}
        />
      </div>
      <button
        className="placed-stamp-delete"
        data-testid="delete-stamp"
        title="Remove stamp"
        onMouseDown={(e) => e.stopPropagation()}
        onClick={(e) => {
          e.stopPropagation();
          onDelete(stamp.id);
        }}
      >
        ×
      </button>
    </div>
  );
});
