import { useEffect, useRef, useState } from "react";

export interface HeaderProps {
  docOpen: boolean;
  busy: boolean;
  canSave: boolean;
  onOpen(): void;
  onSave(): void;
  onFlatten(): void;
  onAbout(): void;
  onFeedback(): void;
}

export function Header(props: HeaderProps) {
  const { docOpen, busy, canSave } = props;
  return (
    <>
      <header className="header">
        <div className="brand">
          TAV<span className="brand-accent">REL</span>
        </div>
        <div className="header-actions">
          <button
            className="btn btn-primary"
            data-testid="open-pdf"
            disabled={busy}
            onClick={props.onOpen}
          >
            Open PDF
          </button>
          {docOpen && (
            <>
              <button
                className="btn"
                data-testid="save-as"
                disabled={busy || !canSave}
                onClick={props.onSave}
              >
                Save As
              </button>
              <button
                className="btn"
                data-testid="flatten-save"
                disabled={busy || !canSave}
                onClick={props.onFlatten}
              >
                Flatten &amp; Save
              </button>
            </>
          )}
          <SettingsMenu onAbout={props.onAbout} onFeedback={props.onFeedback} />
        </div>
      </header>
      {busy && <div className="busy-bar" data-testid="busy-bar" />}
    </>
  );
}

function SettingsMenu({ onAbout, onFeedback }: { onAbout(): void; onFeedback(): void }) {
  const [open, setOpen] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const close = (e: MouseEvent) => {
      if (!wrap.current?.contains(e.target as Node)) setOpen(false);
    };
    window.addEventListener("mousedown", close);
    return () => window.removeEventListener("mousedown", close);
  }, [open]);
  const choose = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  return (
    <div className="settings-wrap" ref={wrap}>
      <button
        className="btn icon-btn"
        title="Settings"
        data-testid="settings"
        onClick={() => setOpen((o) => !o)}
      >
        ⚙
      </button>
      {open && (
        <div className="menu settings-menu" role="menu">
          <button className="menu-item" onClick={choose(onAbout)}>
            About Tavrel
          </button>
          <button className="menu-item" onClick={choose(onFeedback)}>
            Send Feedback
          </button>
        </div>
      )}
    </div>
  );
}
