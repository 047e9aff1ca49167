// Form controls: a labelled field and the controls placed in it.
import type { ComponentChildren, InputHTMLAttributes, SelectHTMLAttributes } from "preact";
import { useRef } from "preact/hooks";

export interface FieldProps {
  label: ComponentChildren;
  hint?: ComponentChildren;
  optional?: boolean;
  /** The control's id; without it the field's label wraps the control. */
  htmlFor?: string;
  /**
   * The field holds a group of buttons (Segmented, ChipSelect) that names itself: the caption is
   * not a <label>, which would attach to the first button, rename it and press it when clicked.
   */
  group?: boolean;
  class?: string;
  children?: ComponentChildren;
}

export function Field({ label, hint, optional, htmlFor, group, class: className, children }: FieldProps) {
  const caption = (
    <span class="field-label">
      {label}
      {optional && <span class="field-optional"> (không bắt buộc)</span>}
    </span>
  );
  const hintLine = hint && <span class="field-hint">{hint}</span>;
  const classes = className ? `field ${className}` : "field";
  if (group) {
    return (
      <div class={classes}>
        {caption}
        {children}
        {hintLine}
      </div>
    );
  }
  if (htmlFor) {
    return (
      <div class={classes}>
        <label htmlFor={htmlFor}>{caption}</label>
        {children}
        {hintLine}
      </div>
    );
  }
  return (
    <label class={classes}>
      {caption}
      {children}
      {hintLine}
    </label>
  );
}

export function TextInput({ class: className, ...rest }: InputHTMLAttributes<HTMLInputElement>) {
  return <input type="text" {...rest} class={className ? `input ${className}` : "input"} />;
}

export interface SelectOption {
  value: string;
  label: string;
}

export type SelectBoxProps = Omit<SelectHTMLAttributes<HTMLSelectElement>, "placeholder"> & {
  options: readonly SelectOption[];
  placeholder?: string;
};

export function SelectBox({ options, placeholder, class: className, ...rest }: SelectBoxProps) {
  return (
    <select {...rest} class={className ? `input select ${className}` : "input select"}>
      {placeholder !== undefined && <option value="">{placeholder}</option>}
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

export interface SegmentedProps<V extends string> {
  value: V;
  onChange: (value: V) => void;
  options: readonly { value: V; label: ComponentChildren }[];
  ariaLabel: string;
}

/** A radio group of buttons; arrow keys move the choice as in any radio group. */
export function Segmented<V extends string>({ value, onChange, options, ariaLabel }: SegmentedProps<V>) {
  const group = useRef<HTMLDivElement>(null);
  const move = (step: number) => {
    const index = options.findIndex((option) => option.value === value);
    const next = options[(index + step + options.length) % options.length];
    if (!next) return;
    onChange(next.value);
    const buttons = group.current?.querySelectorAll<HTMLButtonElement>("[role=radio]");
    buttons?.[options.indexOf(next)]?.focus();
  };
  return (
    <div
      ref={group}
      class="segmented"
      role="radiogroup"
      aria-label={ariaLabel}
      onKeyDown={(event) => {
        if (event.key === "ArrowRight" || event.key === "ArrowDown") move(1);
        else if (event.key === "ArrowLeft" || event.key === "ArrowUp") move(-1);
        else return;
        event.preventDefault();
      }}
    >
      {options.map((option, index) => {
        const chosen = option.value === value;
        // With nothing chosen yet the first option takes the group's tab stop.
        const tabStop = chosen || (index === 0 && !options.some((o) => o.value === value));
        return (
          <button
            key={option.value}
            type="button"
            role="radio"
            aria-checked={chosen}
            tabIndex={tabStop ? 0 : -1}
            class={chosen ? "segmented-option is-chosen" : "segmented-option"}
            onClick={() => onChange(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

export interface ChipSelectProps<V extends string> {
  values: readonly V[];
  onChange: (values: V[]) => void;
  options: readonly { value: V; label: ComponentChildren }[];
  ariaLabel?: string;
}

/** Multiple choice: pressing a chip adds its value at the end of the list, or removes it. */
export function ChipSelect<V extends string>({ values, onChange, options, ariaLabel }: ChipSelectProps<V>) {
  return (
    <div class="chips" role="group" aria-label={ariaLabel}>
      {options.map((option) => {
        const on = values.includes(option.value);
        return (
          <button
            key={option.value}
            type="button"
            aria-pressed={on}
            class={on ? "chip is-on" : "chip"}
            onClick={() =>
              onChange(on ? values.filter((v) => v !== option.value) : [...values, option.value])
            }
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

export interface CheckRowProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label: ComponentChildren;
  description?: ComponentChildren;
  disabled?: boolean;
}

export function CheckRow({ checked, onChange, label, description, disabled }: CheckRowProps) {
  return (
    <label class={disabled ? "check-row is-disabled" : "check-row"}>
      <input
        type="checkbox"
        class="check-box"
        checked={checked}
        disabled={disabled}
        onChange={(event) => onChange(event.currentTarget.checked)}
      />
      <span class="check-text">
        <span class="check-label">{label}</span>
        {description && <span class="check-description">{description}</span>}
      </span>
    </label>
  );
}
