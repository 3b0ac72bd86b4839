// The real core behind the workspace in Chromium. Without tavrel-web, this serves ui/dist and runs each /ipc call as
// `tavrel-cli invoke` on a temporary data folder, answering file dialogs from a queue
// (--answer PATH, or --cancel when the queue is empty). Same shape as fakeCore.mjs.
import { createServer } from "node:http";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { execFile, spawn } from "node:child_process";
import { once } from "node:events";
import { createInterface } from "node:readline";
import { existsSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("../../", import.meta.url));
const dist = path.join(root, "ui/dist/");
export const cliPath = process.env.TAVREL_CLI ?? path.join(root, "build/tavrel-cli");
const webPath = process.env.TAVREL_WEB ?? path.join(root, "build/tavrel-web");
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
};
const dialogCommands = new Set([
  "open_pdf",
  "save_pdf",
  "flatten_pdf",
  "export_stamp_template",
  "import_stamp_template",
  "import_image_as_base64",
]);

function cli(dataDir, cmd, args, answer) {
  const dialog = answer === undefined ? [] : answer === null ? ["--cancel"] : ["--answer", answer];
  return new Promise((resolve) => {
    execFile(
      cliPath,
      ["--data-dir", dataDir, ...dialog, "invoke", cmd, JSON.stringify(args ?? {})],
      { maxBuffer: 256 << 20 },
      (error, stdout, stderr) => resolve({ ok: !error, stdout, stderr }),
    );
  });
}

/** Why the real core cannot serve these tests yet, or null when it can. */
export async function coreUnavailable(commands) {
  if (!existsSync(cliPath)) return `${cliPath} is not built`;
  const help = await new Promise((r) => execFile(cliPath, ["--help"], (_e, out) => r(String(out))));
  if (!existsSync(webPath) && !help.includes("--answer")) {
    return `${webPath} is not built and tavrel-cli cannot answer file dialogs`;
  }
  const dir = await mkdtemp(path.join(os.tmpdir(), "tavrel-probe-"));
  try {
    for (const [cmd, args] of commands) {
      const r = await cli(dir, cmd, args, dialogCommands.has(cmd) ? null : undefined);
      if (!r.ok && /not available/i.test(r.stderr)) return `${cmd}: ${r.stderr.trim()}`;
    }
    return null;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

export async function startCliCore() {
  const dataDir = await mkdtemp(path.join(os.tmpdir(), "tavrel-data-"));
  const state = { dialogAnswers: [], log: [], dataDir };
  const server = createServer(async (req, res) => {
    if (req.method === "POST" && req.url === "/ipc") {
      let body = "";
      for await (const chunk of req) body += chunk;
      const { cmd, args } = JSON.parse(body);
      state.log.push({ cmd, args });
      const answer = dialogCommands.has(cmd) ? (state.dialogAnswers.shift() ?? null) : undefined;
      const r = await cli(dataDir, cmd, args, answer);
      if (r.ok)
        res.writeHead(200, { "Content-Type": "application/json" }).end(r.stdout.trim() || "null");
      else res.writeHead(400, { "Content-Type": "text/plain" }).end(r.stderr.replace(/\n$/, ""));
      return;
    }
    const rel =
      req.url === "/"
        ? "index.html"
        : decodeURIComponent(req.url.split("?")[0]).replace(/^\/+/, "");
    const file = path.join(dist, rel);
    if (!file.startsWith(dist)) return res.writeHead(403).end();
    try {
      const data = await readFile(file);
      res
        .writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" })
        .end(data);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        state,
        /** Answers for the next file dialogs, in order; null cancels. */
        async answerDialogs(...answers) {
          state.dialogAnswers.push(...answers);
        },
        calls: (cmd) => state.log.filter((c) => c.cmd === cmd),
        close: async () => {
          await new Promise((r) => server.close(r));
          await rm(dataDir, { recursive: true, force: true });
        },
      });
    });
  });
}

/**
 * The real core for browser tests: build/tavrel-web when it is built (its dialog queue is
 * POST /__test/dialog-answers), otherwise the tavrel-cli bridge above.
 */
export async function startRealCore() {
  if (!existsSync(webPath)) return startCliCore();
  const dataDir = await mkdtemp(path.join(os.tmpdir(), "tavrel-data-"));
  const child = spawn(webPath, ["--port", "0", "--data-dir", dataDir], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = await new Promise((resolve, reject) => {
    child.once("exit", (code) => reject(new Error(`tavrel-web exited early (${code})`)));
    createInterface({ input: child.stdout }).on("line", (line) => {
      const m = /^Listening on (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(line);
      if (m) resolve(m[1]);
    });
  });
  return {
    url,
    state: { dataDir },
    async answerDialogs(...answers) {
      const r = await fetch(url + "__test/dialog-answers", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ answers }),
      });
      if (!r.ok) throw new Error(await r.text());
    },
    async close() {
      if (child.exitCode === null) {
        child.kill("SIGTERM");
        await once(child, "exit");
      }
      await rm(dataDir, { recursive: true, force: true });
    },
  };
}
