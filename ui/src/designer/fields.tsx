// Small labelled inputs of the designer's side columns. Each field reports every change at
// once; the caller decides whether that is a recorded change.

import { useEffect, useState, type ReactNode } from "react";
import { parseNumberEntry } from "./elementDefaults";

interface FieldShell {
  label: string;
  testId?: string;
  title?: string;
}

function Labelled({
  label,
  title,
  children,
}: {
  label: string;
  title?: string;
  children: ReactNode;
}) {
  return (
    <label className="sd-field" title={title}>
      <span className="sd-field-label">{label}</span>
      {children}
    </label>
  );
}

// Keeps the typed text while it reads as the stored number, so that "1." or "-" can be typed
// and a cleared field stays empty while it stores 0.
export function NumberField(
  props: FieldShell & {
    value: number | null | undefined;
    step?: number;
    parse?: (text: string) => number;
    onChange: (value: number) => void;
  },
) {
  const parse = props.parse ?? parseNumberEntry;
  const shown = props.value === null || props.value === undefined ? "" : String(props.value);
  const [text, setText] = useState(shown);
  useEffect(() => {
    setText((current) => (parse(current) === props.value ? current : shown));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shown]);
  return (
    <Labelled label={props.label} title={props.title}>
      <input
        type="number"
        className="sd-input"
        data-testid={props.testId}
        step={props.step ?? 1}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          props.onChange(parse(e.target.value));
        }}
      />
    </Labelled>
  );
}

// Colour inputs only take "#rrggbb"; short or named colours show as black until changed.
function asPickerValue(colour: string | null | undefined): string {
  if (!colour) return "#000000";
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(colour);
  if (short)
    return `#${short[1]}${short[1]}${short[2]}${short[2]}${short[3]}${short[3]}`.toLowerCase();
  return /^#[0-9a-f]{6}$/i.test(colour) ? colour.toLowerCase() : "#000000";
}

export function ColorField(
  props: FieldShell & { value: string | null | undefined; onChange: (value: string) => void },
) {
  return (
    <Labelled label={props.label} title={props.title}>
      <span className="sd-color">
        <input
          type="color"
          className="sd-color-input"
          data-testid={props.testId}
          value={asPickerValue(props.value)}
          onChange={(e) => props.onChange(e.target.value)}
        />
        <span className="sd-color-code">{props.value || "none"}</span>
      </span>
    </Labelled>
  );
}

export function TextField(
  props: FieldShell & { value: string | null | undefined; onChange: (value: string) => void },
) {
  return (
    <Labelled label={props.label} title={props.title}>
      <input
        type="text"
        className="sd-input"
        data-testid={props.testId}
        value={props.value ?? ""}
        onChange={(e) => props.onChange(e.target.value)}
      />
    </Labelled>
  );
}

export function ChoiceField(
  props: FieldShell & {
    value: string;
    options: { value: string; label: string }[];
    onChange: (value: string) => void;
  },
) {
  return (
    <Labelled label={props.label} title={props.title}>
      <select
        className="sd-input"
        data-testid={props.testId}
        value={props.value}
        onChange={(e) => props.onChange(e.target.value)}
      >
        {props.options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    </Labelled>
  );
}
