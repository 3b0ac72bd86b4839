import { invoke } from "../ipc";
import type { PdfDocumentInfo } from "../model/types";

/**
 * Puts the tutorial scripts' entry points (__tutorial_invoke, __tutorial_open_file,
 * __tutorial_reload_stamps) on the page's global object. Opening by path skips the
 * signature warning on purpose: a scripted walk-through has no one to answer it.
 * Returns the function that removes them again.
 */
export function installAutomationHooks(ops: {
  loadDocument(info: PdfDocumentInfo): void;
  reloadLibrary(): Promise<void>;
}): () => void {
  const hooks = {
    __tutorial_invoke: (command: string, args?: Record<string, unknown>) =>
      invoke(command, args ?? {}),
    __tutorial_open_file: async (path: string) => {
      const info = await invoke<PdfDocumentInfo | null>("open_pdf_direct", { path });
      if (info) ops.loadDocument(info);
      return info ?? null;
    },
    __tutorial_reload_stamps: () => ops.reloadLibrary(),
  };
  const target = window as unknown as Record<string, unknown>;
  Object.assign(target, hooks);
  return () => {
    for (const [key, fn] of Object.entries(hooks)) if (target[key] === fn) delete target[key];
  };
}
