// The global hooks that scripts sent by the tutorial server use to drive the page: the
// user interface's own command call, opening a document by path, and reloading the stamp
// library.

import type { PdfDocumentInfo } from "../model/types";

export type InvokeFn = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface TutorialHookOptions {
  /** The user interface's command call (ipc.ts `invoke`). */
  invoke: InvokeFn;
  /**
   * Loads an opened document into the workspace exactly as the "Open PDF" flow does after
   * its signature check: page 1, no placed stamps, library reloaded. Never shows the
   * signature warning.
   */
  loadDocument: (info: PdfDocumentInfo) => void | Promise<void>;
  /** Reloads the stamp library from the core. */
  reloadStamps: () => void | Promise<void>;
}

export interface TutorialHooks {
  __tutorial_invoke: InvokeFn;
  __tutorial_open_file: (path: string) => Promise<PdfDocumentInfo | null>;
  __tutorial_reload_stamps: () => Promise<void>;
}

declare global {
  interface Window {
    __tutorial_invoke?: TutorialHooks["__tutorial_invoke"];
    __tutorial_open_file?: TutorialHooks["__tutorial_open_file"];
    __tutorial_reload_stamps?: TutorialHooks["__tutorial_reload_stamps"];
  }
}

/**
 * Puts the hooks on `target` (the page's window) and answers a function that removes them
 * again. Install once at start; re-install when the callbacks change.
 */
export function installTutorialHooks(target: Window, options: TutorialHookOptions): () => void {
  const hooks: TutorialHooks = {
    __tutorial_invoke: (command, args) => options.invoke(command, args ?? {}),
    __tutorial_open_file: async (path) => {
      const info = (await options.invoke("open_pdf_direct", { path })) as PdfDocumentInfo | null;
      if (info) await options.loadDocument(info);
      return info ?? null;
    },
    __tutorial_reload_stamps: async () => {
      await options.reloadStamps();
    },
  };
  Object.assign(target, hooks);
  return () => {
    for (const key of Object.keys(hooks) as (keyof TutorialHooks)[]) {
      if (target[key] === hooks[key]) delete target[key];
    }
  };
}
