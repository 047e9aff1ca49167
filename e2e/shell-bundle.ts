// Bundles the shell test harness (shell-harness.tsx) once per worker, the way the product is
// bundled, so tests run the real helper and component code inside the browser.
import * as esbuild from "esbuild";
import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";

let bundle: Promise<string> | undefined;

function harnessScript(): Promise<string> {
  bundle ??= esbuild
    .build({
      entryPoints: [fileURLToPath(new URL("./shell-harness.tsx", import.meta.url))],
      bundle: true,
      write: false,
      format: "iife",
      target: ["es2022"],
      jsx: "automatic",
      jsxImportSource: "preact",
      logLevel: "silent",
    })
    .then((result) => result.outputFiles[0]!.text);
  return bundle;
}

/** Adds the harness to the page; the page must allow inline scripts (about:blank, or bypassCSP). */
export async function loadHarness(page: Page): Promise<void> {
  await page.addScriptTag({ content: await harnessScript() });
  await page.waitForFunction(() => window.korvaneHarness !== undefined);
}
