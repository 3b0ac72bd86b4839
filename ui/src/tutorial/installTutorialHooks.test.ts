import { describe, expect, it, vi } from "vitest";
import type { PdfDocumentInfo } from "../model/types";
import { installTutorialHooks } from "./installTutorialHooks";

const doc: PdfDocumentInfo = {
  path: "/tmp/a.pdf",
  page_count: 1,
  pages: [{ index: 0, width: 612, height: 792 }],
  has_digital_signatures: true,
};

function setup(invokeImpl: (command: string, args?: Record<string, unknown>) => Promise<unknown>) {
  const target = {} as Window;
  const invoke = vi.fn(invokeImpl);
  const loadDocument = vi.fn();
  const reloadStamps = vi.fn();
  const uninstall = installTutorialHooks(target, { invoke, loadDocument, reloadStamps });
  return { target, invoke, loadDocument, reloadStamps, uninstall };
}

describe("installTutorialHooks", () => {
  it("passes __tutorial_invoke through to the command call, errors included", async () => {
    const h = setup(async (command) => {
      if (command === "get_stamps") return [];
      throw `Command ${command} not found`;
    });
    await expect(h.target.__tutorial_invoke!("get_stamps")).resolves.toEqual([]);
    expect(h.invoke).toHaveBeenCalledWith("get_stamps", {});
    await expect(h.target.__tutorial_invoke!("nope", { a: 1 })).rejects.toBe("Command nope not found");
  });

  it("opens a file by path and loads it without the signature warning", async () => {
    const h = setup(async () => doc);
    await expect(h.target.__tutorial_open_file!("/tmp/a.pdf")).resolves.toEqual(doc);
    expect(h.invoke).toHaveBeenCalledWith("open_pdf_direct", { path: "/tmp/a.pdf" });
    expect(h.loadDocument).toHaveBeenCalledWith(doc);
  });

  it("loads nothing when the core cannot open the file", async () => {
    const h = setup(async () => {
      throw "Failed to open PDF: broken";
    });
    await expect(h.target.__tutorial_open_file!("/tmp/bad.pdf")).rejects.toBe("Failed to open PDF: broken");
    expect(h.loadDocument).not.toHaveBeenCalled();
  });

  it("reloads the stamps and removes only its own hooks", async () => {
    const h = setup(async () => null);
    await h.target.__tutorial_reload_stamps!();
    expect(h.reloadStamps).toHaveBeenCalledTimes(1);
    h.uninstall();
    expect(h.target.__tutorial_invoke).toBeUndefined();
    expect(h.target.__tutorial_open_file).toBeUndefined();
  });
});
