import { memo, useEffect, useState } from "react";
import { invoke } from "../ipc";
import type { PdfDocumentInfo } from "../model/types";

export interface ThumbnailRailProps {
  doc: PdfDocumentInfo | null;
  currentPage: number;
  onSelect(page: number): void;
}

/** Fetches thumbnails one page at a time, so a long document never floods the core. */
function useThumbnails(doc: PdfDocumentInfo | null): Record<number, string> {
  const [images, setImages] = useState<Record<number, string>>({});
  useEffect(() => {
    if (!doc) return;
    let stopped = false;
    (async () => {
      for (let i = 0; i < doc.page_count && !stopped; i++) {
        try {
          const png = await invoke<string>("get_thumbnail", { path: doc.path, pageIndex: i });
          if (!stopped) setImages((prev) => ({ ...prev, [i]: png }));
        } catch {
          // a page that cannot be drawn keeps its placeholder
        }
      }
    })();
    return () => {
      stopped = true;
    };
  }, [doc]);
  return images;
}

export const ThumbnailRail = memo(function ThumbnailRail({
  doc,
  currentPage,
  onSelect,
}: ThumbnailRailProps) {
  const images = useThumbnails(doc);
  if (!doc) {
    return (
      <aside className="thumb-rail" data-testid="thumbnail-rail">
        <div className="hint">No PDF open</div>
      </aside>
    );
  }
  return (
    <aside className="thumb-rail" data-testid="thumbnail-rail">
      {Array.from({ length: doc.page_count }, (_, i) => (
        <div
          key={i}
          className={i === currentPage ? "thumb active" : "thumb"}
          data-testid={`thumbnail-${i}`}
          onClick={() => onSelect(i)}
        >
          {images[i] ? (
            <img
              src={`data:image/png;base64,${images[i]}`}
              alt={`Page ${i + 1}`}
              draggable={false}
            />
          ) : (
            <div className="thumb-placeholder">Loading...</div>
          )}
          <span className="thumb-label">{i + 1}</span>
        </div>
      ))}
    </aside>
  );
});
