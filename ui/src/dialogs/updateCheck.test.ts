import { describe, expect, it } from "vitest";
import { checkForUpdate } from "./updateCheck";

// Answers the core HTTP client's three steps with one canned response.
function fakeHttp(response: { status: number; body: unknown } | Error) {
  const calls: { command: string; args: unknown }[] = [];
  const invoke = async (command: string, args?: Record<string, unknown>) => {
    calls.push({ command, args });
    if (response instanceof Error) throw response;
    if (command === "plugin:http|fetch") return 7;
    if (command === "plugin:http|fetch_send") return { status: response.status, statusText: "", rid: 8 };
    if (command === "plugin:http|fetch_read_body") return response.body;
    throw `Command ${command} not found`;
  };
  return { invoke, calls };
}

const bytes = (text: string) => Array.from(new TextEncoder().encode(text));

describe("checkForUpdate", () => {
  it.each([
    ["0.6.9", { status: "current", latest: "0.6.9" }],
    ["0.6.15", { status: "current", latest: "0.6.15" }],
    ["0.6.20", { status: "update", latest: "0.6.20" }],
    ["1.0", { status: "update", latest: "1.0" }],
  ])("latest %s against 0.6.15", async (latest, expected) => {
    const http = fakeHttp({ status: 200, body: bytes(JSON.stringify({ version: latest })) });
    expect(await checkForUpdate(http.invoke, "0.6.15", "https://site.test")).toEqual(expected);
  });

  it("asks the product site's version document through the core", async () => {
    const http = fakeHttp({ status: 200, body: '{"version":"0.6.15"}' });
    await checkForUpdate(http.invoke, "0.6.15", "https://site.test");
    expect(http.calls.map((c) => c.command)).toEqual([
      "plugin:http|fetch",
      "plugin:http|fetch_send",
      "plugin:http|fetch_read_body",
    ]);
    expect(http.calls[0].args).toMatchObject({ clientConfig: { method: "GET", url: "https://site.test/version.json" } });
    expect(http.calls[1].args).toEqual({ rid: 7 });
    expect(http.calls[2].args).toEqual({ rid: 8 });
  });

  it.each([
    ["a refused request", new Error("url not allowed on the configured scope")],
    ["a 404", { status: 404, body: bytes('{"version":"9.9.9"}') }],
    ["a body that is not JSON", { status: 200, body: bytes("<html>") }],
    ["a document without a version", { status: 200, body: bytes('{"latest":"9"}') }],
    ["a null document", { status: 200, body: bytes("null") }],
  ])("reports an error for %s", async (_name, response) => {
    const http = fakeHttp(response);
    expect(await checkForUpdate(http.invoke, "0.6.15", "https://site.test")).toEqual({ status: "error" });
  });
});
