// Independent readers of an output PDF: qpdf for its annotations, pdftoppm for its ink.
import { execFileSync } from "node:child_process";

/** Every stamp annotation's /Rect in a file, read with qpdf. */
export function stampRects(file) {
  const json = JSON.parse(
    execFileSync("qpdf", ["--json=2", "--json-key=qpdf", file], {
      encoding: "utf8",
      maxBuffer: 1 << 28,
    }),
  );
  const objects = json.qpdf[1];
  const rects = [];
  for (const obj of Object.values(objects)) {
    const v = obj.value ?? obj;
    if (v && v["/Subtype"] === "/Stamp" && v["/Type"] !== "/XObject") rects.push(v["/Rect"]);
  }
  return rects;
}

/** The box of red ink on page 1 drawn at 72 dpi as displayed (crop box, turned), in points from the top-left. */
export function redInkBox(file) {
  const ppm = execFileSync(
    "pdftoppm",
    ["-r", "72", "-cropbox", "-f", "1", "-l", "1", "-singlefile", file],
    {
      maxBuffer: 1 << 28,
      stdio: ["ignore", "pipe", "ignore"],
    },
  );
  let i = 0;
  const token = () => {
    while (/\s/.test(String.fromCharCode(ppm[i]))) i++;
    const start = i;
    while (!/\s/.test(String.fromCharCode(ppm[i]))) i++;
    return ppm.subarray(start, i).toString();
  };
  token(); // P6
  const w = Number(token());
  const h = Number(token());
  token(); // 255
  i++;
  const box = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const p = i + (y * w + x) * 3;
      if (ppm[p] > 170 && ppm[p + 1] < 110 && ppm[p + 2] < 110) {
        box.left = Math.min(box.left, x);
        box.top = Math.min(box.top, y);
        box.right = Math.max(box.right, x + 1);
        box.bottom = Math.max(box.bottom, y + 1);
      }
    }
  }
  return box;
}
