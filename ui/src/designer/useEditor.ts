// Holds the editing state for the designer's lifetime and names its operations for the parts.

import { useMemo, useState } from "react";
import type { StampElement, StampTemplate } from "../model/types";
import * as ops from "./editorState";
import type { EditorState, ElementChanges } from "./editorState";

export interface Editor {
  state: EditorState;
  addElement: (element: StampElement) => void;
  // Builds the element from the state current when the change is applied, so that an element
  // made after an await still sees the canvas size of that moment.
  addElementFrom: (make: (state: EditorState) => StampElement) => void;
  updateElement: (index: number, changes: ElementChanges) => void;
  deleteElement: (index: number) => void;
  moveElementUp: (index: number) => void;
  moveElementDown: (index: number) => void;
  undo: () => void;
  redo: () => void;
  setSelectedIndex: (index: number | null) => void;
  setCanvasSize: (width: number, height: number) => void;
  setTemplateName: (name: string) => void;
  setTemplateColor: (color: string) => void;
  setTemplateRotation: (rotation: number) => void;
}

export function useEditor(template: StampTemplate): Editor {
  const [state, setState] = useState(() => ops.createEditorState(template));
  const operations = useMemo(
    () => ({
      addElement: (el: StampElement) => setState((s) => ops.addElement(s, el)),
      addElementFrom: (make: (s: EditorState) => StampElement) =>
        setState((s) => ops.addElement(s, make(s))),
      updateElement: (i: number, c: ElementChanges) => setState((s) => ops.updateElement(s, i, c)),
      deleteElement: (i: number) => setState((s) => ops.deleteElement(s, i)),
      moveElementUp: (i: number) => setState((s) => ops.moveElementUp(s, i)),
      moveElementDown: (i: number) => setState((s) => ops.moveElementDown(s, i)),
      undo: () => setState(ops.undo),
      redo: () => setState(ops.redo),
      setSelectedIndex: (i: number | null) => setState((s) => ops.setSelectedIndex(s, i)),
      setCanvasSize: (w: number, h: number) => setState((s) => ops.setCanvasSize(s, w, h)),
      setTemplateName: (n: string) => setState((s) => ops.setTemplateName(s, n)),
      setTemplateColor: (c: string) => setState((s) => ops.setTemplateColor(s, c)),
      setTemplateRotation: (r: number) => setState((s) => ops.setTemplateRotation(s, r)),
    }),
    [],
  );
  return { state, ...operations };
}
