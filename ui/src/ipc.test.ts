import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, shellFetch } from "./ipc";

afterEach(() => {
  vi.unstubAllGlobals();
});

// The desktop window's handler answers a JSON envelope: {"ok": value} or {"error": text}.
function stubWebKit(answer: (message: { cmd: string; args: unknown }) => unknown) {
  const postMessage = vi.fn(async (text: string) => JSON.stringify(answer(JSON.parse(text))));
  vi.stubGlobal("window", { webkit: { messageHandlers: { tavrel: { postMessage } } } });
  return postMessage;
}

function stubHttp(
  answer: (body: { cmd: string; args: unknown }) => { status: number; body: string },
) {
  vi.stubGlobal("window", {});
  const fetch = vi.fn(async (_url: string, init: { body: string }) => {
    const r = answer(JSON.parse(init.body));
    return new Response(r.body, { status: r.status });
  });
  vi.stubGlobal("fetch", fetch);
  return fetch;
}

describe("invoke inside the desktop window", () => {
  it("posts {cmd, args} and resolves the result, null included", async () => {
    const post = stubWebKit((m) => ({ ok: m.cmd === "get_app_version" ? "0.6.15" : null }));
    expect(await invoke("get_app_version")).toBe("0.6.15");
    expect(await invoke("save_field_values", { values: { a: "1" } })).toBeNull();
    expect(JSON.parse(post.mock.calls[1][0])).toEqual({
      cmd: "save_field_values",
      args: { values: { a: "1" } },
    });
  });

  it("rejects with the bare error string", async () => {
    stubWebKit((m) => ({ error: `Command ${m.cmd} not found` }));
    await expect(invoke("get_stamp")).rejects.toBe("Command get_stamp not found");
  });
});

describe("invoke in a browser (tavrel-web)", () => {
  it("posts to /ipc and resolves the JSON body of a 200", async () => {
    const fetch = stubHttp(() => ({ status: 200, body: '{"path":"/a.pdf","page_count":2}' }));
    expect(await invoke("open_pdf_direct", { path: "/a.pdf" })).toEqual({
      path: "/a.pdf",
      page_count: 2,
    });
    expect(fetch.mock.calls[0][0]).toBe("/ipc");
  });

  it("rejects with the body of an error status, unchanged", async () => {
    stubHttp(() => ({ status: 400, body: "invalid args `scale` for command `get_page`: x" }));
    await expect(invoke("get_page")).rejects.toBe("invalid args `scale` for command `get_page`: x");
  });
});

describe("shellFetch", () => {
  it("runs fetch, fetch_send and fetch_read_body and decodes the body", async () => {
    const calls: string[] = [];
    stubWebKit((m) => {
      calls.push(m.cmd);
      if (m.cmd === "plugin:http|fetch") return { ok: 7 };
      if (m.cmd === "plugin:http|fetch_send")
        return { ok: { status: 200, statusText: "OK", url: "u", headers: [["a", "b"]], rid: 8 } };
      return { ok: [...new TextEncoder().encode('{"version":"0.7.0"}')] };
    });
    const r = await shellFetch("https://tavrel.app/version.json");
    expect(calls).toEqual([
      "plugin:http|fetch",
      "plugin:http|fetch_send",
      "plugin:http|fetch_read_body",
    ]);
    expect(r.ok).toBe(true);
    expect(r.json()).toEqual({ version: "0.7.0" });
  });
});
