import { useRef, type ReactNode } from "react";

/** A dialog box on the dimmed full-window backdrop; a click on the backdrop itself dismisses. */
export function Modal({
  onDismiss,
  children,
  testId,
}: {
  onDismiss(): void;
  children: ReactNode;
  testId?: string;
}) {
  // Only a press and release both on the backdrop count, so selecting text in an input and
  // releasing outside the box does not close the dialog.
  const pressedOnBackdrop = useRef(false);
  return (
    <div
      className="backdrop"
      onMouseDown={(e) => (pressedOnBackdrop.current = e.target === e.currentTarget)}
      onClick={(e) => {
        if (pressedOnBackdrop.current && e.target === e.currentTarget) onDismiss();
        pressedOnBackdrop.current = false;
      }}
    >
      <div className="dialog" data-testid={testId} role="dialog">
        {children}
      </div>
    </div>
  );
}
