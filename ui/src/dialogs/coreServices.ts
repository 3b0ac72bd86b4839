// The shell services the dialogs use besides the command table: the link opener and the
// core's HTTP client (which only reaches the product web site).

import type { InvokeFn } from "../tutorial/installTutorialHooks";

export type { InvokeFn };

/** Opens an address in the system's default browser. */
export async function openUrl(invoke: InvokeFn, url: string): Promise<void> {
  await invoke("plugin:opener|open_url", { url });
}

export interface CoreHttpResponse {
  status: number;
  body: string;
}

/**
 * GET through the core's HTTP client. The service works in three steps: "fetch" registers
 * the request and answers its id, "fetch_send" performs it and answers the status and the
 * body's id, "fetch_read_body" answers the body (bytes as an array of numbers, or text).
 */
export async function coreHttpGet(invoke: InvokeFn, url: string): Promise<CoreHttpResponse> {
  const rid = await invoke("plugin:http|fetch", {
    clientConfig: { method: "GET", url, headers: [], data: null },
  });
  const sent = (await invoke("plugin:http|fetch_send", { rid })) as { status?: unknown; rid?: unknown };
  const status = typeof sent?.status === "number" ? sent.status : 0;
  const body = await invoke("plugin:http|fetch_read_body", { rid: sent?.rid ?? rid });
  return { status, body: bodyText(body) };
}

function bodyText(body: unknown): string {
  if (typeof body === "string") return body;
  if (body instanceof ArrayBuffer) return new TextDecoder().decode(body);
  if (ArrayBuffer.isView(body)) return new TextDecoder().decode(body);
  if (Array.isArray(body)) return new TextDecoder().decode(Uint8Array.from(body as number[]));
  throw new Error("Unreadable response body");
}
