// Host facts for the interface: the paths record and machine facts.
import { call, hostPresent } from "./rpc";

export interface AppPaths {
  data_dir: string;
  vault_dir: string;
  packs_dir: string;
  portable: boolean;
  store?: boolean;
}

export interface SystemInfo {
  os: string;
  arch: string;
  cpu_threads: number;
  memory_gb: number | null;
}

let paths: Promise<AppPaths> | undefined;

/** The paths record; asked once per page and kept (the folders exist from then on). */
export function getAppPaths(): Promise<AppPaths> {
  if (!paths) {
    paths = call<AppPaths>("app_paths");
    paths.catch(() => (paths = undefined));
  }
  return paths;
}

export async function getSystemInfo(): Promise<SystemInfo> {
  const memory = (navigator as Navigator & { deviceMemory?: number }).deviceMemory ?? null;
  const info = await call<Omit<SystemInfo, "memory_gb">>("system_info");
  return { ...info, memory_gb: memory };
}

export { hostPresent };
