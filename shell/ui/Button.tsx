import type { ButtonHTMLAttributes } from "preact";
import { SmartLink, type SmartLinkProps } from "./SmartLink";

export type ButtonVariant = "primary" | "secondary" | "outline" | "ghost" | "accent" | "danger";
export type ButtonSize = "sm" | "md" | "lg";

export function buttonClass(variant: ButtonVariant, size: ButtonSize, extra?: string): string {
  return ["btn", `btn-${variant}`, `btn-${size}`, extra].filter(Boolean).join(" ");
}

export type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type" | "size"> & {
  variant?: ButtonVariant;
  size?: ButtonSize;
};

/** A plain button: it never submits a form. */
export function Button({ variant = "primary", size = "md", class: className, ...rest }: ButtonProps) {
  return <button {...rest} type="button" class={buttonClass(variant, size, className as string | undefined)} />;
}

export type LinkButtonProps = SmartLinkProps & { variant?: ButtonVariant; size?: ButtonSize };

export function LinkButton({ variant = "primary", size = "md", class: className, ...rest }: LinkButtonProps) {
  return <SmartLink {...rest} class={buttonClass(variant, size, className as string | undefined)} />;
}
