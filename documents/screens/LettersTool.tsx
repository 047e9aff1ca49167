// The letter templates tool: pick a template (optionally prefilled from a trip), fill the form, see
// the finished letter as an A4 page and print it, save it for Word or copy it as text. The letters
// themselves (wording, blanks, dates, itinerary rows, text and Word forms) are the core's
// (renderLetter); this screen keeps the typed values only while it is open and stores nothing.
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { todayIso } from "../../shell/lib/dates";
import { worldPickListWithHints, type PickerOption } from "../../shell/lib/countries";
import { saveFileAs } from "../../shell/lib/hostBridge";
import { printArea } from "../../shell/lib/print";
import { call } from "../../shell/rpc";
import {
  Button,
  Card,
  CountryPicker,
  DateField,
  Field,
  Notice,
  Segmented,
  SelectBox,
  Spinner,
  TextInput,
} from "../../shell/ui";
import "./letters.css";

type Lang = "vi" | "en";
type Values = Record<string, string>;

interface LetterOption {
  value: string;
  vi: string;
  en: string;
}
interface LetterField {
  key: string;
  label_vi: string;
  kind?: "date" | "select" | "textarea" | "country";
  placeholder?: string;
  optional?: boolean;
  hint_vi?: string;
  group: string;
  options?: LetterOption[];
}
export interface LetterTemplate {
  id: string;
  slug: string;
  title_vi: string;
  summary_vi: string;
  when_vi: string;
  tips_vi: string[];
  langs: Lang[];
  fields: LetterField[];
}
type Block =
  | { kind: "motto"; lines: string[] }
  | { kind: "lines"; lines: string[]; align?: "right" }
  | { kind: "title"; text: string; sub?: string }
  | { kind: "p"; text: string }
  | { kind: "kv"; rows: [string, string][] }
  | { kind: "table"; head: string[]; rows: string[][] }
  | { kind: "signatures"; items: { heading: string; note?: string; name: string }[] };
interface RenderedLetter {
  blocks: Block[];
  text: string;
  html: string;
}

const PRIVACY =
  "Thông tin bạn nhập chỉ nằm trên thiết bị này, không được gửi hay lưu lại ở đâu. Ô để trống sẽ thành dòng chấm để viết tay.";
const INFO =
  "Mẫu tham khảo, không phải mẫu bắt buộc. Mỗi nơi nhận hồ sơ có thể có mẫu và yêu cầu riêng — hãy đối chiếu danh sách giấy tờ chính thức. Chỉ khai thông tin đúng sự thật.";
const FONT_SHEET_ID = "kr-letter-fonts";

/** The preview's serif face is only needed here; link its small stylesheet once. */
function linkLetterFonts(): void {
  if (typeof document === "undefined" || document.getElementById(FONT_SHEET_ID)) return;
  const link = document.createElement("link");
  link.id = FONT_SHEET_ID;
  link.rel = "stylesheet";
  link.href = "letter-fonts.css";
  document.head.appendChild(link);
}

/** Saves text as UTF-8 with one filter named after the kind of file. */
async function saveText(name: string, text: string, mediaType: string): Promise<boolean> {
  const extension = name.slice(name.lastIndexOf(".") + 1);
  const filter = { name: mediaType.includes("msword") ? "Word" : "Văn bản", extensions: [extension] };
  return saveFileAs(name, new TextEncoder().encode(text), [filter]);
}

function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

function LetterPage({ blocks }: { blocks: Block[] }) {
  return (
    <>
      {blocks.map((block, index) => {
        switch (block.kind) {
          case "motto":
            return (
              <div key={index} class="letter-motto">
                {block.lines.map((line, at) => (
                  <div key={at} class={at === 1 ? "letter-motto-second" : undefined}>
                    {line}
                  </div>
                ))}
              </div>
            );
          case "lines":
            return (
              <div key={index} class={block.align === "right" ? "letter-lines is-right" : "letter-lines"}>
                {block.lines.map((line, at) => (
                  <div key={at}>{line}</div>
                ))}
              </div>
            );
          case "title":
            return (
              <div key={index} class="letter-title">
                <h2>{block.text}</h2>
                {block.sub !== undefined && <p>{block.sub}</p>}
              </div>
            );
          case "p":
            return (
              <p key={index} class="letter-p">
                {block.text}
              </p>
            );
          case "kv":
            return (
              <table key={index} class="letter-kv">
                <tbody>
                  {block.rows.map(([label, value], at) => (
                    <tr key={at}>
                      <td>{label}:</td>
                      <td>
                        <strong>{value}</strong>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            );
          case "table":
            return (
              <table key={index} class="letter-table">
                <thead>
                  <tr>
                    {block.head.map((cell, at) => (
                      <th key={at}>{cell}</th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {block.rows.map((row, at) => (
                    <tr key={at}>
                      {row.map((cell, c) => (
                        <td key={c}>{cell}</td>
                      ))}
                    </tr>
                  ))}
                </tbody>
              </table>
            );
          case "signatures":
            return (
              <div key={index} class="letter-signatures">
                {block.items.map((item, at) => (
                  <div key={at} class="letter-signature">
                    {item.heading.split("\n").map((line, n) => (
                      <div key={n} class={n === 1 ? "letter-signature-role" : undefined}>
                        {line}
                      </div>
                    ))}
                    {item.note !== undefined && <div class="letter-signature-note">{item.note}</div>}
                    <div class="letter-signature-name">{item.name}</div>
                  </div>
                ))}
              </div>
            );
        }
      })}
    </>
  );
}

function FieldControl(props: {
  field: LetterField;
  value: string;
  lang: Lang;
  countries: PickerOption[];
  onChange: (value: string) => void;
}) {
  const { field, value, lang, onChange } = props;
  switch (field.kind) {
    case "country":
      return (
        <Field label={field.label_vi} hint={field.hint_vi} optional={field.optional} group>
          <CountryPicker value={value} onChange={onChange} options={props.countries} ariaLabel={field.label_vi} />
        </Field>
      );
    case "date":
      return (
        <Field label={field.label_vi} hint={field.hint_vi} optional={field.optional} group>
          <DateField value={value} onCommit={onChange} onClear={() => onChange("")} label={field.label_vi} />
        </Field>
      );
    case "select":
      return (
        <Field label={field.label_vi} hint={field.hint_vi} optional={field.optional}>
          <SelectBox
            value={value}
            placeholder="Chọn"
            options={(field.options ?? []).map((option) => ({
              value: option.value,
              label: lang === "vi" ? option.vi : `${option.vi} (${option.en})`,
            }))}
            onChange={(event) => onChange(event.currentTarget.value)}
          />
        </Field>
      );
    case "textarea":
      return (
        <Field label={field.label_vi} hint={field.hint_vi} optional={field.optional}>
          <textarea
            class="input letters-textarea"
            rows={4}
            value={value}
            placeholder={field.placeholder}
            onInput={(event) => onChange(event.currentTarget.value)}
          />
        </Field>
      );
    default:
      return (
        <Field label={field.label_vi} hint={field.hint_vi} optional={field.optional}>
          <TextInput
            value={value}
            placeholder={field.placeholder}
            autocomplete="off"
            onInput={(event) => onChange(event.currentTarget.value)}
          />
        </Field>
      );
  }
}

function LetterEditor({ template, prefill }: { template: LetterTemplate; prefill: Values }) {
  const [values, setValues] = useState<Values>(() => ({ issue_date: todayIso(), ...prefill }));
  const [lang, setLang] = useState<Lang>(template.langs[0] ?? "vi");
  const [letter, setLetter] = useState<RenderedLetter | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const [countries, setCountries] = useState<PickerOption[]>([]);
  const page = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let live = true;
    worldPickListWithHints().then((list) => live && setCountries(list), () => undefined);
    return () => {
      live = false;
    };
  }, []);
  useEffect(() => {
    let live = true;
    call<RenderedLetter>("renderLetter", { template_id: template.id, values, lang }).then(
      (rendered) => {
        if (!live) return;
        setLetter(rendered);
        setError(null);
      },
      (failure) => live && setError(errorText(failure)),
    );
    return () => {
      live = false;
    };
  }, [template.id, values, lang]);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);

  const groups = useMemo(() => {
    const order: string[] = [];
    for (const field of template.fields) if (!order.includes(field.group)) order.push(field.group);
    return order.map((group) => ({ group, fields: template.fields.filter((field) => field.group === group) }));
  }, [template]);
  const set = (key: string, value: string) => setValues((before) => ({ ...before, [key]: value }));
  const stem = `${template.slug}-${lang}`;

  const saveWord = async () => {
    if (!letter) return;
    try {
      await saveText(`${stem}.doc`, letter.html, "application/msword");
    } catch (failure) {
      setError(errorText(failure));
    }
  };
  const copyText = async () => {
    if (!letter) return;
    try {
      await navigator.clipboard.writeText(letter.text);
      setCopied(true);
    } catch {
      try {
        await saveText(`${stem}.txt`, letter.text, "text/plain;charset=utf-8");
      } catch (failure) {
        setError(errorText(failure));
      }
    }
  };

  return (
    <div class="letters-editor">
      <form class="letters-form" aria-label="Thông tin trong văn bản" onSubmit={(event) => event.preventDefault()}>
        {template.langs.length > 1 && (
          <Field label="Ngôn ngữ của văn bản" group>
            <Segmented<Lang>
              value={lang}
              onChange={setLang}
              ariaLabel="Ngôn ngữ của văn bản"
              options={template.langs.map((code) => ({ value: code, label: code === "vi" ? "Tiếng Việt" : "English" }))}
            />
          </Field>
        )}
        {groups.map(({ group, fields }) => (
          <fieldset key={group} class="letters-section">
            <legend>{group}</legend>
            {fields.map((field) => (
              <FieldControl
                key={field.key}
                field={field}
                value={values[field.key] ?? ""}
                lang={lang}
                countries={countries}
                onChange={(value) => set(field.key, value)}
              />
            ))}
          </fieldset>
        ))}
        <p class="letters-privacy">{PRIVACY}</p>
      </form>
      <div class="letters-output">
        <div class="letters-actions">
          <Button disabled={!letter} onClick={() => page.current && printArea(page.current)}>
            {" In / lưu PDF"}
          </Button>
          <Button variant="outline" disabled={!letter} onClick={saveWord}>
            {" Tải file Word"}
          </Button>
          <Button variant="outline" disabled={!letter} onClick={copyText}>
            {copied ? "Đã sao chép" : "Sao chép văn bản"}
          </Button>
        </div>
        <Notice kind="info">{INFO}</Notice>
        {error && <Notice kind="danger">{error}</Notice>}
        {!letter && !error && <Spinner />}
        {letter && (
          <div class="letters-page-frame">
            <div ref={page} class="letter-page" lang={lang} role="region" aria-label="Văn bản xem trước">
              <LetterPage blocks={letter.blocks} />
            </div>
          </div>
        )}
        {template.tips_vi.length > 0 && (
          <Card class="letters-tips">
            <h3>Lưu ý</h3>
            <ul>
              {template.tips_vi.map((tip) => (
                <li key={tip}>{tip}</li>
              ))}
            </ul>
          </Card>
        )}
      </div>
    </div>
  );
}

export function LettersTool() {
  const [templates, setTemplates] = useState<LetterTemplate[] | null>(null);
  const [trips, setTrips] = useState<{ id: string; title: string }[]>([]);
  const [templateId, setTemplateId] = useState("");
  const [tripId, setTripId] = useState("");
  const [prefill, setPrefill] = useState<Values>({});
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    linkLetterFonts();
    let live = true;
    call<LetterTemplate[]>("letterTemplates").then(
      (list) => {
        if (!live) return;
        setTemplates(list);
        setTemplateId(list[0]?.id ?? "");
      },
      (failure) => live && setError(errorText(failure)),
    );
    call<{ id: string; title: string }[]>("listTrips").then(
      (list) => live && setTrips(list),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  useEffect(() => {
    if (!tripId) {
      setPrefill({});
      return;
    }
    let live = true;
    call<Values | null>("letterPrefill", { trip_id: tripId }).then(
      (values) => live && setPrefill(values ?? {}),
      (failure) => live && setError(errorText(failure)),
    );
    return () => {
      live = false;
    };
  }, [tripId]);

  if (error && !templates) return <Notice kind="danger">{error}</Notice>;
  if (!templates) return <Spinner />;
  const template = templates.find((entry) => entry.id === templateId) ?? templates[0];
  if (!template) return null;
  return (
    <div class="letters-tool">
      <div class="letters-choices">
        <Field label="Mẫu">
          <SelectBox
            value={template.id}
            options={templates.map((entry) => ({ value: entry.id, label: entry.title_vi }))}
            onChange={(event) => setTemplateId(event.currentTarget.value)}
          />
        </Field>
        <Field label="Điền sẵn từ chuyến đi">
          <SelectBox
            value={tripId}
            placeholder="Không dùng"
            options={trips.map((trip) => ({ value: trip.id, label: trip.title }))}
            onChange={(event) => setTripId(event.currentTarget.value)}
          />
        </Field>
      </div>
      <p class="letters-summary">
        {template.summary_vi} {"Khi nào cần: " + template.when_vi}
      </p>
      {error && <Notice kind="danger">{error}</Notice>}
      {/* A new template, trip or prefill starts the editor afresh, dropping what was typed. */}
      <LetterEditor key={`${template.id}:${tripId}:${JSON.stringify(prefill)}`} template={template} prefill={prefill} />
    </div>
  );
}
