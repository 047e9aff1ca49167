// The opening splash: only for users who have not asked for reduced motion. It starts fading
// after 1.0 s and is gone 1.5 s after the shell is first drawn.
import { useEffect, useState } from "preact/hooks";
import { Logo } from "../ui/Logo";

export const SPLASH_FADE_MS = 1_000;
export const SPLASH_MS = 1_500;

export function prefersReducedMotion(): boolean {
  return window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
}

export function Splash() {
  const [phase, setPhase] = useState<"shown" | "fading" | "gone">("shown");
  useEffect(() => {
    const fade = setTimeout(() => setPhase("fading"), SPLASH_FADE_MS);
    const gone = setTimeout(() => setPhase("gone"), SPLASH_MS);
    return () => {
      clearTimeout(fade);
      clearTimeout(gone);
    };
  }, []);
  if (phase === "gone") return null;
  return (
    <div class={phase === "fading" ? "splash is-fading" : "splash"} aria-hidden="true" data-testid="splash">
      <div class="splash-mark">
        <Logo size={96} />
      </div>
      <p class="splash-title">Korvane</p>
    </div>
  );
}
