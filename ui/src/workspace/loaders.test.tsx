import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PdfDocumentInfo } from "../model/types";

// Every command call stays pending until the test settles it.
type Call = {
  cmd: string;
  args: Record<string, unknown>;
  resolve(v: unknown): void;
  reject(e: unknown): void;
};
const calls: Call[] = [];
vi.mock("../ipc", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) =>
    new Promise((resolve, reject) => calls.push({ cmd, args, resolve, reject })),
}));

const { ThumbnailRail } = await import("./ThumbnailRail");
const { usePageImage } = await import("./usePageImage");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const doc = (path: string, n: number): PdfDocumentInfo => ({
  path,
  page_count: n,
  has_digital_signatures: false,
  pages: Array.from({ length: n }, (_, index) => ({ index, width: 612, height: 792 })),
});

let host: HTMLDivElement;
let root: ReturnType<typeof createRoot>;
beforeEach(() => {
  calls.length = 0;
  host = document.createElement("div");
  root = createRoot(host);
});
afterEach(() => act(() => root.unmount()));

const settle = async (call: Call, value: unknown, fail = false) => {
  await act(async () => (fail ? call.reject(value) : call.resolve(value)));
};

describe("thumbnail loop", () => {
  it("asks for one page at a time, skips failures, and drops the old document's answer", async () => {
    const a = doc("/a.pdf", 3);
    await act(async () =>
      root.render(<ThumbnailRail doc={a} currentPage={0} onSelect={() => {}} />),
    );
    expect(calls.map((c) => c.args.pageIndex)).toEqual([0]);
    await settle(calls[0], "AAA");
    expect(calls.map((c) => c.args.pageIndex)).toEqual([0, 1]);
    await settle(calls[1], "Failed to render page", true);
    expect(calls.map((c) => c.args.pageIndex)).toEqual([0, 1, 2]);

    const b = doc("/b.pdf", 2);
    await act(async () =>
      root.render(<ThumbnailRail doc={b} currentPage={0} onSelect={() => {}} />),
    );
    await settle(calls[2], "STALE"); // a's page 3 answers after b was loaded
    expect(calls.slice(3).map((c) => [c.args.path, c.args.pageIndex])).toEqual([["/b.pdf", 0]]);
    expect(host.querySelectorAll("img")).toHaveLength(1); // a's page 1 stays until replaced
    expect(host.querySelector("img")!.getAttribute("src")).toBe("data:image/png;base64,AAA");
    await settle(calls[3], "BBB");
    await settle(calls[4], "BBB2");
    expect(calls).toHaveLength(5);
    expect(Array.from(host.querySelectorAll("img"), (i) => i.getAttribute("alt"))).toEqual([
      "Page 1",
      "Page 2",
    ]);
    expect(host.innerHTML).not.toContain("STALE");
  });
});

describe("page image requests", () => {
  function Probe({ d, page, zoom }: { d: PdfDocumentInfo; page: number; zoom: number }) {
    const { image, loading } = usePageImage(d, page, zoom);
    return <span data-loading={String(loading)}>{image ?? "none"}</span>;
  }

  it("lets only the newest request change the image or the loading flag", async () => {
    const a = doc("/a.pdf", 5);
    await act(async () => root.render(<Probe d={a} page={0} zoom={1} />));
    await act(async () => root.render(<Probe d={a} page={0} zoom={1.05} />));
    await act(async () => root.render(<Probe d={a} page={0} zoom={1.1} />));
    expect(calls.map((c) => c.args.scale)).toEqual([1, 1.05, 1.1]);
    await settle(calls[2], "NEWEST");
    await settle(calls[0], "OLD");
    await settle(calls[1], "older error", true);
    expect(host.textContent).toBe("NEWEST");
    expect(host.querySelector("span")!.dataset.loading).toBe("false");

    await act(async () => root.render(<Probe d={a} page={1} zoom={1.1} />));
    expect(host.querySelector("span")!.dataset.loading).toBe("true");
    await settle(calls[3], "Failed to render page", true);
    expect(host.textContent).toBe("NEWEST"); // a failure keeps the previous image
    expect(host.querySelector("span")!.dataset.loading).toBe("false");
  });
});
