import { defineConfig } from "vitest/config";

// End-to-end tests: real programs from build/, Chromium from Debian, the real window under
// Xvfb. One file at a time: the machine is small and the window tests share one display.
export default defineConfig({
  root: new URL("..", import.meta.url).pathname,
  test: {
    include: ["e2e/**/*.e2e.{ts,mjs}"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
