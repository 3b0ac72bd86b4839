#!/usr/bin/env node
// Runs every e2e/**/*.e2e.ts and *.e2e.mjs against the programs already built in build/
// (it builds nothing). Window tests need an X display: without one, this script runs itself
// again under xvfb-run. Extra arguments go to vitest (a file filter, for example).
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const build = process.env.TAVREL_BUILD_DIR ?? join(root, "build");

for (const program of ["tavrel-web"]) {
  if (!existsSync(join(build, program))) {
    console.error(`e2e: ${join(build, program)} is missing; build first (make build).`);
    process.exit(1);
  }
}

const env = {
  ...process.env,
  GSETTINGS_BACKEND: "memory",
  NO_AT_BRIDGE: "1",
  TAVREL_BUILD_DIR: build,
};

if (!env.DISPLAY) {
  const xvfb = spawnSync(
    "xvfb-run",
    [
      "-a",
      "-s",
      "-screen 0 1920x1080x24",
      process.execPath,
      fileURLToPath(import.meta.url),
      ...process.argv.slice(2),
    ],
    { stdio: "inherit", env },
  );
  process.exit(xvfb.status ?? 1);
}

const vitest = spawnSync(
  join(root, "node_modules/.bin/vitest"),
  ["run", "--config", join(root, "e2e/vitest.config.ts"), ...process.argv.slice(2)],
  { stdio: "inherit", env, cwd: root },
);
process.exit(vitest.status ?? 1);
