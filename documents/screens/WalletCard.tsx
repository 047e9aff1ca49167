// The emergency wallet card: a printable A4 sheet for one destination, cut out, folded and kept in
// a wallet. The card model (numbers, missions, phrases, languages, option labels) is the core's
// (walletCard); the dialog holds only what the traveller types, for as long as it is open. Those
// values are sent to the core for each preview and kept nowhere: closing the dialog discards them.
import type { JSX } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { PRINT_COLUMNS, printArea } from "../../shell/lib/print";
import { call } from "../../shell/rpc";
import { Button, CheckRow, Field, Modal, Notice, SelectBox, Spinner, TextInput } from "../../shell/ui";
import "./walletCard.css";

export interface WalletCardValues {
  full_name?: string;
  stay_name?: string;
  stay_address?: string;
  contact_name?: string;
  contact_phone?: string;
  insurer?: string;
  insurance_hotline?: string;
  policy_ref?: string;
}

interface FormValues extends Required<WalletCardValues> {
  blood_type: string;
  allergens: string[];
  allergy_other: string;
  conditions: string[];
  condition_other: string;
}

type TextKey = { [K in keyof FormValues]: FormValues[K] extends string ? K : never }[keyof FormValues];

interface Segment {
  text: string;
  bold: boolean;
}
type Line = Segment[];
interface LocalText {
  text: string;
  lang: string;
  rtl: boolean;
}
interface Language {
  code: string;
  name_vi: string;
  rtl: boolean;
}
interface Box {
  local: LocalText | null;
  english: string;
}
interface CardModel {
  iso3: string;
  languages: Language[];
  language: Language | null;
  front: {
    heading: string;
    numbers: { label: string; number: string }[];
    tourist_police: Line | null;
    missions_heading: string;
    missions: Line[][];
    no_mission: string | null;
    hotline: Line;
    personal: Line[];
  };
  phrases: {
    heading: string;
    rows: { key: string; local: LocalText | null; english: { text: string; bold: boolean }; vietnamese: string }[];
    allergies: Box | null;
    conditions: Box | null;
  };
  options: {
    allergens: { key: string; label_vi: string }[];
    conditions: { key: string; label_vi: string }[];
    blood_types: string[];
  };
}

const PRINT_HINT = "In trên khổ A4, cắt theo đường nét đứt, gập đôi và để trong ví hoặc hộ chiếu.";
const INFO =
  "Câu dịch chỉ để tham khảo, chưa được người bản ngữ kiểm tra; bản tiếng Anh luôn được in kèm. Số khẩn cấp và cơ quan đại diện lấy từ dữ liệu quốc gia (có thể đã thay đổi — kiểm tra lại trước chuyến đi).";
const NOTE = "Thông tin bạn nhập chỉ dùng để in, không được lưu hay gửi đi đâu.";
const OTHER_PLACEHOLDER = "Khác (ghi bằng tiếng Anh nếu được)";
const FONT_SHEET_ID = "kr-card-fonts";

function freshValues(initial: WalletCardValues): FormValues {
  return {
    full_name: initial.full_name ?? "",
    stay_name: initial.stay_name ?? "",
    stay_address: initial.stay_address ?? "",
    contact_name: initial.contact_name ?? "",
    contact_phone: initial.contact_phone ?? "",
    insurer: initial.insurer ?? "",
    insurance_hotline: initial.insurance_hotline ?? "",
    policy_ref: initial.policy_ref ?? "",
    blood_type: "",
    allergens: [],
    allergy_other: "",
    conditions: [],
    condition_other: "",
  };
}

/** The card's faces are only needed here. Their style sheet (a few kilobytes of @font-face rules)
 *  is linked as soon as the interface loads, so that opening the card only waits for the faces
 *  its lines use. */
function linkCardFonts(): void {
  if (typeof document === "undefined" || document.getElementById(FONT_SHEET_ID)) return;
  const link = document.createElement("link");
  link.id = FONT_SHEET_ID;
  link.rel = "stylesheet";
  link.href = "card-fonts.css";
  document.head.appendChild(link);
}
linkCardFonts();

function useCardModel(iso3: string, values: FormValues, language: string) {
  const [card, setCard] = useState<CardModel | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    call<CardModel>("walletCard", { iso3, values, language: language || null }).then(
      (model) => {
        if (!current) return;
        setCard(model);
        setError(null);
      },
      (failure) => current && setError(failure instanceof Error ? failure.message : String(failure)),
    );
    return () => {
      current = false;
    };
  }, [iso3, values, language]);
  return { card, error };
}

function LineView({ line }: { line: Line }) {
  return (
    <>
      {line.map((part, index) =>
        part.bold ? <strong key={index}>{part.text}</strong> : <span key={index}>{part.text}</span>,
      )}
    </>
  );
}

function LocalLine({ local, class: className }: { local: LocalText; class: string }) {
  return (
    <p class={className} lang={local.lang} dir={local.rtl ? "rtl" : undefined}>
      <strong>{local.text}</strong>
    </p>
  );
}

function FrontPanel({ front }: { front: CardModel["front"] }) {
  return (
    <section class="wallet-card-panel" aria-label="Mặt trước của thẻ">
      <h3 class="wallet-card-heading">{front.heading}</h3>
      <div class="wallet-card-numbers">
        {front.numbers.map((tile) => (
          <div class="wallet-card-number" key={tile.label}>
            <span class="wallet-card-number-label">{tile.label}</span>
            <span class="wallet-card-number-value">{tile.number}</span>
          </div>
        ))}
      </div>
      {front.tourist_police && (
        <p>
          <LineView line={front.tourist_police} />
        </p>
      )}
      <p class="wallet-card-subheading">{front.missions_heading}</p>
      {front.missions.map((mission, index) => (
        <div class="wallet-card-mission" key={index}>
          {mission.map((line, at) => (
            <p key={at}>
              <LineView line={line} />
            </p>
          ))}
        </div>
      ))}
      {front.no_mission && <p class="wallet-card-mission">{front.no_mission}</p>}
      <p>
        <LineView line={front.hotline} />
      </p>
      {front.personal.length > 0 && (
        <div class="wallet-card-personal">
          {front.personal.map((line, index) => (
            <p key={index}>
              <LineView line={line} />
            </p>
          ))}
        </div>
      )}
    </section>
  );
}

function StatementBox({ box }: { box: Box }) {
  return (
    <div class="wallet-card-box">
      {box.local && <LocalLine local={box.local} class="wallet-card-local" />}
      <p class="wallet-card-english" lang="en">
        {box.english}
      </p>
    </div>
  );
}

function PhrasePanel({ phrases }: { phrases: CardModel["phrases"] }) {
  return (
    <section class="wallet-card-panel" aria-label="Câu khẩn cấp">
      <h3 class="wallet-card-heading">{phrases.heading}</h3>
      {phrases.rows.map((row) => (
        <div class="wallet-card-phrase" key={row.key}>
          {row.local && <LocalLine local={row.local} class="wallet-card-local" />}
          <p class="wallet-card-english" lang="en">
            {row.english.bold ? <strong>{row.english.text}</strong> : row.english.text}
          </p>
          <p class="wallet-card-vietnamese" lang="vi">
            <small>{row.vietnamese}</small>
          </p>
        </div>
      ))}
      {phrases.allergies && <StatementBox box={phrases.allergies} />}
      {phrases.conditions && <StatementBox box={phrases.conditions} />}
    </section>
  );
}

function TickGroup(props: {
  legend: string;
  options: { key: string; label_vi: string }[];
  ticked: string[];
  onTicked: (keys: string[]) => void;
  other: string;
  otherLabel: string;
  onOther: (text: string) => void;
}) {
  // Ticked keys keep the order in which they were ticked: the card lists them that way.
  const toggle = (key: string, on: boolean) =>
    props.onTicked(on ? [...props.ticked.filter((k) => k !== key), key] : props.ticked.filter((k) => k !== key));
  return (
    <fieldset class="wallet-card-group">
      <legend class="field-label">{props.legend}</legend>
      {props.options.map((option) => (
        <CheckRow
          key={option.key}
          label={option.label_vi}
          checked={props.ticked.includes(option.key)}
          onChange={(on) => toggle(option.key, on)}
        />
      ))}
      <TextInput
        value={props.other}
        placeholder={OTHER_PLACEHOLDER}
        aria-label={props.otherLabel}
        onInput={(event) => props.onOther(event.currentTarget.value)}
      />
    </fieldset>
  );
}

function CardForm(props: {
  values: FormValues;
  set: (change: Partial<FormValues>) => void;
  card: CardModel | null;
  language: string;
  onLanguage: (code: string) => void;
}) {
  const { values, set, card } = props;
  const text = (key: TextKey, label: string, extra: { placeholder?: string; hint?: string } = {}) => (
    <Field label={label} hint={extra.hint}>
      <TextInput
        value={values[key]}
        placeholder={extra.placeholder}
        onInput={(e) => set({ [key]: e.currentTarget.value })}
      />
    </Field>
  );
  const bloodOptions = (card?.options.blood_types ?? [""]).map((type) => ({
    value: type,
    label: type || "Không ghi",
  }));
  return (
    <form class="wallet-card-form" aria-label="Thông tin in trên thẻ" onSubmit={(e) => e.preventDefault()}>
      {text("full_name", "Họ tên (như trên hộ chiếu)")}
      {text("stay_name", "Nơi ở (khách sạn)", { placeholder: "Tên khách sạn" })}
      {text("stay_address", "Địa chỉ nơi ở", {
        hint: "Nên chép địa chỉ bằng chữ địa phương từ xác nhận đặt phòng — để đưa cho tài xế.",
      })}
      {text("contact_name", "Người thân liên hệ")}
      {text("contact_phone", "Số điện thoại", { placeholder: "+84 …" })}
      <Field label="Nhóm máu">
        <SelectBox
          value={values.blood_type}
          options={bloodOptions}
          onChange={(e) => set({ blood_type: e.currentTarget.value })}
        />
      </Field>
      {card && (
        <>
          <TickGroup
            legend="Dị ứng"
            options={card.options.allergens}
            ticked={values.allergens}
            onTicked={(allergens) => set({ allergens })}
            other={values.allergy_other}
            otherLabel="Dị ứng khác"
            onOther={(allergy_other) => set({ allergy_other })}
          />
          <TickGroup
            legend="Bệnh / tình trạng"
            options={card.options.conditions}
            ticked={values.conditions}
            onTicked={(conditions) => set({ conditions })}
            other={values.condition_other}
            otherLabel="Tình trạng khác"
            onOther={(condition_other) => set({ condition_other })}
          />
        </>
      )}
      {text("insurer", "Bảo hiểm du lịch", { placeholder: "Tên công ty" })}
      {text("insurance_hotline", "Đường dây cứu trợ")}
      {text("policy_ref", "Số hợp đồng")}
      {card && card.languages.length > 1 && (
        <Field label="Ngôn ngữ địa phương in trên thẻ">
          <SelectBox
            value={props.language || card.languages[0]?.code}
            options={card.languages.map((language) => ({ value: language.code, label: language.name_vi }))}
            onChange={(e) => props.onLanguage(e.currentTarget.value)}
          />
        </Field>
      )}
      <p class="wallet-card-note">{NOTE}</p>
    </form>
  );
}

export function WalletCardDialog(props: {
  iso3: string;
  countryName: string;
  initial: WalletCardValues;
  onClose: () => void;
}): JSX.Element {
  const [values, setValues] = useState(() => freshValues(props.initial));
  const [language, setLanguage] = useState("");
  const sheet = useRef<HTMLDivElement>(null);
  const { card, error } = useCardModel(props.iso3, values, language);
  const set = (change: Partial<FormValues>) => setValues((before) => ({ ...before, ...change }));

  return (
    <Modal open wide onClose={props.onClose} title={`Thẻ khẩn cấp · ${props.countryName}`}>
      <div class="wallet-card-layout">
        <CardForm values={values} set={set} card={card} language={language} onLanguage={setLanguage} />
        <div class="wallet-card-preview">
          <div class="wallet-card-actions">
            <Button disabled={!card} onClick={() => sheet.current && printArea(sheet.current)}>
              {" In thẻ"}
            </Button>
            <p class="wallet-card-hint">{PRINT_HINT}</p>
          </div>
          <Notice kind="info">{INFO}</Notice>
          {error && <Notice kind="danger">{error}</Notice>}
          {!card && !error && <Spinner />}
          {card && (
            <div ref={sheet} class={`wallet-card ${PRINT_COLUMNS}`}>
              <FrontPanel front={card.front} />
              <PhrasePanel phrases={card.phrases} />
            </div>
          )}
        </div>
      </div>
    </Modal>
  );
}
