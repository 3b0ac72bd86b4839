import { coreHttpGet, type InvokeFn } from "./coreServices";
import { versionDocumentUrl } from "./productAddresses";
import { compareVersions } from "./versions";

export type UpdateStatus =
  | { status: "update"; latest: string }
  | { status: "current"; latest: string }
  | { status: "error" };

/**
 * Reads the product web site's version document through the core's HTTP client and
 * compares its `version` with the running one. Any failure (network, status, JSON) is
 * "error".
 */
export async function checkForUpdate(invoke: InvokeFn, current: string, site?: string): Promise<UpdateStatus> {
  try {
    const response = await coreHttpGet(invoke, versionDocumentUrl(site));
    if (response.status < 200 || response.status > 299) return { status: "error" };
    const doc: unknown = JSON.parse(response.body);
    const latest = (doc as { version?: unknown } | null)?.version;
    if (typeof latest !== "string") return { status: "error" };
    return compareVersions(latest, current) > 0 ? { status: "update", latest } : { status: "current", latest };
  } catch {
    return { status: "error" };
  }
}
