// Types of window-driver.mjs for the TypeScript tests.
export interface VisibleWindow {
  id: string;
  role: string;
  transientFor: string;
  pid: number;
  name: string;
}
export interface WindowSession {
  startedAt: number;
  windowId: string;
  pid: number | undefined;
  url(): Promise<string>;
  execute(script: string, args?: unknown[]): Promise<any>;
  executeAsync(script: string, args?: unknown[]): Promise<any>;
  screenshot(): Promise<Buffer>;
  stop(): Promise<void>;
}
export function waitFor<T>(what: string, probe: () => T | undefined | Promise<T | undefined>, limitMs?: number): Promise<T>;
export function xdotool(...args: string[]): string;
export function visibleWindows(namePattern?: string): VisibleWindow[];
export function windowGeometry(id: string): { width: number; height: number };
export function processStartedAt(pid: number): number;
export function startWindow(options: { buildDir: string; dataDir: string; extraArgs?: string[] }): Promise<WindowSession>;
