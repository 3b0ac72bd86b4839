import { invoke } from "../ipc";
import type { PdfDocumentInfo } from "../model/types";

declare global {
  interface Window {
    __tutorial_invoke?: (command: string, args?: object) => Promise<unknown>;
    __tutorial_open_file?: (path: string) => Promise<PdfDocumentInfo | null>;
    __tutorial_reload_stamps?: () => Promise<void>;
  }
}

/**
 * Puts the tutorial scripts' entry points on the page's global object. Opening by path
 * skips the signature warning on purpose: a scripted walk-through has no one to answer it.
 * Returns the function that removes them again.
 */
export function installAutomationHooks(ops: {
  loadDocument(info: PdfDocumentInfo): void;
  reloadLibrary(): Promise<void>;
}): () => void {
  window.__tutorial_invoke = (command, args) => invoke(command, args);
  window.__tutorial_open_file = async (path) => {
    const info = await invoke<PdfDocumentInfo | null>("open_pdf_direct", { path });
    if (info) ops.loadDocument(info);
    return info;
  };
  window.__tutorial_reload_stamps = () => ops.reloadLibrary();
  return () => {
    delete window.__tutorial_invoke;
    delete window.__tutorial_open_file;
    delete window.__tutorial_reload_stamps;
  };
}
