import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const repoRoot = new URL("../..", import.meta.url).pathname;
export const buildDir = process.env.TAVREL_BUILD_DIR ?? join(repoRoot, "build");
export const resultsDir = join(repoRoot, "test-results");

export function tempDir(prefix: string): string {
  return mkdtempSync(join(tmpdir(), `tavrel-${prefix}-`));
}
