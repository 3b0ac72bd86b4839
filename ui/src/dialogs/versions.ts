/**
 * Compares dotted version texts part by part as numbers; a missing or non-numeric part
 * counts as 0. Positive when `a` is newer, negative when older, 0 when equal
 * (so 1.10 > 1.9 and 1.2 == 1.2.0).
 */
export function compareVersions(a: string, b: string): number {
  const pa = a.split(".");
  const pb = b.split(".");
  const count = Math.max(pa.length, pb.length);
  for (let i = 0; i < count; i++) {
    const d = part(pa[i]) - part(pb[i]);
    if (d !== 0) return d;
  }
  return 0;
}

function part(text: string | undefined): number {
  const n = Number.parseInt(text ?? "", 10);
  return Number.isNaN(n) ? 0 : n;
}
