// A stand-in for the core used by the workspace tests while they exercise the user
// interface alone: serves ui/dist and answers /ipc from memory. Pages are drawn with
// pdftoppm so the screen shows the real document; library commands keep a small in-memory
// library. Tests queue dialog answers, make commands fail or hold them, and read the log.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import path from "node:path";
import { fileURLToPath } from "node:url";

const run = promisify(execFile);
const dist = fileURLToPath(new URL("../../ui/dist/", import.meta.url));
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
};

export async function pdfInfo(file) {
  const { stdout } = await run("pdfinfo", ["-f", "1", "-l", "100000", "-box", file]);
  const pages = [];
  const count = Number(/^Pages:\s+(\d+)/m.exec(stdout)[1]);
  for (let i = 1; i <= count; i++) {
    const rot = Number(new RegExp(`^Page\\s+${i} rot:\\s+(\\d+)`, "m").exec(stdout)?.[1] ?? 0);
    const crop = new RegExp(
      `^Page\\s+${i} CropBox:\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)`,
      "m",
    ).exec(stdout);
    const box = crop ? crop.slice(1, 5).map(Number) : [0, 0, 612, 792];
    const w = box[2] - box[0];
    const h = box[3] - box[1];
    const turned = rot % 180 !== 0;
    pages.push({
      index: i - 1,
      width: turned ? h : w,
      height: turned ? w : h,
      rotation: rot,
      crop_box: box,
    });
  }
  return {
    path: file,
    page_count: count,
    pages,
    has_digital_signatures: /signed/.test(path.basename(file)),
  };
}

async function render(file, pageIndex, scale) {
  const { stdout } = await run(
    "pdftoppm",
    [
      "-png",
      "-r",
      String(72 * scale),
      "-f",
      String(pageIndex + 1),
      "-l",
      String(pageIndex + 1),
      "-singlefile",
      file,
    ],
    { encoding: "buffer", maxBuffer: 64 << 20 },
  );
  return stdout.toString("base64");
}

export function startFakeCore({ stamps = [] } = {}) {
  const state = {
    library: structuredClone(stamps),
    defaults: structuredClone(stamps),
    fieldValues: {},
    dialogAnswers: [], // paths or null (cancel), used in order by dialog commands
    failures: {}, // command -> error text (once)
    holds: [], // { cmd, match(args), promise } keep matching calls pending until released
    log: [], // { cmd, args }
  };

  const dialog = () => (state.dialogAnswers.length ? state.dialogAnswers.shift() : null);

  const commands = {
    get_stamps: () => state.library,
    save_stamp_template: ({ template }) => {
      const i = state.library.findIndex((t) => t.id === template.id);
      if (i >= 0) state.library[i] = template;
      else state.library.push(template);
      return null;
    },
    delete_stamp_template: ({ id }) => {
      state.library = state.library.filter((t) => t.id !== id);
      return null;
    },
    set_stamp_order: ({ order }) => {
      const byId = new Map(state.library.map((t) => [t.id, t]));
      state.library = [
        ...order.map((id) => byId.get(id)).filter(Boolean),
        ...state.library.filter((t) => !order.includes(t.id)),
      ];
      return null;
    },
    reset_stamps_to_default: () => {
      state.library = structuredClone(state.defaults);
      return null;
    },
    get_field_values: () => state.fieldValues,
    save_field_values: ({ values }) => {
      state.fieldValues = values;
      return null;
    },
    open_pdf: async () => {
      const answer = dialog();
      return answer ? pdfInfo(answer) : null;
    },
    open_pdf_direct: ({ path: p }) => pdfInfo(p),
    get_page: ({ path: p, pageIndex, scale }) => render(p, pageIndex, scale),
    get_thumbnail: ({ path: p, pageIndex }) => render(p, pageIndex, 0.2),
    save_pdf: () => (dialog(), null),
    flatten_pdf: () => (dialog(), null),
    export_stamp_template: () => (dialog(), null),
    import_stamp_template: async () => {
      const answer = dialog();
      if (!answer) return null;
      const t = JSON.parse(await readFile(answer, "utf8"));
      commands.save_stamp_template({ template: t });
      return t;
    },
  };

  const server = createServer(async (req, res) => {
    if (req.method === "POST" && req.url === "/ipc") {
      let body = "";
      for await (const chunk of req) body += chunk;
      const { cmd, args } = JSON.parse(body);
      state.log.push({ cmd, args });
      try {
        const held = state.holds.find((h) => h.cmd === cmd && h.match(args ?? {}));
        if (held) await held.promise;
        if (state.failures[cmd] !== undefined) {
          const text = state.failures[cmd];
          delete state.failures[cmd];
          throw text;
        }
        const fn = commands[cmd];
        if (!fn) throw `Unknown command: ${cmd}`;
        const result = await fn(args ?? {});
        res
          .writeHead(200, { "Content-Type": "application/json" })
          .end(JSON.stringify(result ?? null));
      } catch (e) {
        res
          .writeHead(400, { "Content-Type": "text/plain" })
          .end(typeof e === "string" ? e : String(e?.message ?? e));
      }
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
      const url = `http://127.0.0.1:${server.address().port}/`;
      resolve({
        url,
        state,
        /** Keeps matching calls unanswered; returns the function that lets them go. */
        hold(cmd, match = () => true) {
          let release;
          const h = { cmd, match, promise: new Promise((r) => (release = r)) };
          state.holds.push(h);
          return () => {
            state.holds = state.holds.filter((x) => x !== h);
            release();
          };
        },
        calls: (cmd) => state.log.filter((c) => c.cmd === cmd),
        close: () => new Promise((r) => server.close(r)),
      });
    });
  });
}
