// The designer's editing state: the draft template, its element list, the selection and the
// undo/redo histories. Every operation is a pure function from one state to the next, so the
// component only holds the current value and the rules below are tested without a browser.

import type { StampElement, StampTemplate } from "../model/types";

export const HISTORY_LIMIT = 50;
export const DEFAULT_CANVAS_WIDTH = 200;
export const DEFAULT_CANVAS_HEIGHT = 80;

export interface EditorState {
  // Carries the edited name, colour and rotation; id, fields and anything else pass through.
  template: StampTemplate;
  elements: StampElement[];
  selectedIndex: number | null;
  canvasWidth: number;
  canvasHeight: number;
  // Earlier element lists, newest last. Entries are deep copies owned by the history.
  undoStack: StampElement[][];
  redoStack: StampElement[][];
}

// An element's properties as a property panel or a gesture changes them. Loose on purpose:
// the panel stores whatever the user typed under the element's own keys.
export type ElementChanges = Record<string, unknown>;

function copyElements(elements: StampElement[]): StampElement[] {
  return structuredClone(elements);
}

// `template` should already have passed through normalizeTemplate so that it has elements.
export function createEditorState(template: StampTemplate): EditorState {
  return {
    template,
    elements: copyElements(template.elements ?? []),
    selectedIndex: null,
    canvasWidth: template.width || DEFAULT_CANVAS_WIDTH,
    canvasHeight: template.height || DEFAULT_CANVAS_HEIGHT,
    undoStack: [],
    redoStack: [],
  };
}

// Pushes a copy of the current list on the undo history (dropping the oldest past the limit),
// empties the redo history, then installs the new list.
function record(
  state: EditorState,
  elements: StampElement[],
  selectedIndex: number | null,
): EditorState {
  const undoStack = [...state.undoStack, copyElements(state.elements)];
  if (undoStack.length > HISTORY_LIMIT) undoStack.splice(0, undoStack.length - HISTORY_LIMIT);
  return { ...state, elements, selectedIndex, undoStack, redoStack: [] };
}

function validIndex(state: EditorState, index: number): boolean {
  return Number.isInteger(index) && index >= 0 && index < state.elements.length;
}

export function addElement(state: EditorState, element: StampElement): EditorState {
  const elements = [...state.elements, structuredClone(element)];
  return record(state, elements, state.elements.length);
}

export function updateElement(
  state: EditorState,
  index: number,
  changes: ElementChanges,
): EditorState {
  if (!validIndex(state, index)) return state;
  const elements = state.elements.map((el, i) =>
    i === index ? ({ ...el, ...structuredClone(changes) } as StampElement) : el,
  );
  return record(state, elements, state.selectedIndex);
}

export function deleteElement(state: EditorState, index: number): EditorState {
  if (!validIndex(state, index)) return state;
  const elements = state.elements.filter((_, i) => i !== index);
  return record(state, elements, null);
}

function swap(state: EditorState, a: number, b: number): EditorState {
  const elements = [...state.elements];
  [elements[a], elements[b]] = [elements[b], elements[a]];
  return record(state, elements, b);
}

// Forward means drawn later, i.e. higher in the list.
export function moveElementUp(state: EditorState, index: number): EditorState {
  if (!validIndex(state, index) || index >= state.elements.length - 1) return state;
  return swap(state, index, index + 1);
}

export function moveElementDown(state: EditorState, index: number): EditorState {
  if (!validIndex(state, index) || index <= 0) return state;
  return swap(state, index, index - 1);
}

export function undo(state: EditorState): EditorState {
  if (state.undoStack.length === 0) return state;
  const undoStack = state.undoStack.slice(0, -1);
  const previous = state.undoStack[state.undoStack.length - 1];
  return {
    ...state,
    elements: previous,
    selectedIndex: null,
    undoStack,
    redoStack: [...state.redoStack, copyElements(state.elements)],
  };
}

export function redo(state: EditorState): EditorState {
  if (state.redoStack.length === 0) return state;
  const redoStack = state.redoStack.slice(0, -1);
  const next = state.redoStack[state.redoStack.length - 1];
  const undoStack = [...state.undoStack, copyElements(state.elements)];
  if (undoStack.length > HISTORY_LIMIT) undoStack.splice(0, undoStack.length - HISTORY_LIMIT);
  return { ...state, elements: next, selectedIndex: null, undoStack, redoStack };
}

export function setSelectedIndex(state: EditorState, index: number | null): EditorState {
  if (index !== null && !validIndex(state, index)) return state;
  return { ...state, selectedIndex: index };
}

export function setCanvasSize(state: EditorState, width: number, height: number): EditorState {
  return { ...state, canvasWidth: width, canvasHeight: height };
}

export function setTemplateName(state: EditorState, name: string): EditorState {
  return { ...state, template: { ...state.template, name } };
}

export function setTemplateColor(state: EditorState, color: string): EditorState {
  return { ...state, template: { ...state.template, color } };
}

export function setTemplateRotation(state: EditorState, rotation: number): EditorState {
  return { ...state, template: { ...state.template, rotation } };
}

export function getTemplate(state: EditorState): StampTemplate {
  return {
    ...state.template,
    width: state.canvasWidth,
    height: state.canvasHeight,
    elements: copyElements(state.elements),
  };
}

export const canUndo = (state: EditorState): boolean => state.undoStack.length > 0;
export const canRedo = (state: EditorState): boolean => state.redoStack.length > 0;
