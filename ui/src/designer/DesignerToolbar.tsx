// Undo/redo and the five add buttons. Adding is left to the designer, which knows the canvas.

export type AddKind = "rect" | "text" | "line" | "ellipse" | "image";

export interface DesignerToolbarProps {
  canUndo: boolean;
  canRedo: boolean;
  onUndo: () => void;
  onRedo: () => void;
  onAdd: (kind: AddKind) => void;
}

const ADD_BUTTONS: { kind: AddKind; label: string; title: string }[] = [
  { kind: "rect", label: "▭ Rect", title: "Add Rectangle" },
  { kind: "text", label: "T Text", title: "Add Text" },
  { kind: "line", label: "⎯ Line", title: "Add Line" },
  { kind: "ellipse", label: "○ Ellipse", title: "Add Ellipse" },
  { kind: "image", label: "🖼 Image", title: "Add Image" },
];

export function DesignerToolbar(props: DesignerToolbarProps) {
  return (
    <div className="sd-toolbar" role="toolbar">
      <button
        className="sd-tool"
        title="Undo"
        data-testid="undo"
        disabled={!props.canUndo}
        onClick={props.onUndo}
      >
        ↩
      </button>
      <button
        className="sd-tool"
        title="Redo"
        data-testid="redo"
        disabled={!props.canRedo}
        onClick={props.onRedo}
      >
        ↪
      </button>
      <span className="sd-toolbar-separator" />
      {ADD_BUTTONS.map((b) => (
        <button
          key={b.kind}
          className="sd-tool"
          title={b.title}
          data-testid={`add-${b.kind}`}
          onClick={() => props.onAdd(b.kind)}
        >
          {b.label}
        </button>
      ))}
    </div>
  );
}
