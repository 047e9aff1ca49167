// The product mark: a white globe with an amber plane on a brand square. When animations are
// allowed the ring draws itself and the meridians turn; the style sheet stops both for users who
// asked the system for reduced motion.

export interface LogoProps {
  size?: number;
  animated?: boolean;
  title?: string;
}

export function Logo({ size = 32, animated = true, title }: LogoProps) {
  return (
    <svg
      class={animated ? "logo is-animated" : "logo"}
      width={size}
      height={size}
      viewBox="0 0 32 32"
      role={title ? "img" : undefined}
      aria-label={title}
      aria-hidden={title ? undefined : "true"}
      focusable="false"
    >
      <rect width="32" height="32" rx="9" fill="var(--brand-600)" />
      <g fill="none" stroke="#fff" stroke-linecap="round">
        <circle class="logo-ring" cx="16" cy="16.5" r="9" stroke-width="1.7" pathLength={100} />
        <path d="M7 16.5h18" stroke-width="1.3" />
        <path d="M8.3 12h15.4M8.3 21h15.4" stroke-width="1.1" stroke-opacity="0.45" />
        <ellipse class="logo-meridian" cx="16" cy="16.5" rx="4" ry="9" stroke-width="1.3" />
        <ellipse class="logo-meridian logo-meridian-late" cx="16" cy="16.5" rx="4" ry="9" stroke-width="1.1" stroke-opacity="0.45" />
      </g>
      <path
        class="logo-plane"
        d="M19.6 7.4 28.4 3.6 25.6 12.6 23.3 10.3 21.9 12.2 21.6 9.7z"
        fill="#fbbf24"
        stroke="var(--brand-600)"
        stroke-width="0.8"
        stroke-linejoin="round"
      />
    </svg>
  );
}
