// The feedback form's rules: size display, validation, the report and its posting.

import { feedbackUrl } from "./productAddresses";

export type FeedbackCategory = "bug" | "feature" | "general";

export interface Screenshot {
  name: string;
  size: number; // bytes
  dataUrl: string;
}

export interface FeedbackReport {
  category: FeedbackCategory;
  description: string;
  email?: string;
  version: string;
  platform: string;
  timestamp: string;
  screenshot?: string;
}

export const MIN_DESCRIPTION = 10;
export const DESCRIPTION_TOO_SHORT = "Please provide at least 10 characters of description.";

/** 1023 -> "1023 B", 2048 -> "2.0 KB", 3 * 1024 * 1024 -> "3.0 MB". */
export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** The error text for a description that may not be sent, or null. */
export function validateDescription(description: string): string | null {
  return description.trim().length < MIN_DESCRIPTION ? DESCRIPTION_TOO_SHORT : null;
}

export interface ReportInput {
  category: FeedbackCategory;
  description: string;
  email: string;
  version: string;
  screenshot: Screenshot | null;
  platform: string;
  now: Date;
}

export function buildReport(input: ReportInput): FeedbackReport {
  const report: FeedbackReport = {
    category: input.category,
    description: input.description.trim(),
    version: input.version,
    platform: input.platform,
    timestamp: input.now.toISOString(),
  };
  const email = input.email.trim();
  if (email !== "") report.email = email;
  if (input.screenshot) report.screenshot = input.screenshot.dataUrl;
  return report;
}

/** Posts the report with the web view's own fetch; any status outside 2xx throws "HTTP n". */
export async function postFeedback(report: FeedbackReport, fetchFn: typeof fetch = fetch, url = feedbackUrl()) {
  const response = await fetchFn(url, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(report),
  });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
}

/** The message shown for a failed post. */
export function sendErrorText(error: unknown): string {
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === "string" && message !== "" ? message : "Failed to send feedback";
}

/** "pasted-image.png" for "image/png"; "png" when the type has no subtype. */
export function pastedImageName(type: string): string {
  const slash = type.indexOf("/");
  const subtype = slash >= 0 ? type.slice(slash + 1) : "";
  return `pasted-image.${subtype || "png"}`;
}

export function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("Could not read the file"));
    reader.readAsDataURL(blob);
  });
}

export async function screenshotFromFile(file: File, name = file.name): Promise<Screenshot | null> {
  if (!file.type.startsWith("image/")) return null;
  return { name, size: file.size, dataUrl: await readAsDataUrl(file) };
}

/** "Cmd" on a Mac, "Ctrl" elsewhere. */
export function pasteModifier(platform: string): string {
  return platform.includes("Mac") ? "Cmd" : "Ctrl";
}
