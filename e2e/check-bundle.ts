// Bundles the check components' harness (check-harness.tsx) once per worker, the way the product
// is bundled, with its style sheet, so tests run the real components inside the browser.
import * as esbuild from "esbuild";
import type { Page } from "@playwright/test";
import { tmpdir } from "node:os";
import { fileURLToPath } from "node:url";

let bundle: Promise<{ js: string; css: string }> | undefined;

function harnessFiles(): Promise<{ js: string; css: string }> {
  bundle ??= esbuild
    .build({
      entryPoints: [fileURLToPath(new URL("./check-harness.tsx", import.meta.url))],
      bundle: true,
      write: false,
      outdir: tmpdir(), // names the outputs; nothing is written
      format: "iife",
      target: ["es2022"],
      jsx: "automatic",
      jsxImportSource: "preact",
      logLevel: "silent",
    })
    .then((result) => ({
      js: result.outputFiles.find((file) => file.path.endsWith(".js"))!.text,
      css: result.outputFiles.find((file) => file.path.endsWith(".css"))?.text ?? "",
    }));
  return bundle;
}

/** Adds the harness and its styles to a preview page opened with bypassCSP. */
export async function loadCheckHarness(page: Page): Promise<void> {
  const { js, css } = await harnessFiles();
  await page.addStyleTag({ content: css });
  await page.addScriptTag({ content: js });
  await page.waitForFunction(() => window.korvaneCheckHarness !== undefined);
}
