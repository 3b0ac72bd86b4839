// The right-hand column: every editable property of the selected element. Each change of a
// field is one recorded change of the editing state.

import type { StampElement } from "../model/types";
import type { ElementChanges } from "./editorState";
import { ChoiceField, ColorField, NumberField, TextField } from "./fields";

export const FONT_CHOICES = [
  "Helvetica",
  "Helvetica-Bold",
  "Helvetica-Oblique",
  "Courier",
  "Courier-Bold",
  "Times-Roman",
  "Times-Bold",
].map((f) => ({ value: f, label: f }));

export const ALIGN_CHOICES = [
  { value: "left", label: "Left" },
  { value: "center", label: "Center" },
  { value: "right", label: "Right" },
];

export interface ElementPropertiesProps {
  element: StampElement;
  onChange: (changes: ElementChanges) => void;
  onMoveBack: () => void;
  onMoveForward: () => void;
  onDelete: () => void;
}

type FieldKind = "number" | "colour" | "text" | "strokeWidth";
type FieldSpec = [label: string, key: string, kind: FieldKind];

const BOX: FieldSpec[] = [
  ["X", "x", "number"],
  ["Y", "y", "number"],
  ["W", "w", "number"],
  ["H", "h", "number"],
];
const PAINT: FieldSpec[] = [
  ["Fill", "fill", "colour"],
  ["Stroke", "stroke", "colour"],
  ["Stroke W", "strokeWidth", "strokeWidth"],
];

const FIELDS: Record<string, FieldSpec[]> = {
  rect: [...BOX, ...PAINT, ["Radius", "cornerRadius", "number"]],
  line: [
    ["X1", "x1", "number"],
    ["Y1", "y1", "number"],
    ["X2", "x2", "number"],
    ["Y2", "y2", "number"],
    ["Stroke", "stroke", "colour"],
    ["Stroke W", "strokeWidth", "strokeWidth"],
  ],
  ellipse: [
    ["CX", "cx", "number"],
    ["CY", "cy", "number"],
    ["RX", "rx", "number"],
    ["RY", "ry", "number"],
    ...PAINT,
  ],
  image: BOX,
  path: [["Path (d)", "d", "text"], ...PAINT],
};

export function ElementProperties(props: ElementPropertiesProps) {
  const { element, onChange } = props;
  const values = element as unknown as Record<string, unknown>;
  const field = ([label, key, kind]: FieldSpec) => {
    const testId = `prop-${key}`;
    const set = (value: unknown) => onChange({ [key]: value });
    if (kind === "colour") {
      return (
        <ColorField
          key={key}
          label={label}
          testId={testId}
          value={values[key] as string}
          onChange={set}
        />
      );
    }
    if (kind === "text") {
      return (
        <TextField
          key={key}
          label={label}
          testId={testId}
          value={values[key] as string}
          onChange={set}
        />
      );
    }
    return (
      <NumberField
        key={key}
        label={label}
        testId={testId}
        step={kind === "strokeWidth" ? 0.5 : 1}
        value={values[key] as number}
        onChange={set}
      />
    );
  };

  return (
    <div className="sd-props">
      <div className="sd-section-title">Element Properties</div>
      <div className="sd-props-header">
        <span className="sd-type">{element.type.toUpperCase()}</span>
        <span className="sd-props-actions">
          <button
            className="sd-icon-btn"
            title="Move back"
            data-testid="move-back"
            onClick={props.onMoveBack}
          >
            ↓
          </button>
          <button
            className="sd-icon-btn"
            title="Move forward"
            data-testid="move-forward"
            onClick={props.onMoveForward}
          >
            ↑
          </button>
          <button
            className="sd-icon-btn sd-danger"
            title="Delete"
            data-testid="delete-element"
            onClick={props.onDelete}
          >
            ✕
          </button>
        </span>
      </div>
      <div className="sd-grid">
        {element.type === "text" ? (
          <>
            {field(["X", "x", "number"])}
            {field(["Y", "y", "number"])}
            <div className="sd-wide">
              {field(["Content", "content", "text"])}
              <div className="sd-hint">
                Use <code>{"{{key}}"}</code> for field variables
              </div>
            </div>
            {field(["Size", "fontSize", "number"])}
            <div className="sd-wide">
              <ChoiceField
                label="Font"
                testId="prop-fontFamily"
                value={element.fontFamily ?? "Helvetica"}
                options={withCurrent(FONT_CHOICES, element.fontFamily)}
                onChange={(v) => onChange({ fontFamily: v })}
              />
            </div>
            {field(["Color", "color", "colour"])}
            <ChoiceField
              label="Align"
              testId="prop-align"
              value={element.align ?? "left"}
              options={withCurrent(ALIGN_CHOICES, element.align)}
              onChange={(v) => onChange({ align: v })}
            />
          </>
        ) : (
          (FIELDS[element.type] ?? []).map((entry) =>
            entry[1] === "d" ? (
              <div className="sd-wide" key="d">
                {field(entry)}
              </div>
            ) : (
              field(entry)
            ),
          )
        )}
      </div>
      {element.type === "image" && element.src && (
        <img className="sd-image-preview" src={element.src} alt="" />
      )}
      <hr className="sd-separator" />
      <div className="sd-grid">
        <NumberField
          label="Opacity"
          testId="prop-opacity"
          step={0.1}
          value={element.opacity}
          onChange={(v) => onChange({ opacity: v })}
        />
        <NumberField
          label="Rotation"
          testId="prop-rotation"
          step={1}
          value={element.rotation}
          onChange={(v) => onChange({ rotation: v })}
        />
      </div>
    </div>
  );
}

// A template from elsewhere may use a face or alignment the list does not offer (a synthesized
// "Poppins-Bold" title, say); show it rather than silently displaying another value.
function withCurrent(
  options: { value: string; label: string }[],
  current: string | null | undefined,
) {
  if (!current || options.some((o) => o.value === current)) return options;
  return [...options, { value: current, label: current }];
}
