#!/usr/bin/env node
// Time from the start of the tavrel process to the page's first contentful paint, under
// Xvfb, over several launches. Reports; asserts nothing.
//   node bench/window_first_paint.mjs [RUNS]
// Start: the process's start time from /proc. Paint: the page's performance timeline
// (timeOrigin + first-contentful-paint), read through WebKitWebDriver.
import { spawnSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { startWindow, waitFor } from "../e2e/support/window-driver.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const buildDir = process.env.TAVREL_BUILD_DIR ?? join(root, "build");
const runs = Number(process.argv[2] ?? 5);

if (!process.env.DISPLAY) {
  const r = spawnSync(
    "xvfb-run",
    ["-a", "-s", "-screen 0 1920x1080x24", process.execPath, ...process.argv.slice(1)],
    {
      stdio: "inherit",
      env: { ...process.env, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1" },
    },
  );
  process.exit(r.status ?? 1);
}

const times = [];
for (let i = 0; i < runs; i++) {
  const app = await startWindow({
    buildDir,
    dataDir: mkdtempSync(join(tmpdir(), "tavrel-bench-")),
  });
  try {
    const paint = await waitFor("first paint", async () => {
      const r = await app.execute(
        `const p = performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint");
         return p ? performance.timeOrigin + p.startTime : null;`,
      );
      return r ?? undefined;
    });
    times.push(Math.round(paint - app.startedAt));
    console.log(`run ${i + 1}: ${times.at(-1)} ms`);
  } finally {
    await app.stop();
  }
}
const sorted = [...times].sort((a, b) => a - b);
console.log(
  `process start to first contentful paint: median ${sorted[Math.floor(sorted.length / 2)]} ms, ` +
    `min ${sorted[0]} ms, max ${sorted.at(-1)} ms over ${runs} runs (load average ${(await import("node:os")).loadavg()[0].toFixed(1)})`,
);
