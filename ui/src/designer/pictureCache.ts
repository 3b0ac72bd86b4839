// Pictures of image elements, decoded once per source text and shared by every element that
// uses the same source, for as long as the canvas lives.

import { useCallback, useRef, useState } from "react";

type Entry = HTMLImageElement | "loading" | "failed";

// Returns a lookup that gives the loaded picture of a source, or undefined while it loads or
// when it cannot be decoded. A finished load re-renders the caller so the picture appears.
export function usePictureCache(): (src: string) => HTMLImageElement | undefined {
  const cache = useRef(new Map<string, Entry>());
  const [, setLoaded] = useState(0);

  return useCallback((src: string) => {
    const entry = cache.current.get(src);
    if (entry instanceof HTMLImageElement) return entry;
    if (entry === undefined && src) {
      cache.current.set(src, "loading");
      const picture = new Image();
      picture.onload = () => {
        cache.current.set(src, picture);
        setLoaded((n) => n + 1);
      };
      picture.onerror = () => cache.current.set(src, "failed");
      picture.src = src;
    }
    return undefined;
  }, []);
}
