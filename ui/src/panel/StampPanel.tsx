import { useCallback, useEffect, useRef, useState } from "react";
import type { StampTemplate } from "../model/types";
import { ContextMenu, MenuItem, MenuSeparator } from "./ContextMenu";
import type { MoveDirection } from "./libraryOps";
import { StampCard } from "./StampCard";

const DRAG_THRESHOLD = 5;

export interface StampPanelEvents {
  onSelect(stamp: StampTemplate | null): void;
  onEdit(stamp: StampTemplate): void;
  onDelete(id: string): void;
  onExport(id: string): void;
  onDuplicate(stamp: StampTemplate): void;
  onImport(): void;
  onCreate(): void;
  onDragStart(stamp: StampTemplate, x: number, y: number): void;
  onMove(id: string, direction: MoveDirection): void;
  onReset(): void;
}

export interface StampPanelProps extends StampPanelEvents {
  stamps: StampTemplate[];
  armedStamp: StampTemplate | null;
}

type Menu = { x: number; y: number; stamp: StampTemplate | null };

/** Watches one left-button press on a card until it is released or turns into a drag. */
function useCardPress(onDragStart: StampPanelEvents["onDragStart"]) {
  const [press, setPress] = useState<{ stamp: StampTemplate; x: number; y: number } | null>(null);
  const draggedFrom = useRef<string | null>(null);
  const clickable = useRef<string | null>(null);
  useEffect(() => {
    if (!press) return;
    const onMove = (e: MouseEvent) => {
      if (
        Math.abs(e.clientX - press.x) > DRAG_THRESHOLD ||
        Math.abs(e.clientY - press.y) > DRAG_THRESHOLD
      ) {
        draggedFrom.current = press.stamp.id;
        clickable.current = null;
        setPress(null);
        onDragStart(press.stamp, press.x, press.y);
      }
    };
    const onUp = () => setPress(null);
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
  }, [press, onDragStart]);
  const begin = useCallback((stamp: StampTemplate, e: React.MouseEvent) => {
    if (e.button !== 0) return;
    e.preventDefault();
    draggedFrom.current = null;
    clickable.current = stamp.id;
    setPress({ stamp, x: e.clientX, y: e.clientY });
  }, []);
  /** True for the click that ends a press on this card that did not become a drag. */
  const isClick = useCallback((stamp: StampTemplate) => {
    const ok = clickable.current === stamp.id && draggedFrom.current === null;
    clickable.current = null;
    return ok;
  }, []);
  return { begin, isClick };
}

export function StampPanel(props: StampPanelProps) {
  const { stamps, armedStamp } = props;
  const [menu, setMenu] = useState<Menu | null>(null);
  const [pendingDelete, setPendingDelete] = useState<string | null>(null);
  const [pendingReset, setPendingReset] = useState(false);
  const { begin, isClick } = useCardPress(props.onDragStart);

  const closeMenu = useCallback(() => {
    setMenu(null);
    setPendingDelete(null);
    setPendingReset(false);
  }, []);
  const openMenu = (stamp: StampTemplate | null, e: React.MouseEvent) => {
    e.preventDefault();
    setPendingDelete(null);
    setPendingReset(false);
    setMenu({ x: e.clientX, y: e.clientY, stamp });
  };
  const act = (fn: () => void) => () => {
    closeMenu();
    fn();
  };

  const onCardClick = useCallback(
    (stamp: StampTemplate) => {
      if (!isClick(stamp)) return;
      props.onSelect(armedStamp?.id === stamp.id ? null : stamp);
    },
    [isClick, armedStamp, props.onSelect],
  );
  const onCardMenu = useCallback(
    (stamp: StampTemplate, e: React.MouseEvent) => openMenu(stamp, e),
    [],
  );

  return (
    <aside
      className="stamp-panel"
      data-testid="stamp-panel"
      onContextMenu={(e) => openMenu(null, e)}
    >
      <div className="panel-title">
        <span>Stamps</span>
        <button
          className="round-btn"
          title="Create new stamp"
          data-testid="create-stamp"
          onClick={props.onCreate}
        >
          +
        </button>
      </div>
      <div className="panel-list">
        {stamps.length === 0 ? (
          <div className="panel-hint">Click + to create a stamp</div>
        ) : (
          stamps.map((s) => (
            <StampCard
              key={s.id}
              stamp={s}
              armed={armedStamp?.id === s.id}
              onPress={begin}
              onClick={onCardClick}
              onEdit={props.onEdit}
              onMenu={onCardMenu}
            />
          ))
        )}
      </div>
      {menu && (
        <ContextMenu x={menu.x} y={menu.y} onClose={closeMenu}>
          {menu.stamp ? (
            <StampMenuItems
              stamp={menu.stamp}
              confirming={pendingDelete === menu.stamp.id}
              act={act}
              onFirstDelete={() => setPendingDelete(menu.stamp!.id)}
              events={props}
            />
          ) : (
            <>
              <MenuItem label="Import Stamp Template..." onClick={act(props.onImport)} />
              <MenuSeparator />
              <MenuItem
                danger
                label={pendingReset ? "Confirm Reset?" : "Reset to Defaults"}
                onClick={pendingReset ? act(props.onReset) : () => setPendingReset(true)}
              />
            </>
          )}
        </ContextMenu>
      )}
    </aside>
  );
}

function StampMenuItems(p: {
  stamp: StampTemplate;
  confirming: boolean;
  act(fn: () => void): () => void;
  onFirstDelete(): void;
  events: StampPanelEvents;
}) {
  const { stamp, act, events } = p;
  return (
    <>
      <MenuItem label="Edit" onClick={act(() => events.onEdit(stamp))} />
      <MenuItem label="Export" onClick={act(() => events.onExport(stamp.id))} />
      <MenuItem label="Duplicate" onClick={act(() => events.onDuplicate(stamp))} />
      <MenuSeparator />
      <MenuItem label="Move to Top" onClick={act(() => events.onMove(stamp.id, "top"))} />
      <MenuItem label="Move Up" onClick={act(() => events.onMove(stamp.id, "up"))} />
      <MenuItem label="Move Down" onClick={act(() => events.onMove(stamp.id, "down"))} />
      <MenuItem label="Move to Bottom" onClick={act(() => events.onMove(stamp.id, "bottom"))} />
      <MenuSeparator />
      <MenuItem
        danger
        label={p.confirming ? "Confirm Delete?" : "Delete"}
        onClick={p.confirming ? act(() => events.onDelete(stamp.id)) : p.onFirstDelete}
      />
    </>
  );
}
