import type { ComponentChildren } from "preact";

export interface PageFrameProps {
  title: ComponentChildren;
  description?: ComponentChildren;
  actions?: ComponentChildren;
  eyebrow?: ComponentChildren;
  children?: ComponentChildren;
}

/** The centred column every screen is drawn in: eyebrow, title and description on the left,
 *  actions on the right, then the content. */
export function PageFrame({ title, description, actions, eyebrow, children }: PageFrameProps) {
  return (
    <div class="page">
      <header class="page-header">
        <div class="page-heading">
          {eyebrow && <p class="page-eyebrow">{eyebrow}</p>}
          <h1 class="page-title">{title}</h1>
          {description && <p class="page-description">{description}</p>}
        </div>
        {actions && <div class="page-actions">{actions}</div>}
      </header>
      <div class="page-content">{children}</div>
    </div>
  );
}
