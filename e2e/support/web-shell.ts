// Starts build/tavrel-web on a free loopback port and offers its test-only endpoints.
import { spawn, type ChildProcess } from "node:child_process";
import { once } from "node:events";
import { createInterface } from "node:readline";
import { join } from "node:path";
import { buildDir, tempDir } from "./paths";

export interface DialogRequestSeen {
  kind: "open" | "save" | "folder";
  title: string;
  filters: { name: string; extensions: string[] }[];
  startDir: string | null;
  suggestedName: string;
}

export interface WebShell {
  url: string;
  dataDir: string;
  /** Calls a command over POST /ipc: {status, body} with the body parsed when 200. */
  ipc(cmd: string, args?: unknown): Promise<{ status: number; body: unknown }>;
  queueDialogAnswers(answers: (string | null)[]): Promise<void>;
  dialogRequests(): Promise<DialogRequestSeen[]>;
  openedUrls(): Promise<string[]>;
  reset(): Promise<void>;
  stop(): Promise<void>;
}

export async function startWebShell(options: { dataDir?: string } = {}): Promise<WebShell> {
  const dataDir = options.dataDir ?? tempDir("data");
  const child: ChildProcess = spawn(
    join(buildDir, "tavrel-web"),
    ["--port", "0", "--data-dir", dataDir],
    {
      stdio: ["ignore", "pipe", "inherit"],
    },
  );
  const lines = createInterface({ input: child.stdout! });
  const url = await new Promise<string>((resolve, reject) => {
    child.once("exit", (code) => reject(new Error(`tavrel-web exited early (${code})`)));
    lines.on("line", (line) => {
      const m = /^Listening on (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(line);
      if (m) resolve(m[1]);
    });
  });
  const json = (method: string, body?: unknown) => ({
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return {
    url,
    dataDir,
    async ipc(cmd, args = {}) {
      const r = await fetch(url + "ipc", json("POST", { cmd, args }));
      const text = await r.text();
      return { status: r.status, body: r.status === 200 ? JSON.parse(text) : text };
    },
    async queueDialogAnswers(answers) {
      const r = await fetch(url + "__test/dialog-answers", json("POST", { answers }));
      if (!r.ok) throw new Error(await r.text());
    },
    async dialogRequests() {
      return (await fetch(url + "__test/dialog-requests")).json();
    },
    async openedUrls() {
      return (await fetch(url + "__test/opened-urls")).json();
    },
    async reset() {
      await fetch(url + "__test/reset", json("POST", {}));
    },
    async stop() {
      if (child.exitCode !== null) return;
      child.kill("SIGTERM");
      await once(child, "exit");
    },
  };
}
