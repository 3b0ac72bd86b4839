import { useEffect, useRef, useState } from "react";
import { invoke } from "../ipc";
import type { PdfDocumentInfo } from "../model/types";

export interface PageImageState {
  /** Base64 PNG of the last page image received, kept across documents until replaced. */
  image: string | null;
  loading: boolean;
}

/**
 * One get_page per change of document, page or zoom, no debouncing. Each request carries
 * a mark; a newer request makes every older one stale, and a stale answer (image, error or
 * settling) is ignored, so only the latest request can change what is shown.
 */
export function usePageImage(
  doc: PdfDocumentInfo | null,
  pageIndex: number,
  zoom: number,
): PageImageState {
  const [state, setState] = useState<PageImageState>({ image: null, loading: false });
  const latest = useRef(0);
  useEffect(() => {
    if (!doc) return;
    const mark = ++latest.current;
    setState((s) => ({ ...s, loading: true }));
    invoke<string>("get_page", { path: doc.path, pageIndex, scale: zoom }).then(
      (png) => {
        if (mark === latest.current) setState({ image: png, loading: false });
      },
      () => {
        if (mark === latest.current) setState((s) => ({ ...s, loading: false }));
      },
    );
  }, [doc, pageIndex, zoom]);
  return state;
}
