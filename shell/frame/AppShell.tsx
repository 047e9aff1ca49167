// The window's frame: splash, sidebar and the content area of the current route.
import { useEffect, useRef } from "preact/hooks";
import { screenFor } from "./routes";
import { usePath } from "./router";
import { Sidebar } from "./Sidebar";
import { Splash } from "./Splash";

export function AppShell({ reducedMotion }: { reducedMotion: boolean }) {
  const path = usePath();
  const main = useRef<HTMLElement>(null);
  // A new screen starts at its top, as a new page would.
  useEffect(() => main.current?.scrollTo?.(0, 0), [path]);
  return (
    <div class="shell">
      {!reducedMotion && <Splash />}
      <Sidebar path={path} animateLogo={!reducedMotion} />
      <main class="shell-main" ref={main} key={path}>
        {screenFor(path)}
      </main>
    </div>
  );
}
