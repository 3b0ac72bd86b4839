import { useCallback } from "react";
import { invoke } from "../ipc";
import type { StampTemplate } from "../model/types";
import {
  duplicateTemplate,
  moveInList,
  newStampTemplate,
  type MoveDirection,
} from "../panel/libraryOps";

/**
 * The stamp panel's events carried out with the core's library commands. Every failure goes
 * to the error toast and leaves the list as it was.
 */
export function useLibraryActions(opts: {
  stamps: StampTemplate[];
  setStamps(list: StampTemplate[]): void;
  reportError(e: unknown): void;
  openDesigner(t: StampTemplate): void;
}) {
  const { stamps, setStamps, reportError, openDesigner } = opts;

  const reloadLibrary = useCallback(async () => {
    try {
      setStamps(await invoke<StampTemplate[]>("get_stamps"));
    } catch (e) {
      reportError(e);
    }
  }, [setStamps, reportError]);

  /** Runs a command sequence; false when one of its calls failed. */
  const attempt = async (steps: () => Promise<void>): Promise<boolean> => {
    try {
      await steps();
      return true;
    } catch (e) {
      reportError(e);
      return false;
    }
  };

  return {
    reloadLibrary,
    edit: openDesigner,
    create: () =>
      attempt(async () => {
        const t = newStampTemplate(Date.now());
        await invoke("save_stamp_template", { template: t });
        await invoke("set_stamp_order", { order: [t.id, ...stamps.map((s) => s.id)] });
        await reloadLibrary();
        openDesigner(t);
      }),
    duplicate: (source: StampTemplate) =>
      attempt(async () => {
        const copy = duplicateTemplate(source, Date.now());
        await invoke("save_stamp_template", { template: copy });
        await reloadLibrary();
        openDesigner(copy);
      }),
    exportStamp: (id: string) => attempt(() => invoke("export_stamp_template", { id })),
    importStamp: () =>
      attempt(async () => {
        const result = await invoke<StampTemplate | null | false>("import_stamp_template");
        if (result !== null && result !== false && result !== undefined) await reloadLibrary();
      }),
    remove: (id: string) =>
      attempt(async () => {
        await invoke("delete_stamp_template", { id });
        await reloadLibrary();
      }),
    reset: () =>
      attempt(async () => {
        await invoke("reset_stamps_to_default");
        await reloadLibrary();
      }),
    move: (id: string, direction: MoveDirection) =>
      attempt(async () => {
        const next = moveInList(stamps, id, direction);
        if (!next) return;
        await invoke("set_stamp_order", { order: next.map((s) => s.id) });
        setStamps(next);
      }),
    /** The designer's save: true when stored, so the designer may close. */
    saveEdited: (t: StampTemplate) =>
      attempt(async () => {
        await invoke("save_stamp_template", { template: t });
        await reloadLibrary();
      }),
  };
}
