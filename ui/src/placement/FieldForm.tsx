import { useEffect, useState } from "react";
import { invoke } from "../ipc";
import type { StampTemplate } from "../model/types";
import { Modal } from "../workspace/Modal";
import { applyRemembered, initialFieldValues, todayText } from "./fieldValues";

export interface FieldFormProps {
  template: StampTemplate;
  onSubmit(values: Record<string, string>): void;
  onCancel(): void;
}

export function FieldForm({ template, onSubmit, onCancel }: FieldFormProps) {
  const fields = template.fields ?? [];
  const [values, setValues] = useState(() => initialFieldValues(fields, todayText()));
  useEffect(() => {
    let live = true;
    // Remembered values arrive after the form is shown and may replace typed text.
    invoke<Record<string, string>>("get_field_values").then(
      (remembered) => live && setValues((v) => applyRemembered(fields, v, remembered)),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return (
    <Modal onDismiss={onCancel} testId="field-form">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          invoke("save_field_values", { values }).catch(() => {});
          onSubmit(values);
        }}
      >
        <h2>{template.name}</h2>
        {fields.map((f, i) => (
          <div className="form-row" key={f.key}>
            <label htmlFor={`field-${f.key}`}>{f.label}</label>
            <input
              id={`field-${f.key}`}
              data-testid={`field-${f.key}`}
              type="text"
              autoFocus={i === 0}
              value={values[f.key] ?? ""}
              onChange={(e) => setValues((v) => ({ ...v, [f.key]: e.target.value }))}
            />
          </div>
        ))}
        <div className="dialog-buttons">
          <button type="button" className="btn" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="btn btn-primary" data-testid="place-stamp">
            Place Stamp
          </button>
        </div>
      </form>
    </Modal>
  );
}
