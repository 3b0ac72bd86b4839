// Derived colours for synthesized stamps. Only "#rrggbb" is understood; anything else (a
// colour name, "#abc") is passed through unchanged so the caller still gets a usable colour.

function deriveColor(color: string, mix: (channel: number) => number): string {
  const hex = color.replace("#", "");
  if (hex.length !== 6) return color;
  let out = "#";
  for (let i = 0; i < 6; i += 2) {
    const c = parseInt(hex.slice(i, i + 2), 16);
    if (Number.isNaN(c)) return color;
    const v = Math.min(255, Math.max(0, Math.round(mix(c))));
    out += v.toString(16).padStart(2, "0");
  }
  return out;
}

export function lightenColor(color: string, f: number): string {
  return deriveColor(color, (c) => c + (255 - c) * f);
}

export function darkenColor(color: string, f: number): string {
  return deriveColor(color, (c) => c * f);
}
