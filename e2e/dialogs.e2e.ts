// Native file dialogs under Xvfb: GtkFileDialogs asked for from a worker thread (as a command
// asks), shown on the GTK thread, and answered with real X events from xdotool.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { buildDir, tempDir } from "./support/paths";
import { visibleWindows, waitFor, xdotool } from "./support/window-driver.mjs";

const probe = join(buildDir, "tavrel-dialog-probe");
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

type Win = { id: string; role: string; transientFor: string; pid: number };

async function withDialog(
  args: string[],
  answer: (chooserId: string, pid: number) => Promise<void>,
): Promise<string> {
  const child = spawn(probe, args, { stdio: ["ignore", "pipe", "inherit"] });
  const exited = once(child, "exit");
  let out = "";
  child.stdout!.on("data", (d) => (out += d));
  try {
    const chooser = await waitFor("the file chooser", () => {
      const w = visibleWindows().find(
        (x: Win) => x.role === "GtkFileChooserDialog" && x.pid === child.pid,
      );
      return w ? w.id : undefined;
    });
    xdotool("mousemove", "0", "0"); // tooltips share the chooser's name; keep the pointer away
    xdotool("windowfocus", "--sync", chooser);
    await answer(chooser, child.pid!);
    await exited;
  } finally {
    if (child.exitCode === null) child.kill("SIGKILL");
  }
  return out.trim();
}

async function typePath(path: string) {
  xdotool("type", "--delay", "20", path);
  await sleep(300); // without this pause GTK drops the Return
  xdotool("key", "Return");
}

describe.skipIf(!existsSync(probe))("native file dialogs", () => {
  it("open: answers the typed path", async () => {
    const dir = tempDir("open");
    const file = join(dir, "in.pdf");
    writeFileSync(file, "%PDF-1.4\n");
    const out = await withDialog(["open", dir], async () => {
      xdotool("key", "--clearmodifiers", "ctrl+l");
      await typePath(file);
    });
    expect(out).toBe(`answer: ${file}`);
  });

  it("save: asks before replacing a file, and Return replaces", async () => {
    const dir = tempDir("save");
    const file = join(dir, "out.pdf");
    writeFileSync(file, "old");
    const out = await withDialog(["save", dir, "suggested.pdf"], async (chooser) => {
      xdotool("key", "--clearmodifiers", "ctrl+a");
      await typePath(file);
      // GTK's question is an untitled window transient for the chooser.
      const question = await waitFor("the overwrite question", () => {
        const w = visibleWindows().find((x: Win) => x.transientFor === chooser);
        return w ? w.id : undefined;
      });
      xdotool("windowfocus", "--sync", question);
      xdotool("key", "Return");
    });
    expect(out).toBe(`answer: ${file}`);
  });

  it("Escape cancels", async () => {
    const out = await withDialog(["open", tempDir("cancel")], async () => {
      xdotool("key", "Escape");
    });
    expect(out).toBe("cancelled");
  });
});
