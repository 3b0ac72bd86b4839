import { useEffect, useRef, useState } from "react";
import type { InvokeFn } from "./coreServices";
import { DialogFrame } from "./DialogFrame";
import {
  buildReport,
  formatSize,
  pastedImageName,
  pasteModifier,
  postFeedback,
  readAsDataUrl,
  screenshotFromFile,
  sendErrorText,
  validateDescription,
  type FeedbackCategory,
  type Screenshot,
} from "./feedbackReport";

export interface FeedbackDialogProps {
  invoke: InvokeFn;
  onClose: () => void;
  /** The web view's fetch; replaced in tests. */
  fetchFn?: typeof fetch;
}

type SendStatus = "idle" | "sending" | "success" | "error";

const CATEGORIES: { value: FeedbackCategory; label: string }[] = [
  { value: "bug", label: "Bug Report" },
  { value: "feature", label: "Feature Request" },
  { value: "general", label: "General Feedback" },
];

export function FeedbackDialog({ invoke, onClose, fetchFn }: FeedbackDialogProps) {
  const [category, setCategory] = useState<FeedbackCategory>("general");
  const [description, setDescription] = useState("");
  const [email, setEmail] = useState("");
  const [screenshot, setScreenshot] = useState<Screenshot | null>(null);
  const [status, setStatus] = useState<SendStatus>("idle");
  const [errorText, setErrorText] = useState("");
  const [version, setVersion] = useState("");
  const fileInput = useRef<HTMLInputElement>(null);
  const platform = navigator.platform;

  useEffect(() => {
    let live = true;
    invoke("get_app_version").then(
      (v) => live && setVersion(String(v)),
      () => undefined, // the report then carries an empty version
    );
    return () => {
      live = false;
    };
  }, [invoke]);

  // A pasted picture anywhere in the window becomes the screenshot.
  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      const item = Array.from(e.clipboardData?.items ?? []).find((i) => i.type.startsWith("image/"));
      const file = item?.getAsFile();
      if (!item || !file) return;
      e.preventDefault();
      const name = pastedImageName(item.type);
      readAsDataUrl(file).then(
        (dataUrl) => setScreenshot({ name, size: file.size, dataUrl }),
        () => undefined,
      );
    };
    window.addEventListener("paste", onPaste);
    return () => window.removeEventListener("paste", onPaste);
  }, []);

  const attach = async (file: File | undefined) => {
    if (!file) return;
    const shot = await screenshotFromFile(file).catch(() => null);
    if (shot) setScreenshot(shot);
  };

  const submit = async () => {
    const invalid = validateDescription(description);
    if (invalid) {
      setErrorText(invalid);
      return;
    }
    setStatus("sending");
    setErrorText("");
    const report = buildReport({ category, description, email, version, screenshot, platform, now: new Date() });
    try {
      await postFeedback(report, fetchFn ?? fetch);
      setStatus("success");
    } catch (error) {
      setStatus("error");
      setErrorText(sendErrorText(error));
    }
  };

  if (status === "success") {
    return (
      <DialogFrame onClose={onClose} testId="feedback-dialog" style={{ width: 560, textAlign: "center" }}>
        <h2 style={{ margin: "0 0 10px" }}>Thank you!</h2>
        <p>Your feedback has been submitted successfully.</p>
        <button type="button" className="tv-button tv-button-primary" onClick={onClose}>
          Close
        </button>
      </DialogFrame>
    );
  }

  const sending = status === "sending";
  return (
    <DialogFrame onClose={onClose} testId="feedback-dialog" style={{ minWidth: 560, maxWidth: 640, width: "100%" }}>
      <h2 style={{ margin: "0 0 16px", fontSize: 20 }}>Send Feedback</h2>
      <label className="tv-field">
        Category
        <select value={category} onChange={(e) => setCategory(e.target.value as FeedbackCategory)}>
          {CATEGORIES.map((c) => (
            <option key={c.value} value={c.value}>
              {c.label}
            </option>
          ))}
        </select>
      </label>
      <label className="tv-field">
        Description *
        <textarea
          rows={8}
          placeholder="Describe the issue or suggestion..."
          value={description}
          onChange={(e) => setDescription(e.target.value)}
        />
      </label>
      <div className="tv-field">
        <span>Screenshot (optional)</span>
        <div style={{ display: "flex", gap: 8 }}>
          <button type="button" className="tv-button" onClick={() => fileInput.current?.click()}>
            Attach file
          </button>
          {screenshot && (
            <button type="button" className="tv-button tv-button-danger" onClick={() => setScreenshot(null)}>
              Remove
            </button>
          )}
          <input
            ref={fileInput}
            type="file"
            accept="image/*"
            hidden
            data-testid="feedback-file"
            onChange={(e) => {
              void attach(e.target.files?.[0]);
              e.target.value = "";
            }}
          />
        </div>
        <span className="tv-muted" style={{ fontSize: 12 }}>
          Paste an image with {pasteModifier(platform)}+V or attach a file (PNG, JPG, GIF, WebP)
        </span>
        {screenshot && (
          <div data-testid="feedback-screenshot">
            <img src={screenshot.dataUrl} alt="" style={{ maxHeight: 160, maxWidth: "100%", display: "block" }} />
            <span className="tv-muted" style={{ fontSize: 12 }}>
              {screenshot.name} ({formatSize(screenshot.size)})
            </span>
          </div>
        )}
      </div>
      <label className="tv-field">
        Email (optional, for follow-up)
        <input type="email" placeholder="you@example.com" value={email} onChange={(e) => setEmail(e.target.value)} />
      </label>
      {errorText !== "" && (
        <div className="tv-error-text" style={{ fontSize: 13, marginBottom: 12 }} role="alert">
          {errorText}
        </div>
      )}
      <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
        <button type="button" className="tv-button" disabled={sending} onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="tv-button tv-button-primary" disabled={sending} onClick={() => void submit()}>
          {sending ? "Sending..." : "Submit Feedback"}
        </button>
      </div>
    </DialogFrame>
  );
}
