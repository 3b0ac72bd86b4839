import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { fitMenu } from "./libraryOps";

/** A menu at the pointer that keeps inside the window and closes on any press outside it. */
export function ContextMenu({
  x,
  y,
  onClose,
  children,
}: {
  x: number;
  y: number;
  onClose(): void;
  children: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState({ left: x, top: y });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const r = el.getBoundingClientRect();
    setPos(
      fitMenu({
        x,
        y,
        menuWidth: r.width,
        menuHeight: r.height,
        windowWidth: window.innerWidth,
        windowHeight: window.innerHeight,
      }),
    );
  }, [x, y]);
  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      if (!ref.current?.contains(e.target as Node)) onClose();
    };
    window.addEventListener("mousedown", onPress);
    return () => window.removeEventListener("mousedown", onPress);
  }, [onClose]);
  return (
    <div
      ref={ref}
      className="menu"
      role="menu"
      data-testid="context-menu"
      style={{ left: pos.left, top: pos.top }}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
      }}
    >
      {children}
    </div>
  );
}

export function MenuItem({
  label,
  danger,
  onClick,
  testId,
}: {
  label: string;
  danger?: boolean;
  onClick(): void;
  testId?: string;
}) {
  return (
    <button
      className={danger ? "menu-item danger" : "menu-item"}
      role="menuitem"
      data-testid={testId}
      onClick={onClick}
    >
      {label}
    </button>
  );
}

export function MenuSeparator() {
  return <div className="menu-separator" />;
}
