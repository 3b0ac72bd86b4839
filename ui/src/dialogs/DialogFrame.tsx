// The dimmed full-window backdrop shared by the About and feedback boxes. A press on the
// backdrop itself (not inside the box) closes the dialog. Rendered into document.body so
// no header stacking context can clip it.

import type { CSSProperties, ReactNode } from "react";
import { createPortal } from "react-dom";
import "./dialogs.css";

export interface DialogFrameProps {
  onClose: () => void;
  testId: string;
  style?: CSSProperties;
  children: ReactNode;
}

export function DialogFrame({ onClose, testId, style, children }: DialogFrameProps) {
  return createPortal(
    <div
      className="tv-dialog-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className="tv-dialog-box" role="dialog" aria-modal="true" data-testid={testId} style={style}>
        {children}
      </div>
    </div>,
    document.body,
  );
}
