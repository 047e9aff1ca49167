// Document kinds as the core defines them (documentKinds): label, sensitivity, and their order,
// which is also the order of the kind choice.
//
// The list is asked once per page and kept, so kindLabel() and isSensitiveKind() answer
// synchronously once it has arrived (screens that show kinds wait for documentKinds() first).
// Before that, and for a kind the core does not know, a kind shows as it is stored and counts as
// not sensitive.
import { call } from "../../shell/rpc";

export interface DocumentKind {
  kind: string;
  label: string;
  sensitive: boolean;
}

let loading: Promise<readonly DocumentKind[]> | undefined;
const byKind = new Map<string, DocumentKind>();

export function documentKinds(): Promise<readonly DocumentKind[]> {
  if (!loading) {
    loading = call<DocumentKind[]>("documentKinds").then((list) => {
      for (const entry of list) byKind.set(entry.kind, entry);
      return list;
    });
    loading.catch(() => (loading = undefined)); // asked again next time
  }
  return loading;
}

export function kindLabel(kind: string): string {
  return byKind.get(kind)?.label ?? kind;
}

export function isSensitiveKind(kind: string): boolean {
  return byKind.get(kind)?.sensitive ?? false;
}
