import { useEffect, useState, type ReactNode } from "react";
import { openUrl, type InvokeFn } from "./coreServices";
import { DialogFrame } from "./DialogFrame";
import { PRODUCT_SITE, downloadUrl, siteHost } from "./productAddresses";
import { checkForUpdate } from "./updateCheck";

export type UpdateState = "checking" | "update" | "current" | "error";

export interface AboutDialogProps {
  invoke: InvokeFn;
  onClose: () => void;
}

export function AboutDialog({ invoke, onClose }: AboutDialogProps) {
  const [version, setVersion] = useState("");
  const [latest, setLatest] = useState<string | null>(null);
  const [status, setStatus] = useState<UpdateState>("checking");

  useEffect(() => {
    let live = true;
    (async () => {
      let v: string;
      try {
        v = String(await invoke("get_app_version"));
      } catch {
        v = "unknown";
      }
      if (!live) return;
      setVersion(v);
      if (v === "" || v === "unknown") return;
      const result = await checkForUpdate(invoke, v);
      if (!live) return;
      setStatus(result.status);
      if (result.status !== "error") setLatest(result.latest);
    })();
    return () => {
      live = false;
    };
  }, [invoke]);

  const open = (url: string) => void openUrl(invoke, url).catch(() => undefined);

  return (
    <DialogFrame onClose={onClose} testId="about-dialog" style={{ minWidth: 320, textAlign: "center" }}>
      <div style={{ fontSize: 28, fontWeight: 700, letterSpacing: 0.5 }}>
        TAV<span className="tv-accent">REL</span>
      </div>
      <div
        className="tv-secondary"
        style={{ fontSize: 13, textTransform: "uppercase", letterSpacing: 1.5, marginTop: 4 }}
      >
        Approve invoices in seconds
      </div>
      {version !== "" && (
        <div className="tv-muted" style={{ fontSize: 14, marginTop: 14 }}>
          v{version}
        </div>
      )}
      <div style={{ fontSize: 13, marginTop: 10 }} data-testid="update-status">
        <UpdateLine status={status} latest={latest} onOpen={open} />
      </div>
      <div style={{ fontSize: 12, marginTop: 20 }}>
        <ExternalLink url={PRODUCT_SITE} onOpen={open} className="tv-accent">
          {siteHost()}
        </ExternalLink>
        <div className="tv-muted" style={{ marginTop: 4 }}>
          Made by the Tavrel team
        </div>
      </div>
      <button type="button" className="tv-button" style={{ marginTop: 20 }} onClick={onClose}>
        Close
      </button>
    </DialogFrame>
  );
}

// A link that opens in the system's browser through the core's link opener.
function ExternalLink(props: { url: string; onOpen: (url: string) => void; className?: string; children: ReactNode }) {
  return (
    <a
      href={props.url}
      className={props.className}
      onClick={(e) => {
        e.preventDefault();
        props.onOpen(props.url);
      }}
    >
      {props.children}
    </a>
  );
}

function UpdateLine(props: { status: UpdateState; latest: string | null; onOpen: (url: string) => void }) {
  switch (props.status) {
    case "checking":
      return <span className="tv-muted">Checking for updates...</span>;
    case "current":
      return <span className="tv-muted">You're up to date</span>;
    case "update":
      return (
        <ExternalLink url={downloadUrl()} onOpen={props.onOpen} className="tv-accent">
          <span style={{ fontWeight: 600 }}>Update available: v{props.latest}</span>
        </ExternalLink>
      );
    case "error":
      return (
        <ExternalLink url={downloadUrl()} onOpen={props.onOpen}>
          Download latest version
        </ExternalLink>
      );
  }
}
