// Drives build/tavrel under the current X display through WebKitWebDriver. The application
// lets itself be driven only when started with --automation, which the session asks for.
// Plain JavaScript so that both the e2e tests and bench/ can use it.
import { spawn, execFileSync } from "node:child_process";
import { once } from "node:events";
import { readFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Polls `probe` until it returns a value other than undefined; fails after `limitMs`. */
export async function waitFor(what, probe, limitMs = 30000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await sleep(100);
  }
}

export function xdotool(...args) {
  try {
    return execFileSync("xdotool", args, { encoding: "utf8" }).trim();
  } catch {
    return "";
  }
}

/**
 * Visible windows with their WM_WINDOW_ROLE and the window they are transient for. Without a
 * pattern every visible window is listed, untitled ones (GTK's questions) included.
 */
export function visibleWindows(namePattern) {
  const found = namePattern
    ? xdotool("search", "--onlyvisible", "--name", namePattern)
    : xdotool("search", "--onlyvisible", "--class", ".");
  return found
    .split("\n")
    .filter(Boolean)
    .map((id) => {
      let props = "";
      try {
        props = execFileSync(
          "xprop",
          ["-id", id, "WM_WINDOW_ROLE", "WM_TRANSIENT_FOR", "_NET_WM_PID"],
          {
            encoding: "utf8",
          },
        );
      } catch {}
      const transient = /WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)/.exec(props)?.[1];
      return {
        id,
        role: /WM_WINDOW_ROLE\(STRING\) = "(.*)"/.exec(props)?.[1] ?? "",
        transientFor: transient ? String(parseInt(transient, 16)) : "",
        pid: Number(/_NET_WM_PID\(CARDINAL\) = (\d+)/.exec(props)?.[1] ?? 0),
        name: xdotool("getwindowname", id),
      };
    });
}

export function windowGeometry(id) {
  const out = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
  return {
    width: Number(/Width: (\d+)/.exec(out)[1]),
    height: Number(/Height: (\d+)/.exec(out)[1]),
  };
}

/** Wall-clock start of a process in epoch milliseconds (Linux /proc, 10 ms resolution). */
export function processStartedAt(pid) {
  const bootSeconds = Number(/^btime (\d+)$/m.exec(readFileSync("/proc/stat", "utf8"))[1]);
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const ticks = Number(fields[19]); // field 22 of the whole line: starttime
  const hz = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
  return bootSeconds * 1000 + (ticks * 1000) / hz;
}

/**
 * Starts WebKitWebDriver and a session on build/tavrel. `startedAt` is the wall-clock time
 * the application's process started (epoch ms), for start-up measurements.
 */
export async function startWindow({ buildDir, dataDir, extraArgs = [] }) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    stdio: ["ignore", "ignore", "inherit"],
  });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const r = await fetch(base + path, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await r.json();
    if (!r.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  };
  await waitFor("WebKitWebDriver", async () => {
    try {
      return (await fetch(base + "/status")).ok ? true : undefined;
    } catch {
      return undefined;
    }
  });
  const startedAt = Date.now();
  const session = await call("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": {
          binary: join(buildDir, "tavrel"),
          args: ["--automation", "--data-dir", dataDir, ...extraArgs],
        },
      },
    },
  });
  const sid = session.sessionId;
  const s = `/session/${sid}`;
  const mainWindow = await waitFor("the main window", () => {
    const w = visibleWindows("^Tavrel$").find((x) => x.role === "main");
    return w ?? undefined;
  });
  const pid = Number(xdotool("getwindowpid", mainWindow.id)) || undefined;
  return {
    startedAt: pid ? processStartedAt(pid) : startedAt,
    windowId: mainWindow.id,
    pid,
    url: () => call("GET", `${s}/url`),
    execute: (script, args = []) => call("POST", `${s}/execute/sync`, { script, args }),
    executeAsync: (script, args = []) => call("POST", `${s}/execute/async`, { script, args }),
    screenshot: async () => Buffer.from(await call("GET", `${s}/screenshot`), "base64"),
    async stop() {
      try {
        await call("DELETE", s);
      } catch {
        // The session ends with the window either way.
      }
      if (pid) {
        try {
          process.kill(pid, "SIGTERM");
        } catch {}
      }
      if (driver.exitCode === null) {
        driver.kill("SIGTERM");
        await once(driver, "exit");
      }
    },
  };
}
