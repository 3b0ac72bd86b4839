// ui/src/ipc.ts compiled for injection into a page, so tests call the page's real `invoke`
// whatever the rest of the UI looks like. Exposed as window.__tavrelIpc.
import { build } from "esbuild";
import { join } from "node:path";
import { repoRoot } from "./paths";

let cached: string | undefined;

export async function ipcBundle(): Promise<string> {
  if (cached) return cached;
  const out = await build({
    entryPoints: [join(repoRoot, "ui/src/ipc.ts")],
    bundle: true,
    format: "iife",
    globalName: "__tavrelIpc",
    target: "es2020",
    write: false,
  });
  cached = out.outputFiles[0].text + "\nwindow.__tavrelIpc = __tavrelIpc;\n";
  return cached;
}
