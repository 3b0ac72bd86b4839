// Moving an SVG outline: every absolute coordinate of the path data is shifted; relative
// coordinates stay, except the opening "m" whose first pair is absolute by definition.

const TOKEN = /([MmLlHhVvCcSsQqTtAaZz])|([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)/g;

// Number of arguments per command and which of them are x (1) or y (2) coordinates.
const ROLES: Record<string, number[]> = {
  M: [1, 2],
  L: [1, 2],
  T: [1, 2],
  H: [1],
  V: [2],
  C: [1, 2, 1, 2, 1, 2],
  S: [1, 2, 1, 2],
  Q: [1, 2, 1, 2],
  A: [0, 0, 0, 0, 0, 1, 2],
  Z: [],
};

function format(n: number): string {
  return String(Math.round(n * 10000) / 10000);
}

export function translatePathData(d: string, dx: number, dy: number): string {
  if (dx === 0 && dy === 0) return d;
  const out: string[] = [];
  let command = "";
  let argIndex = 0;
  let firstCommand = true;
  let firstPairDone = false;
  for (const match of d.matchAll(TOKEN)) {
    if (match[1]) {
      if (command) firstCommand = false;
      command = match[1];
      argIndex = 0;
      out.push(command);
      continue;
    }
    const value = Number(match[2]);
    const upper = command.toUpperCase();
    const roles = ROLES[upper] ?? [];
    const role = roles.length ? roles[argIndex % roles.length] : 0;
    argIndex++;
    let absolute = command === upper;
    // The opening "m" pair is absolute; pairs after it are relative line-tos.
    if (command === "m" && firstCommand && !firstPairDone) absolute = true;
    if (command === "m" && firstCommand && argIndex === 2) firstPairDone = true;
    let moved = value;
    if (absolute && role === 1) moved = value + dx;
    if (absolute && role === 2) moved = value + dy;
    out.push(format(moved));
  }
  return out.join(" ");
}
