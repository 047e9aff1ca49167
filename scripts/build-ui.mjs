// Type-checks the interface (tsc --noEmit) and bundles it with esbuild into OUT_DIR:
// index.html, app.js, app.css, the files of shell/static/ and the PDF reader (pdfjs/). Called by the CMake build; exits non-zero on any error.
import { execFileSync } from "node:child_process";
import { copyFileSync, cpSync, existsSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import * as esbuild from "esbuild";

const out = resolve(process.argv[2] ?? "build/ui");
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

try {
  execFileSync(join("node_modules", ".bin", "tsc"), ["--noEmit", "-p", "tsconfig.json"], { stdio: "inherit" });
} catch {
  process.exit(1);
}

await esbuild.build({
  entryPoints: { app: "shell/main.tsx" },
  outdir: out,
  bundle: true,
  minify: true,
  format: "iife",
  target: ["es2022"],
  jsx: "automatic",
  jsxImportSource: "preact",
  legalComments: "none",
  logLevel: "warning",
});
copyFileSync("shell/index.html", join(out, "index.html"));
// Fonts, images and other files served as they are.
if (existsSync("shell/static")) cpSync("shell/static", out, { recursive: true });
// The PDF reader is loaded on first use from the app's own origin (module, worker, character
// maps, standard fonts, image decoders): nothing is fetched from elsewhere, and the main bundle
// stays small for the many sessions that never open a PDF.
const pdfjs = join("node_modules", "pdfjs-dist");
mkdirSync(join(out, "pdfjs"), { recursive: true });
// The legacy build: the modern one needs newer JavaScript than older WebKitGTK releases offer.
for (const file of ["pdf.min.mjs", "pdf.worker.min.mjs"])
  copyFileSync(join(pdfjs, "legacy", "build", file), join(out, "pdfjs", file));
for (const folder of ["cmaps", "standard_fonts", "wasm", "iccs"])
  cpSync(join(pdfjs, folder), join(out, "pdfjs", folder), { recursive: true });
copyFileSync(join(pdfjs, "LICENSE"), join(out, "pdfjs", "LICENSE"));
writeFileSync(join(out, ".built"), new Date().toISOString());
