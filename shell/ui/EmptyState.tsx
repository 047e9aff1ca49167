import type { ComponentChildren } from "preact";

export interface EmptyStateProps {
  icon?: ComponentChildren;
  title: ComponentChildren;
  text?: ComponentChildren;
  action?: ComponentChildren;
}

export function EmptyState({ icon, title, text, action }: EmptyStateProps) {
  return (
    <div class="empty-state">
      {icon && (
        <div class="empty-state-icon" aria-hidden="true">
          {icon}
        </div>
      )}
      <p class="empty-state-title">{title}</p>
      {text && <p class="empty-state-text">{text}</p>}
      {action && <div class="empty-state-action">{action}</div>}
    </div>
  );
}
