// A country field whose panel lists countries with a search box: pinned countries first,
// Vietnamese-insensitive search ("viet" finds "Việt Nam"), arrows, Enter and Escape.
import { useEffect, useId, useMemo, useRef, useState } from "preact/hooks";
import type { PickerOption } from "../lib/countries";
import { pickerRows } from "./countrySearch";
import { IconChevronDown, IconClose, IconSearch } from "./icons";

export interface CountryPickerProps {
  value: string;
  onChange: (iso3: string) => void;
  options: readonly PickerOption[];
  pinned?: readonly string[];
  placeholder?: string;
  id?: string;
  ariaLabel?: string;
}

const NO_PINS: readonly string[] = [];

export function CountryPicker({
  value,
  onChange,
  options,
  pinned = NO_PINS,
  placeholder = "Chọn quốc gia",
  id,
  ariaLabel,
}: CountryPickerProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const search = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const listId = useId();
  const chosen = options.find((option) => option.iso3 === value);
  const { rows, pinnedCount } = useMemo(() => pickerRows(options, pinned, query), [options, pinned, query]);

  const close = (refocus: boolean) => {
    setOpen(false);
    setQuery("");
    if (refocus) trigger.current?.focus();
  };
  const choose = (option: PickerOption) => {
    onChange(option.iso3);
    close(true);
  };

  useEffect(() => setActive(0), [query]);
  useEffect(() => {
    if (!open) return;
    search.current?.focus();
    const onPress = (event: PointerEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) close(false);
    };
    document.addEventListener("pointerdown", onPress);
    return () => document.removeEventListener("pointerdown", onPress);
  }, [open]);
  useEffect(() => {
    list.current?.querySelector<HTMLElement>(`[data-row="${active}"]`)?.scrollIntoView({ block: "nearest" });
  }, [active, open]);

  const onSearchKey = (event: KeyboardEvent) => {
    if (event.key === "ArrowDown") setActive((i) => Math.min(i + 1, rows.length - 1));
    else if (event.key === "ArrowUp") setActive((i) => Math.max(i - 1, 0));
    else if (event.key === "Enter") {
      // A fast typist's Enter can arrive before the list has re-rendered for the last keystroke:
      // read the query from the field itself, so the stale list never picks the wrong country.
      const typed = (event.currentTarget as HTMLInputElement).value;
      const row = typed === query ? rows[active] : pickerRows(options, pinned, typed).rows[0];
      if (row) choose(row);
    } else if (event.key === "Escape") close(true);
    else return;
    event.preventDefault();
    event.stopPropagation();
  };

  return (
    <div class={open ? "picker is-open" : "picker"} ref={root}>
      <button
        ref={trigger}
        id={id}
        type="button"
        class="input picker-field"
        aria-label={ariaLabel}
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => (open ? close(false) : setOpen(true))}
      >
        {chosen ? (
          <span class="picker-value">
            <span class="flag" aria-hidden="true">
              {chosen.flag}
            </span>
            <span class="picker-name">{chosen.name_vi}</span>
          </span>
        ) : (
          <span class="picker-placeholder">{placeholder}</span>
        )}
        <IconChevronDown class="picker-chevron" />
      </button>
      {open && (
        <div
          class="picker-panel"
          onKeyDown={(event) => {
            if (event.key !== "Escape") return;
            event.preventDefault();
            close(true);
          }}
        >
          <div class="picker-search">
            <IconSearch class="picker-search-icon" size={16} />
            <input
              ref={search}
              type="text"
              class="picker-search-input"
              placeholder="Tìm quốc gia…"
              aria-label="Tìm quốc gia"
              role="combobox"
              aria-expanded="true"
              aria-controls={listId}
              aria-activedescendant={rows.length ? `${listId}-${active}` : undefined}
              autocomplete="off"
              spellcheck={false}
              value={query}
              onInput={(event) => setQuery(event.currentTarget.value)}
              onKeyDown={onSearchKey}
            />
            {query && (
              <button
                type="button"
                class="picker-clear"
                aria-label="Xóa tìm kiếm"
                onClick={() => {
                  setQuery("");
                  search.current?.focus();
                }}
              >
                <IconClose size={14} />
              </button>
            )}
          </div>
          <ul ref={list} id={listId} class="picker-list" role="listbox" aria-label={ariaLabel ?? placeholder}>
            {rows.length === 0 && <li class="picker-empty">Không tìm thấy quốc gia</li>}
            {rows.map((option, index) => (
              <li
                key={option.iso3}
                id={`${listId}-${index}`}
                data-row={index}
                role="option"
                aria-selected={index === active}
                class={[
                  "picker-row",
                  index === active && "is-active",
                  option.iso3 === value && "is-chosen",
                  index === pinnedCount - 1 && pinnedCount < rows.length && "is-last-pinned",
                ]
                  .filter(Boolean)
                  .join(" ")}
                onMouseMove={() => index !== active && setActive(index)}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => choose(option)}
              >
                <span class="flag" aria-hidden="true">
                  {option.flag}
                </span>
                <span class="picker-name">{option.name_vi}</span>
                {option.hint && <span class="picker-hint">{option.hint}</span>}
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
