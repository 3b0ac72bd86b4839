// The dialogs rendered for real in a DOM, with the core and the network replaced.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AboutDialog } from "./AboutDialog";
import { FeedbackDialog } from "./FeedbackDialog";
import { SettingsMenu } from "./SettingsMenu";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  document.body.innerHTML = "";
});

async function render(node: React.ReactNode) {
  await act(async () => root.render(node));
  // Let the opening calls (version, update check) settle.
  for (let i = 0; i < 5; i++) await act(async () => await Promise.resolve());
}

// Waits for work outside React (a FileReader) and lets React apply what it caused.
const settleUntil = (check: () => void) =>
  vi.waitFor(async () => {
    await act(async () => await new Promise((r) => setTimeout(r, 10)));
    check();
  });

const text = () => document.body.textContent ?? "";
const button = (label: string) =>
  Array.from(document.querySelectorAll("button")).find((b) => b.textContent === label) as HTMLButtonElement;

async function click(el: Element) {
  await act(async () => {
    el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    (el as HTMLElement).click();
  });
  for (let i = 0; i < 5; i++) await act(async () => await Promise.resolve());
}

// React tracks input values itself: set them through the native setter.
async function type(el: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  await act(async () => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function coreWith(version: string | Error, latest?: string | Error) {
  return vi.fn(async (command: string) => {
    if (command === "get_app_version") {
      if (version instanceof Error) throw "no version";
      return version;
    }
    if (latest instanceof Error) throw latest.message;
    if (command === "plugin:http|fetch") return 1;
    if (command === "plugin:http|fetch_send") return { status: 200, rid: 2 };
    if (command === "plugin:http|fetch_read_body") return JSON.stringify({ version: latest });
    return null;
  });
}

describe("AboutDialog", () => {
  it.each([
    ["0.6.9", "You're up to date"],
    ["0.6.20", "Update available: v0.6.20"],
  ])("with latest %s shows %j", async (latest, line) => {
    await render(<AboutDialog invoke={coreWith("0.6.15", latest)} onClose={() => {}} />);
    expect(text()).toContain("v0.6.15");
    expect(document.querySelector('[data-testid="update-status"]')!.textContent).toBe(line);
  });

  it("offers the download link when the check fails and opens it through the core", async () => {
    const invoke = coreWith("0.6.15", new Error("not allowed"));
    await render(<AboutDialog invoke={invoke} onClose={() => {}} />);
    const link = Array.from(document.querySelectorAll("a")).find((a) => a.textContent === "Download latest version")!;
    await click(link);
    expect(invoke).toHaveBeenCalledWith("plugin:opener|open_url", { url: "https://tavrel.app/#download" });
  });

  it("shows vunknown and makes no check when the version is not known", async () => {
    const invoke = coreWith(new Error());
    await render(<AboutDialog invoke={invoke} onClose={() => {}} />);
    expect(text()).toContain("vunknown");
    expect(text()).toContain("Checking for updates...");
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it("closes on the backdrop but not inside the box", async () => {
    const onClose = vi.fn();
    await render(<AboutDialog invoke={coreWith("0.6.15", "0.6.15")} onClose={onClose} />);
    await click(document.querySelector('[data-testid="about-dialog"]')!);
    expect(onClose).not.toHaveBeenCalled();
    await click(document.querySelector(".tv-dialog-backdrop")!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("FeedbackDialog", () => {
  const textarea = () => document.querySelector("textarea")!;
  const emailInput = () => document.querySelector('input[type="email"]') as HTMLInputElement;

  it("refuses a description of nine characters and sends nothing", async () => {
    const fetchFn = vi.fn();
    await render(<FeedbackDialog invoke={coreWith("0.6.15")} onClose={() => {}} fetchFn={fetchFn} />);
    await type(textarea(), "  123456789  ");
    await click(button("Submit Feedback"));
    expect(text()).toContain("Please provide at least 10 characters of description.");
    expect(fetchFn).not.toHaveBeenCalled();
  });

  it("posts the report and thanks the user", async () => {
    const fetchFn = vi.fn(async () => new Response(null, { status: 201 }));
    await render(<FeedbackDialog invoke={coreWith("0.6.15")} onClose={() => {}} fetchFn={fetchFn} />);
    await type(textarea(), " The zoom slider jumps ");
    await type(emailInput(), "   ");
    await click(button("Submit Feedback"));
    expect(fetchFn).toHaveBeenCalledTimes(1);
    const [url, init] = fetchFn.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("https://feedback.tavrel.app/feedback");
    const report = JSON.parse(String(init.body));
    expect(Object.keys(report).sort()).toEqual(["category", "description", "platform", "timestamp", "version"]);
    expect(report).toMatchObject({ category: "general", description: "The zoom slider jumps", version: "0.6.15" });
    expect(text()).toContain("Thank you!");
    expect(text()).toContain("Your feedback has been submitted successfully.");
  });

  it("keeps the form filled in after a failed post", async () => {
    const fetchFn = vi.fn(async () => new Response(null, { status: 500 }));
    await render(<FeedbackDialog invoke={coreWith(new Error())} onClose={() => {}} fetchFn={fetchFn} />);
    await type(textarea(), "Something is wrong here");
    await click(button("Submit Feedback"));
    expect(text()).toContain("HTTP 500");
    expect(textarea().value).toBe("Something is wrong here");
    expect(button("Submit Feedback").disabled).toBe(false);
    const report = JSON.parse(String((fetchFn.mock.calls[0] as unknown as [string, RequestInit])[1].body));
    expect(report.version).toBe("");
  });

  it("attaches a pasted PNG as pasted-image.png and removes it again", async () => {
    await render(<FeedbackDialog invoke={coreWith("0.6.15")} onClose={() => {}} />);
    const png = new File([new Uint8Array(2048)], "clipboard", { type: "image/png" });
    const paste = new Event("paste", { bubbles: true, cancelable: true }) as ClipboardEvent;
    Object.defineProperty(paste, "clipboardData", {
      value: { items: [{ type: "text/plain", getAsFile: () => null }, { type: "image/png", getAsFile: () => png }] },
    });
    await act(async () => {
      window.dispatchEvent(paste);
    });
    await settleUntil(() => expect(text()).toContain("pasted-image.png (2.0 KB)"));
    expect(paste.defaultPrevented).toBe(true);
    expect(document.querySelector('[data-testid="feedback-screenshot"] img')!.getAttribute("src")).toMatch(
      /^data:image\/png;base64,/,
    );
    await click(button("Remove"));
    expect(document.querySelector('[data-testid="feedback-screenshot"]')).toBeNull();
  });

  it("ignores an attached file that is not a picture", async () => {
    await render(<FeedbackDialog invoke={coreWith("0.6.15")} onClose={() => {}} />);
    const input = document.querySelector('[data-testid="feedback-file"]') as HTMLInputElement;
    for (const file of [
      new File(["%PDF-1.7"], "a.pdf", { type: "application/pdf" }),
      new File([new Uint8Array(1023)], "shot.jpg", { type: "image/jpeg" }),
    ]) {
      Object.defineProperty(input, "files", { value: [file], configurable: true });
      await act(async () => input.dispatchEvent(new Event("change", { bubbles: true })));
    }
    await settleUntil(() => expect(text()).toContain("shot.jpg (1023 B)"));
    expect(text()).not.toContain("a.pdf");
  });
});

describe("SettingsMenu", () => {
  it("opens each dialog from its item and closes the menu on a press outside", async () => {
    await render(<SettingsMenu invoke={coreWith("0.6.15", "0.6.15")} />);
    const gear = document.querySelector('[data-testid="settings"]')!;
    expect(gear.getAttribute("title")).toBe("Settings");
    await click(gear);
    expect(text()).toContain("About Tavrel");
    await act(async () => document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(document.querySelector('[data-testid="settings-menu"]')).toBeNull();

    await click(gear);
    await click(button("Send Feedback"));
    expect(document.querySelector('[data-testid="settings-menu"]')).toBeNull();
    expect(document.querySelector('[data-testid="feedback-dialog"]')).not.toBeNull();
    await click(button("Cancel"));
    expect(document.querySelector('[data-testid="feedback-dialog"]')).toBeNull();

    await click(gear);
    await click(button("About Tavrel"));
    expect(document.querySelector('[data-testid="about-dialog"]')!.textContent).toContain("TAVREL");
  });
});
