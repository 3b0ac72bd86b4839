// Placeholder until the designer lands; same props as the real one.
import type { StampTemplate } from "../model/types";

export interface StampDesignerProps {
  template: StampTemplate;
  onSave(t: StampTemplate): void;
  onCancel(): void;
}

export function StampDesigner({ template, onSave, onCancel }: StampDesignerProps) {
  return (
    <div className="backdrop">
      <div className="dialog">
        <h2>Edit Stamp: {template.name}</h2>
        <div className="dialog-buttons">
          <button className="btn" data-testid="editor-cancel" onClick={onCancel}>Cancel</button>
          <button className="btn btn-primary" data-testid="editor-save" onClick={() => onSave(template)}>Save</button>
        </div>
      </div>
    </div>
  );
}
