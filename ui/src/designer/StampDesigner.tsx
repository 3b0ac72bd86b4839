// The full-window stamp designer: template settings and layers on the left, the canvas in the
// middle, the selected element's properties on the right. Saving hands the edited template to
// the caller, which stores it and closes the designer; cancelling drops every change.

import { useEffect, useState } from "react";
import type { StampElement, StampTemplate } from "../model/types";
import { normalizeTemplate } from "../stamps/normalize";
import { DesignerCanvas } from "./DesignerCanvas";
import { DesignerToolbar, type AddKind } from "./DesignerToolbar";
import { canRedo, canUndo, getTemplate } from "./editorState";
import { ElementProperties } from "./ElementProperties";
import { newEllipse, newImage, newLine, newRect, newText } from "./elementDefaults";
import { importPicture } from "./importImage";
import { LayerList } from "./LayerList";
import { TemplateSettings } from "./TemplateSettings";
import { useEditor } from "./useEditor";
import "./designer.css";

export interface StampDesignerProps {
  template: StampTemplate;
  // Stores the template; the caller closes the designer when that succeeds and reports the
  // error otherwise, leaving the designer open with its state.
  onSave: (template: StampTemplate) => void;
  onCancel: () => void;
}

declare global {
  interface Window {
    __STAMP_EDITOR_ADD_ELEMENT__?: (element: StampElement) => void;
  }
}

const MAKERS = { rect: newRect, text: newText, line: newLine, ellipse: newEllipse };

export function StampDesigner(props: StampDesignerProps) {
  const editor = useEditor(normalizeTemplate(props.template));
  const { state } = editor;
  const [zoom, setZoom] = useState(3);
  const [previewTicked, setPreviewTicked] = useState(false);

  const rotation = state.template.rotation ?? 0;
  const previewing = previewTicked && rotation !== 0;
  const selected = state.selectedIndex !== null ? state.elements[state.selectedIndex] : undefined;

  // The automation hook lives exactly as long as the designer.
  const { addElement } = editor;
  useEffect(() => {
    window.__STAMP_EDITOR_ADD_ELEMENT__ = (element) => addElement(element);
    return () => {
      delete window.__STAMP_EDITOR_ADD_ELEMENT__;
    };
  }, [addElement]);

  const add = async (kind: AddKind) => {
    if (kind !== "image") {
      editor.addElementFrom((s) => MAKERS[kind](s));
      return;
    }
    try {
      const picture = await importPicture();
      if (picture) editor.addElementFrom((s) => newImage(s, picture));
    } catch (error) {
      window.alert(String(error));
    }
  };

  return (
    <div className="sd-backdrop">
      <div className="sd-panel" role="dialog" aria-label="Stamp designer">
        <header className="sd-header">
          <h2 className="sd-title">
            Edit Stamp: <span className="sd-title-name">{state.template.name}</span>
          </h2>
          <div className="sd-header-actions">
            <button className="sd-btn" data-testid="editor-cancel" onClick={props.onCancel}>
              Cancel
            </button>
            <button
              className="sd-btn sd-btn-primary"
              data-testid="editor-save"
              onClick={() => props.onSave(getTemplate(state))}
            >
              Save
            </button>
          </div>
        </header>
        <DesignerToolbar
          canUndo={canUndo(state)}
          canRedo={canRedo(state)}
          onUndo={editor.undo}
          onRedo={editor.redo}
          onAdd={(kind) => void add(kind)}
        />
        <div className="sd-body">
          <aside className="sd-side sd-left">
            <TemplateSettings
              name={state.template.name}
              color={state.template.color}
              rotation={rotation}
              canvasWidth={state.canvasWidth}
              canvasHeight={state.canvasHeight}
              onName={editor.setTemplateName}
              onColor={editor.setTemplateColor}
              onRotation={editor.setTemplateRotation}
              onSize={editor.setCanvasSize}
            />
            <LayerList
              elements={state.elements}
              selectedIndex={state.selectedIndex}
              onSelect={editor.setSelectedIndex}
            />
          </aside>
          <main className="sd-centre">
            <div className="sd-canvas-controls">
              <label className="sd-zoom">
                <span>Zoom: {Math.round(zoom * 100)}%</span>
                <input
                  type="range"
                  data-testid="designer-zoom"
                  min={1}
                  max={6}
                  step={0.5}
                  value={zoom}
                  onChange={(e) => setZoom(Number(e.target.value))}
                />
              </label>
              {rotation !== 0 && (
                <label className="sd-check">
                  <input
                    type="checkbox"
                    data-testid="preview-rotation"
                    checked={previewTicked}
                    onChange={(e) => setPreviewTicked(e.target.checked)}
                  />
                  Preview Rotation ({rotation}°)
                </label>
              )}
            </div>
            <DesignerCanvas
              elements={state.elements}
              canvasWidth={state.canvasWidth}
              canvasHeight={state.canvasHeight}
              selectedIndex={previewing ? null : state.selectedIndex}
              onSelect={editor.setSelectedIndex}
              onUpdateElement={editor.updateElement}
              zoom={zoom}
              templateRotation={previewing ? rotation : 0}
            />
          </main>
          <aside className="sd-side sd-right">
            {selected ? (
              <ElementProperties
                key={state.selectedIndex}
                element={selected}
                onChange={(changes) => editor.updateElement(state.selectedIndex!, changes)}
                onMoveBack={() => editor.moveElementDown(state.selectedIndex!)}
                onMoveForward={() => editor.moveElementUp(state.selectedIndex!)}
                onDelete={() => editor.deleteElement(state.selectedIndex!)}
              />
            ) : (
              <div className="sd-empty">Select an element to edit its properties</div>
            )}
          </aside>
        </div>
      </div>
    </div>
  );
}
