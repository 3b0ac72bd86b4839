import type { StampField } from "../model/types";

/** Today's date the way the web view formats a date without options. */
export function todayText(now: Date = new Date()): string {
  return now.toLocaleDateString();
}

export function initialFieldValues(fields: StampField[], today: string): Record<string, string> {
  const values: Record<string, string> = {};
  for (const f of fields) values[f.key] = f.field_type === "date" ? today : (f.default_value ?? "");
  return values;
}

/** Remembered values replace non-date fields when non-empty; date fields always stay today. */
export function applyRemembered(
  fields: StampField[],
  current: Record<string, string>,
  remembered: Record<string, string> | null | undefined,
): Record<string, string> {
  const next = { ...current };
  for (const f of fields) {
    const v = remembered?.[f.key];
    if (f.field_type !== "date" && typeof v === "string" && v !== "") next[f.key] = v;
  }
  return next;
}
