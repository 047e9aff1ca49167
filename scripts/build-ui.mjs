// Type-checks the interface (tsc --noEmit) and bundles it with esbuild into OUT_DIR:
// index.html, app.js, app.css and the files of shell/static/. Called by the CMake build; exits non-zero on any error.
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
writeFileSync(join(out, ".built"), new Date().toISOString());
