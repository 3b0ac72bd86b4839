import { useEffect, useRef, useState } from "react";
import { AboutDialog } from "./AboutDialog";
import type { InvokeFn } from "./coreServices";
import { FeedbackDialog } from "./FeedbackDialog";

export type OpenDialog = "about" | "feedback" | null;

export interface SettingsMenuProps {
  invoke: InvokeFn;
}

/**
 * The header's "⚙" button with its drop-down menu, and the About and feedback dialogs it
 * opens. Put it last in the header bar.
 */
export function SettingsMenu({ invoke }: SettingsMenuProps) {
  const [menuOpen, setMenuOpen] = useState(false);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const root = useRef<HTMLDivElement>(null);

  // A press anywhere outside the button and the menu closes the menu.
  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (e: MouseEvent) => {
      if (!root.current?.contains(e.target as Node)) setMenuOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [menuOpen]);

  const choose = (which: OpenDialog) => {
    setDialog(which);
    setMenuOpen(false);
  };

  return (
    <div className="tv-settings" ref={root}>
      <button
        type="button"
        className="tv-button"
        title="Settings"
        aria-haspopup="menu"
        aria-expanded={menuOpen}
        data-testid="settings"
        onClick={() => setMenuOpen((o) => !o)}
      >
        ⚙
      </button>
      {menuOpen && (
        <div className="tv-settings-menu" role="menu" data-testid="settings-menu">
          <button type="button" role="menuitem" onClick={() => choose("about")}>
            About Tavrel
          </button>
          <button type="button" role="menuitem" onClick={() => choose("feedback")}>
            Send Feedback
          </button>
        </div>
      )}
      {dialog === "about" && <AboutDialog invoke={invoke} onClose={() => setDialog(null)} />}
      {dialog === "feedback" && <FeedbackDialog invoke={invoke} onClose={() => setDialog(null)} />}
    </div>
  );
}
