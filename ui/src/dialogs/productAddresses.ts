// The product web site (update check, About links) and the feedback service. Build
// settings: the UI build takes them from VITE_TAVREL_PRODUCT_SITE and
// VITE_TAVREL_FEEDBACK_SERVICE (the same values as the core's TAVREL_PRODUCT_SITE and
// TAVREL_FEEDBACK_SERVICE); tests and development builds point them at local servers.

const env = (import.meta as { env?: Record<string, string | undefined> }).env ?? {};

function origin(value: string | undefined, fallback: string): string {
  return (value && value.trim() !== "" ? value.trim() : fallback).replace(/\/+$/, "");
}

export const PRODUCT_SITE = origin(env.VITE_TAVREL_PRODUCT_SITE, "https://tavrel.app");
export const FEEDBACK_SERVICE = origin(env.VITE_TAVREL_FEEDBACK_SERVICE, "https://feedback.tavrel.app");

export const versionDocumentUrl = (site = PRODUCT_SITE) => `${site}/version.json`;
export const downloadUrl = (site = PRODUCT_SITE) => `${site}/#download`;
export const feedbackUrl = (service = FEEDBACK_SERVICE) => `${service}/feedback`;

/** The host name the About box's footer link shows. */
export function siteHost(site = PRODUCT_SITE): string {
  try {
    return new URL(site).host;
  } catch {
    return site;
  }
}
