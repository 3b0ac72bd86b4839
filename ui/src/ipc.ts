/**
 * The user interface's one way to reach the core: `invoke(command, args)`.
 *
 * Inside the desktop window (tavrel) it posts to the WebKit message handler "tavrel":
 *   window.webkit.messageHandlers.tavrel.postMessage(JSON.stringify({ cmd, args }))
 * whose promise resolves to a JSON text, either {"ok": result} or {"error": "text"}.
 *
 * Inside a browser (served by tavrel-web) it posts the same {"cmd", "args"} object to /ipc:
 *   200 with the JSON result as body, or any other status with the bare error text as body.
 *
 * Either way the promise resolves to the command's JSON result, or rejects with the bare
 * error string, exactly as the command table words it ("Command X not found",
 * "invalid args `scale` for command `get_page`: ..."). Nothing else in the UI needs to know
 * which shell it runs in.
 *
 * Besides the command table, the page may call two shell services: the opener
 * ("plugin:opener|open_url", see `openUrl`) and the HTTP client limited to the product web
 * site ("plugin:http|fetch" and companions, see `shellFetch`). Every other "plugin:" name is
 * refused with "Command NAME not allowed".
 */

export type InvokeArgs = Record<string, unknown>;

interface WebKitMessageHandler {
  postMessage(message: string): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, WebKitMessageHandler | undefined> };
  }
}

const HANDLER = "tavrel";

function messageHandler(): WebKitMessageHandler | undefined {
  return typeof window === "undefined" ? undefined : window.webkit?.messageHandlers?.[HANDLER];
}

function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

async function viaWebKit(handler: WebKitMessageHandler, message: string): Promise<unknown> {
  let reply: unknown;
  try {
    reply = await handler.postMessage(message);
  } catch (e) {
    throw errorText(e);
  }
  const envelope = JSON.parse(String(reply)) as { ok?: unknown; error?: string };
  if (typeof envelope.error === "string") throw envelope.error;
  return envelope.ok ?? null;
}

async function viaHttp(message: string): Promise<unknown> {
  let response: Response;
  try {
    response = await fetch("/ipc", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: message,
    });
  } catch (e) {
    throw errorText(e);
  }
  const text = await response.text();
  if (!response.ok) throw text;
  return JSON.parse(text);
}

/** Calls one command; rejects with the bare error string. */
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}): Promise<T> {
  const message = JSON.stringify({ cmd: command, args });
  const handler = messageHandler();
  return (handler ? viaWebKit(handler, message) : viaHttp(message)) as Promise<T>;
}

/** Opens an http, https, mailto or tel address in the system's default handler. */
export function openUrl(url: string): Promise<void> {
  return invoke<null>("plugin:opener|open_url", { url }).then(() => undefined);
}

export interface ShellFetchInit {
  method?: string;
  headers?: Record<string, string>;
  body?: string;
  connectTimeout?: number; // milliseconds
}

export interface ShellResponse {
  status: number;
  statusText: string;
  ok: boolean;
  url: string;
  headers: [string, string][];
  body: Uint8Array;
  text(): string;
  json<T = unknown>(): T;
}

interface FetchHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

/**
 * An HTTP request through the core's client, outside the web view's network stack. Only
 * addresses under the product web site are allowed; others reject with a "not allowed"
 * error before anything is sent. Redirects are not followed.
 */
export async function shellFetch(url: string, init: ShellFetchInit = {}): Promise<ShellResponse> {
  const rid = await invoke<number>("plugin:http|fetch", {
    clientConfig: {
      url,
      method: init.method ?? "GET",
      headers: Object.entries(init.headers ?? {}),
      data: init.body ?? null,
      connectTimeout: init.connectTimeout,
    },
  });
  const head = await invoke<FetchHead>("plugin:http|fetch_send", { rid });
  const bytes = await invoke<number[]>("plugin:http|fetch_read_body", { rid: head.rid });
  const body = Uint8Array.from(bytes);
  const text = () => new TextDecoder().decode(body);
  return {
    status: head.status,
    statusText: head.statusText,
    ok: head.status >= 200 && head.status < 300,
    url: head.url,
    headers: head.headers,
    body,
    text,
    json: <T>() => JSON.parse(text()) as T,
  };
}
