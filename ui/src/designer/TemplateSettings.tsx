// The left column's settings of the stamp as a whole. None of these are recorded for undo.

import { ColorField, NumberField, TextField } from "./fields";
import { DEFAULT_CANVAS_HEIGHT, DEFAULT_CANVAS_WIDTH } from "./editorState";
import { parseSizeEntry } from "./elementDefaults";

export interface TemplateSettingsProps {
  name: string;
  color: string;
  rotation: number;
  canvasWidth: number;
  canvasHeight: number;
  onName: (name: string) => void;
  onColor: (color: string) => void;
  onRotation: (rotation: number) => void;
  onSize: (width: number, height: number) => void;
}

export function TemplateSettings(props: TemplateSettingsProps) {
  return (
    <div className="sd-settings">
      <div className="sd-section-title">Stamp Template</div>
      <div className="sd-hint">Settings for the stamp as a whole</div>
      <TextField label="Name" testId="template-name" value={props.name} onChange={props.onName} />
      <ColorField
        label="Tavrel Color"
        testId="template-color"
        value={props.color}
        onChange={props.onColor}
      />
      <NumberField
        label="Rotation (°)"
        testId="template-rotation"
        title="Rotates the entire stamp when placed on PDF"
        value={props.rotation}
        onChange={props.onRotation}
      />
      <div className="sd-row">
        <NumberField
          label="Width"
          testId="canvas-width"
          title="Canvas width of the stamp template"
          value={props.canvasWidth}
          parse={(t) => parseSizeEntry(t, DEFAULT_CANVAS_WIDTH)}
          onChange={(w) => props.onSize(w, props.canvasHeight)}
        />
        <NumberField
          label="Height"
          testId="canvas-height"
          title="Canvas height of the stamp template"
          value={props.canvasHeight}
          parse={(t) => parseSizeEntry(t, DEFAULT_CANVAS_HEIGHT)}
          onChange={(h) => props.onSize(props.canvasWidth, h)}
        />
      </div>
    </div>
  );
}
