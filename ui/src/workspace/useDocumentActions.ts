import { useState } from "react";
import { invoke } from "../ipc";
import type { PdfDocumentInfo } from "../model/types";
import { toSaveStamps, type PlacedStamp } from "../placement/placedStamp";

/** Open, save and flatten from the header; busy keeps two of them from running together. */
export function useDocumentActions(opts: {
  doc: PdfDocumentInfo | null;
  placedStamps: PlacedStamp[];
  loadDocument(info: PdfDocumentInfo): void;
  reportError(e: unknown): void;
}) {
  const [busy, setBusy] = useState(false);
  const [signedDoc, setSignedDoc] = useState<PdfDocumentInfo | null>(null);

  const openPdf = async () => {
    setBusy(true);
    try {
      const info = await invoke<PdfDocumentInfo | null>("open_pdf");
      if (!info) return;
      if (info.has_digital_signatures) setSignedDoc(info);
      else opts.loadDocument(info);
    } catch (e) {
      opts.reportError(e);
    } finally {
      setBusy(false);
    }
  };

  const save = async (flatten: boolean) => {
    if (!opts.doc) return;
    setBusy(true);
    try {
      await invoke(flatten ? "flatten_pdf" : "save_pdf", {
        sourcePath: opts.doc.path,
        stamps: toSaveStamps(opts.placedStamps),
      });
    } catch (e) {
      opts.reportError(e);
    } finally {
      setBusy(false);
    }
  };

  return {
    busy,
    signedDoc,
    openPdf,
    save,
    acceptSigned: () => {
      if (signedDoc) opts.loadDocument(signedDoc);
      setSignedDoc(null);
    },
    dropSigned: () => setSignedDoc(null),
  };
}
