import { useCallback, useEffect, useRef, useState } from "react";
import type { ErrorReport } from "./ErrorToast";
import { errorText } from "./errorText";

const TOAST_MS = 5000;

/** The error toast's state: each report replaces the text and shows it for five seconds. */
export function useErrorReport() {
  const [report, setReport] = useState<ErrorReport | null>(null);
  const timer = useRef<number | undefined>(undefined);
  const seq = useRef(0);
  const reportError = useCallback((e: unknown) => {
    // A newer error gets its own five seconds rather than the rest of the older one's.
    window.clearTimeout(timer.current);
    setReport({ text: errorText(e), seq: ++seq.current });
    timer.current = window.setTimeout(() => setReport(null), TOAST_MS);
  }, []);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  return { report, reportError };
}
