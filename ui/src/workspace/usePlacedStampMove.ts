import { useCallback, useEffect, useRef, useState } from "react";
import type { PageSize } from "../model/types";
import type { PlacedStamp } from "../placement/placedStamp";
import { moveStampBy } from "../stamps/pageCoordinates";

interface MoveRecord {
  stampId: string;
  startX: number;
  startY: number;
  orig: PlacedStamp;
}

/** Dragging a placed stamp: it follows the pointer anywhere in the window until release. */
export function usePlacedStampMove(opts: {
  page: PageSize | undefined;
  zoom: number;
  setPlacedStamps(update: (list: PlacedStamp[]) => PlacedStamp[]): void;
}) {
  const [move, setMove] = useState<MoveRecord | null>(null);
  // The listeners read the latest page and zoom without being re-attached.
  const view = useRef({ page: opts.page, zoom: opts.zoom });
  view.current = { page: opts.page, zoom: opts.zoom };
  const { setPlacedStamps } = opts;

  useEffect(() => {
    if (!move) return;
    const onMove = (e: MouseEvent) => {
      const { page, zoom } = view.current;
      if (!page) return;
      const to = moveStampBy(page, zoom, move.orig, {
        dx: e.clientX - move.startX,
        dy: e.clientY - move.startY,
      });
      setPlacedStamps((list) =>
        list.map((s) => (s.id === move.stampId ? { ...s, x: to.x, y: to.y } : s)),
      );
    };
    const onUp = () => setMove(null);
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
  }, [move, setPlacedStamps]);

  const onStampPress = useCallback((stamp: PlacedStamp, e: React.MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    setMove({ stampId: stamp.id, startX: e.clientX, startY: e.clientY, orig: stamp });
  }, []);

  return { onStampPress };
}
