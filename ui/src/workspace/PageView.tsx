import { useCallback, useRef, type RefObject } from "react";
import type { PdfDocumentInfo, StampTemplate } from "../model/types";
import { PlacedStampView } from "../placement/PlacedStampView";
import type { PlacedStamp } from "../placement/placedStamp";
import { usePageImage } from "./usePageImage";

export interface PageViewProps {
  doc: PdfDocumentInfo | null;
  currentPage: number;
  zoom: number;
  armedStamp: StampTemplate | null;
  placedStamps: PlacedStamp[];
  containerRef: RefObject<HTMLDivElement | null>;
  onPageChange(page: number): void;
  onZoomChange(zoom: number): void;
  /** A click on the page at container CSS pixels. */
  onPageClick(px: number, py: number): void;
  onStampPress(stamp: PlacedStamp, e: React.MouseEvent): void;
  onStampDelete(id: string): void;
}

export function PageView(props: PageViewProps) {
  const { doc, currentPage, zoom } = props;
  const { image, loading } = usePageImage(doc, currentPage, zoom);
  // Set when a press lands on a placed stamp, so the click that ends it never places.
  const pressOnStamp = useRef(false);
  const { onStampPress } = props;
  const onPress = useCallback(
    (stamp: PlacedStamp, e: React.MouseEvent) => {
      pressOnStamp.current = true;
      onStampPress(stamp, e);
    },
    [onStampPress],
  );

  if (!doc) {
    return (
      <main className="page-view">
        <div className="page-empty">Open a PDF to get started</div>
      </main>
    );
  }

  const page = doc.pages[currentPage];
  const width = page ? page.width * zoom : 600;
  const height = page ? page.height * zoom : 780;
  const onThisPage = props.placedStamps.filter((s) => s.page_index === currentPage);

  return (
    <main className="page-view">
      <PageToolbar {...props} pageCount={doc.page_count} />
      <div className="page-scroll">
        <div
          ref={props.containerRef}
          className={props.armedStamp ? "page-container armed" : "page-container"}
          data-testid="page-container"
          style={image ? { width, height } : { width: 600, height: 780 }}
          onMouseDownCapture={() => (pressOnStamp.current = false)}
          onClick={(e) => {
            if (pressOnStamp.current) {
              pressOnStamp.current = false;
              return;
            }
            const rect = e.currentTarget.getBoundingClientRect();
            props.onPageClick(e.clientX - rect.left, e.clientY - rect.top);
          }}
        >
          {image ? (
            <img
              className="page-image"
              src={`data:image/png;base64,${image}`}
              alt=""
              draggable={false}
            />
          ) : (
            <div className="page-placeholder">{loading ? "Loading page..." : "No page"}</div>
          )}
          {page &&
            onThisPage.map((s) => (
              <PlacedStampView
                key={s.id}
                stamp={s}
                page={page}
                zoom={zoom}
                onPress={onPress}
                onDelete={props.onStampDelete}
              />
            ))}
        </div>
      </div>
    </main>
  );
}

function PageToolbar(props: PageViewProps & { pageCount: number }) {
  const { currentPage, pageCount, zoom } = props;
  return (
    <div className="page-toolbar">
      <button
        className="btn"
        data-testid="prev-page"
        disabled={currentPage <= 0}
        onClick={() => props.onPageChange(Math.max(0, currentPage - 1))}
      >
        ‹
      </button>
      <span className="page-number" data-testid="page-number">
        {currentPage + 1} / {pageCount}
      </span>
      <button
        className="btn"
        data-testid="next-page"
        disabled={currentPage >= pageCount - 1}
        onClick={() => props.onPageChange(Math.min(pageCount - 1, currentPage + 1))}
      >
        ›
      </button>
      <label className="zoom">
        <span>
          Zoom:{" "}
          <span className="zoom-value" data-testid="zoom-value">
            {Math.round(zoom * 100)}%
          </span>
        </span>
        <input
          type="range"
          data-testid="zoom-slider"
          min={0.25}
          max={3}
          step={0.05}
          value={zoom}
          onChange={(e) => props.onZoomChange(Number(e.target.value))}
        />
      </label>
      {props.armedStamp && (
        <span className="arm-hint" data-testid="arm-hint">
          Click page to place: {props.armedStamp.name}
        </span>
      )}
    </div>
  );
}
