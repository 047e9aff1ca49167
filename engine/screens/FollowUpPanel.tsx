// FollowUpPanel: the open questions of an assessment and the answers already given. Every
// committed answer goes straight to the caller as an edited profile; the caller assesses again.
// The panel remembers each question it has shown (kr-followup-seen-v1 in the data folder), so an
// answered fact stays visible and editable after its question is gone.
import { useEffect, useId, useMemo, useRef, useState } from "preact/hooks";
import type { PickerOption } from "../../shell/lib/countries";
import { Button, ChipSelect, CountryPicker, IconLightbulb, Segmented } from "../../shell/ui";
import {
  answeredEntries,
  applyAnswer,
  clampAge,
  clearAnswer,
  isAcceptedDate,
  isDateField,
  parseSegmentKey,
  TRIP_STYLE_LABELS,
  type PanelLabels,
  type SeenMap,
  type SeenQuestion,
  type TravellerProfile,
} from "./followUp";
import { loadSeenQuestions, rememberSeen, usePanelVocabulary } from "./followUpStore";
import type { Question } from "./types";
import "./followUp.css";

export interface FollowUpPanelProps {
  questions: readonly Question[];
  profile: TravellerProfile;
  countries: readonly PickerOption[];
  onChange: (profile: TravellerProfile) => void;
}

export function FollowUpPanel({ questions, profile, countries, onChange }: FollowUpPanelProps) {
  const vocabulary = usePanelVocabulary();
  const seen = useSeenQuestions(questions);
  const [editing, setEditing] = useState<string | null>(null);
  const idBase = useId();
  const promptId = (key: string) => `${idBase}-${key.replace(/[^A-Za-z0-9_-]/g, "_")}`;
  const labels: PanelLabels = useMemo(
    () => ({
      ...vocabulary,
      countryName: (iso3: string) => countries.find((c) => c.iso3 === iso3)?.name_vi ?? iso3,
    }),
    [vocabulary, countries],
  );
  const answered = answeredEntries(seen, questions, profile, labels);
  if (questions.length === 0 && answered.length === 0) return null;

  const commit = (entry: SeenQuestion, value: unknown) => {
    setEditing(null);
    onChange(applyAnswer(profile, entry, value));
  };
  const inputFor = (entry: SeenQuestion) => (
    <AnswerInput
      entry={entry}
      labelledBy={promptId(entry.key)}
      profile={profile}
      countries={countries}
      labels={labels}
      onCommit={commit}
    />
  );

  return (
    <section class="followup" aria-label="Câu hỏi bổ sung">
      {questions.length > 0 && (
        <div class="followup-ask">
          <div class="followup-head">
            <IconLightbulb class="followup-icon" size={22} />
            <div>
              <h2 class="followup-title">Thêm vài thông tin để kết quả chính xác hơn</h2>
              <p class="followup-lead">
                Korvane không đoán — các câu trả lời dưới đây quyết định lộ trình áp dụng cho bạn.
              </p>
            </div>
          </div>
          <ol class="followup-questions">
            {questions.map((question) => (
              <li key={question.key} class="followup-question">
                <p class="followup-prompt" id={promptId(question.key)}>
                  {question.prompt_vi}
                </p>
                {inputFor(question)}
              </li>
            ))}
          </ol>
        </div>
      )}
      {answered.length > 0 && (
        <div class="followup-answered">
          <h3 class="followup-subtitle">Thông tin bạn đã cung cấp</h3>
          <ul class="followup-answers">
            {answered.map(({ entry, text }) => (
              <li key={entry.key} class="followup-answer">
                <div class="followup-answer-row">
                  <span class="followup-answer-prompt" id={promptId(entry.key)}>
                    {entry.prompt_vi}
                  </span>
                  <strong class="followup-answer-text">{text}</strong>
                  <span class="followup-answer-actions">
                    <Button
                      variant="ghost"
                      size="sm"
                      aria-expanded={editing === entry.key}
                      onClick={() => setEditing(editing === entry.key ? null : entry.key)}
                    >
                      Sửa
                    </Button>
                    <Button
                      variant="ghost"
                      size="sm"
                      aria-label={`Xóa câu trả lời: ${entry.prompt_vi}`}
                      onClick={() => {
                        setEditing(null);
                        onChange(clearAnswer(profile, entry));
                      }}
                    >
                      Xóa
                    </Button>
                  </span>
                </div>
                {editing === entry.key && <div class="followup-edit">{inputFor(entry)}</div>}
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

/** The remembered map: read once, then every shown question added and written back. */
function useSeenQuestions(questions: readonly Question[]): SeenMap {
  const [seen, setSeen] = useState<SeenMap | undefined>(undefined);
  useEffect(() => {
    let live = true;
    void loadSeenQuestions().then((map) => live && setSeen(map));
    return () => {
      live = false;
    };
  }, []);
  const signature = questions.map((q) => `${q.key}\u0000${q.field}\u0000${q.prompt_vi}`).join("\u0001");
  useEffect(() => {
    // Nothing is written before the stored map has been read, so it is never overwritten.
    if (!seen || questions.length === 0) return;
    const next = rememberSeen(seen, questions);
    if (next !== seen) setSeen(next);
  }, [seen === undefined, signature]);
  return seen ?? {};
}

interface AnswerInputProps {
  entry: SeenQuestion;
  /** Id of the element holding the prompt, which names the input. */
  labelledBy: string;
  profile: TravellerProfile;
  countries: readonly PickerOption[];
  labels: PanelLabels;
  onCommit: (entry: SeenQuestion, value: unknown) => void;
}

function AnswerInput({ entry, labelledBy, profile, countries, labels, onCommit }: AnswerInputProps) {
  const commit = (value: unknown) => onCommit(entry, value);
  switch (entry.field) {
    case "residence_country":
      return (
        <CountryPicker
          value={profile.residence_country ?? ""}
          onChange={commit}
          options={countries}
          pinned={VNM_PINNED}
          ariaLabel="Nơi cư trú"
        />
      );
    case "age":
      return <AgeInput value={profile.age} labelledBy={labelledBy} onCommit={commit} />;
    case "trip_style":
      return (
        <Segmented
          value={profile.trip_style ?? ""}
          onChange={commit}
          ariaLabel={entry.prompt_vi}
          options={Object.entries(TRIP_STYLE_LABELS).map(([value, label]) => ({ value, label }))}
        />
      );
    case "passport_type":
      return (
        <Segmented
          value={profile.passport_type ?? "ordinary"}
          onChange={commit}
          ariaLabel={entry.prompt_vi}
          options={labels.passportTypes.map((t) => ({ value: t.value, label: t.label_vi }))}
        />
      );
    case "held_documents":
      return <HeldDocumentsInput profile={profile} labels={labels} prompt={entry.prompt_vi} onCommit={commit} />;
    case "route_segments":
      return <SegmentInput entry={entry} profile={profile} onCommit={commit} />;
    case "attestation":
      return (
        <Segmented
          value={attestationValue(profile, entry.key)}
          onChange={(value) => commit(value === "yes")}
          ariaLabel={entry.prompt_vi}
          options={YES_NO}
        />
      );
    default:
      if (isDateField(entry.field)) {
        const stored = profile[entry.field];
        return (
          <DateAnswer
            value={typeof stored === "string" ? stored : ""}
            labelledBy={labelledBy}
            onCommit={commit}
          />
        );
      }
      return null;
  }
}

const VNM_PINNED = ["VNM"] as const;
const YES_NO = [
  { value: "yes", label: "Có" },
  { value: "no", label: "Không" },
] as const;

function attestationValue(profile: TravellerProfile, key: string): string {
  const value = profile.attestations?.[key.replace(/^attest:/, "")];
  return value === undefined ? "" : value ? "yes" : "no";
}

function AgeInput(props: { value: number | undefined; labelledBy: string; onCommit: (age: number) => void }) {
  const [text, setText] = useState(props.value === undefined ? "" : String(props.value));
  useEffect(() => setText(props.value === undefined ? "" : String(props.value)), [props.value]);
  const leave = () => {
    const age = clampAge(text);
    if (age === undefined) return;
    setText(String(age));
    if (age !== props.value) props.onCommit(age);
  };
  return (
    <input
      type="number"
      class="input followup-age"
      min={0}
      max={120}
      step={1}
      inputMode="numeric"
      aria-labelledby={props.labelledBy}
      value={text}
      onInput={(event) => setText(event.currentTarget.value)}
      onBlur={leave}
      onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
    />
  );
}

export const DATE_ERROR = "Ngày chưa hợp lệ — kiểm tra lại năm (4 chữ số).";

/**
 * A date limited to 1900-01-01 … 2100-12-31. Only an accepted date that differs from the stored
 * one is committed; anything else typed stays in the field with the message under it.
 */
export function DateAnswer(props: {
  value: string;
  labelledBy?: string;
  id?: string;
  onCommit: (date: string) => void;
  /** Called for an emptied field; without it emptying commits nothing. */
  onClear?: () => void;
}) {
  const [invalid, setInvalid] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  // The field keeps what was typed, even when it is refused, so it can be corrected; a new stored
  // value replaces it.
  useEffect(() => {
    if (input.current && input.current.value !== props.value) input.current.value = props.value;
    setInvalid(false);
  }, [props.value]);
  const check = (field: HTMLInputElement) => {
    const value = field.value;
    if (value === "") {
      // A half-typed date reads as empty; the browser flags it as bad input.
      setInvalid(field.validity.badInput);
      if (!field.validity.badInput && props.value !== "") props.onClear?.();
      return;
    }
    if (!isAcceptedDate(value)) {
      setInvalid(true);
      return;
    }
    setInvalid(false);
    if (value !== props.value) props.onCommit(value);
  };
  return (
    <div class="date-answer">
      <input
        ref={input}
        type="date"
        class={invalid ? "input is-invalid" : "input"}
        id={props.id}
        min="1900-01-01"
        max="2100-12-31"
        aria-labelledby={props.labelledBy}
        aria-invalid={invalid}
        defaultValue={props.value}
        onChange={(event) => check(event.currentTarget)}
        onBlur={(event) => check(event.currentTarget)}
        onKeyDown={(event) => event.key === "Enter" && check(event.currentTarget)}
      />
      {invalid && (
        <p class="field-error" role="alert">
          {DATE_ERROR}
        </p>
      )}
    </div>
  );
}

function HeldDocumentsInput(props: {
  profile: TravellerProfile;
  labels: PanelLabels;
  prompt: string;
  onCommit: (codes: string[]) => void;
}) {
  const stored = (props.profile.held_documents ?? []).map((doc) => doc.code);
  const [chosen, setChosen] = useState<string[]>(stored);
  const storedKey = stored.join(",");
  useEffect(() => setChosen(stored), [storedKey]);
  return (
    <div class="followup-held">
      <ChipSelect
        values={chosen}
        onChange={setChosen}
        ariaLabel={props.prompt}
        options={props.labels.heldDocuments.map((doc) => ({ value: doc.value, label: doc.label_vi }))}
      />
      <div class="followup-held-actions">
        <Button size="sm" onClick={() => props.onCommit(chosen)}>
          Cập nhật
        </Button>
        <Button
          size="sm"
          variant="outline"
          onClick={() => {
            setChosen([]);
            props.onCommit([]);
          }}
        >
          Tôi không có giấy tờ nào ở trên
        </Button>
      </div>
    </div>
  );
}

const SEGMENT_CHOICES = {
  self_transfer: [
    { value: "no", label: "Cùng một vé" },
    { value: "yes", label: "Vé riêng / tự nối" },
  ],
  baggage_recheck: [
    { value: "no", label: "Chuyển thẳng" },
    { value: "yes", label: "Phải lấy lại" },
  ],
} as const;

function SegmentInput(props: { entry: SeenQuestion; profile: TravellerProfile; onCommit: (value: boolean) => void }) {
  const key = parseSegmentKey(props.entry.key);
  // A key of another form names no segment member: there is nothing to write it into.
  if (!key) return null;
  const segment = (props.profile.route_segments ?? []).find(
    (s) => s.via === key.via && typeof s[key.member] === "boolean",
  );
  const value = segment ? (segment[key.member] ? "yes" : "no") : "";
  return (
    <Segmented
      value={value}
      onChange={(choice) => props.onCommit(choice === "yes")}
      ariaLabel={props.entry.prompt_vi}
      options={SEGMENT_CHOICES[key.member]}
    />
  );
}
