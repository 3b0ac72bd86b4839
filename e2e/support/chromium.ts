// Debian's Chromium through playwright-core (nothing is downloaded), for the TypeScript tests.
import type { Browser } from "playwright-core";
import { launchBrowser } from "./browser.mjs";

export function launchChromium(): Promise<Browser> {
  return launchBrowser();
}
