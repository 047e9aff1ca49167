import type { ComponentChildren, JSX } from "preact";

export interface CardProps {
  as?: keyof JSX.IntrinsicElements;
  id?: string;
  class?: string;
  children?: ComponentChildren;
  "aria-labelledby"?: string;
}

/** White rounded panel with the card radius, card shadow and a hairline outline. */
export function Card({ as = "div", class: className, children, ...rest }: CardProps) {
  const Tag = as as unknown as (props: Record<string, unknown>) => JSX.Element;
  return (
    <Tag {...rest} class={className ? `card ${className}` : "card"}>
      {children}
    </Tag>
  );
}
