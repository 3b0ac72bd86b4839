import { describe, expect, it, vi } from "vitest";
import {
  buildReport,
  DESCRIPTION_TOO_SHORT,
  formatSize,
  pastedImageName,
  pasteModifier,
  postFeedback,
  sendErrorText,
  validateDescription,
  type ReportInput,
} from "./feedbackReport";

describe("formatSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [2048, "2.0 KB"],
    [1536, "1.5 KB"],
    [1024 * 1024 - 1, "1024.0 KB"],
    [1024 * 1024, "1.0 MB"],
    [5 * 1024 * 1024 + 512 * 1024, "5.5 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe("validateDescription", () => {
  it.each([
    ["123456789", DESCRIPTION_TOO_SHORT],
    ["   123456789   \n", DESCRIPTION_TOO_SHORT],
    ["", DESCRIPTION_TOO_SHORT],
    ["1234567890", null],
    ["  1234567890  ", null],
  ])("%j gives %j", (text, error) => {
    expect(validateDescription(text)).toBe(error);
  });
});

describe("buildReport", () => {
  const base: ReportInput = {
    category: "bug",
    description: "  The page goes blank  ",
    email: "",
    version: "0.6.15",
    screenshot: null,
    platform: "Linux x86_64",
    now: new Date(Date.UTC(2026, 11, 16, 8, 30, 5, 7)),
  };

  it("leaves out an empty e-mail and a missing screenshot", () => {
    expect(buildReport({ ...base, email: "   " })).toEqual({
      category: "bug",
      description: "The page goes blank",
      version: "0.6.15",
      platform: "Linux x86_64",
      timestamp: "2026-12-16T08:30:05.007Z",
    });
  });

  it("carries the trimmed e-mail and the screenshot's data URL", () => {
    const report = buildReport({
      ...base,
      email: " me@example.com ",
      screenshot: { name: "a.png", size: 3, dataUrl: "data:image/png;base64,AAA=" },
    });
    expect(report.email).toBe("me@example.com");
    expect(report.screenshot).toBe("data:image/png;base64,AAA=");
    expect(Object.keys(report).sort()).toEqual(
      ["category", "description", "email", "platform", "screenshot", "timestamp", "version"].sort(),
    );
  });
});

describe("postFeedback", () => {
  const report = buildReport({
    category: "general",
    description: "long enough text",
    email: "",
    version: "",
    screenshot: null,
    platform: "",
    now: new Date(0),
  });

  it("posts JSON to the feedback address", async () => {
    const fetchFn = vi.fn(async () => new Response(null, { status: 204 }));
    await postFeedback(report, fetchFn as unknown as typeof fetch, "http://127.0.0.1:1/feedback");
    expect(fetchFn).toHaveBeenCalledWith("http://127.0.0.1:1/feedback", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(report),
    });
  });

  it("turns a status outside 2xx into HTTP and the number", async () => {
    const fetchFn = vi.fn(async () => new Response("no", { status: 503 }));
    await expect(postFeedback(report, fetchFn as unknown as typeof fetch)).rejects.toThrow("HTTP 503");
  });

  it.each([
    [new Error("HTTP 500"), "HTTP 500"],
    [new TypeError("Failed to fetch"), "Failed to fetch"],
    [new Error(""), "Failed to send feedback"],
    ["plain text", "Failed to send feedback"],
    [null, "Failed to send feedback"],
  ])("shows %s as %j", (error, text) => {
    expect(sendErrorText(error)).toBe(text);
  });
});

describe("paste helpers", () => {
  it.each([
    ["image/png", "pasted-image.png"],
    ["image/jpeg", "pasted-image.jpeg"],
    ["image/", "pasted-image.png"],
    ["image", "pasted-image.png"],
  ])("%s is named %s", (type, name) => {
    expect(pastedImageName(type)).toBe(name);
  });

  it("names the Mac modifier Cmd and every other Ctrl", () => {
    expect(pasteModifier("MacIntel")).toBe("Cmd");
    expect(pasteModifier("Linux x86_64")).toBe("Ctrl");
  });
});
