// The trip's emergency tab: on the left the emergency panel with what is stored, on the right a
// working copy of the trip's insurer and contacts. The copy lives while the tab is open: leaving
// without "Lưu" discards it, and the panel changes only once it is stored.
import { useState } from "preact/hooks";
import { useRuleInfo } from "../../shell/frame/coreState";
import { call } from "../../shell/rpc";
import { Button, Card, Field, Notice, TextInput } from "../../shell/ui";
import { loadOnChange } from "../../store/screens/loadOnChange";
import { EmergencyPanel } from "./EmergencyPanel";
import type { EmergencyPanelData } from "./emergencyTypes";
import type { EmergencyContact, Trip, TripContext } from "./types";
import "./emergency.css";

type EmergencyInfo = Trip["emergency"];
type InsuranceField = "insurer" | "insurance_hotline" | "policy_ref";

const INSURANCE_FIELDS: readonly { key: InsuranceField; label: string; optional?: boolean }[] = [
  { key: "insurer", label: "Công ty bảo hiểm" },
  { key: "insurance_hotline", label: "Đường dây khẩn cấp của bảo hiểm" },
  { key: "policy_ref", label: "Số hợp đồng / mã hồ sơ", optional: true },
];

/** The stored shape of a working copy: an emptied insurance field is left out rather than kept
 *  as blank text; contact rows (and a contact's relation, which no screen edits) stay as they are. */
function storedForm(info: EmergencyInfo): EmergencyInfo {
  const out: EmergencyInfo = { ...info, contacts: (info.contacts ?? []).map((c) => ({ ...c })) };
  for (const { key } of INSURANCE_FIELDS) if (!out[key]) delete out[key];
  return out;
}

function StoredPanel({ trip }: { trip: Trip }) {
  const dataVersion = useRuleInfo()?.data_version;
  const loaded = loadOnChange(
    () =>
      call<EmergencyPanelData>("emergencyPanel", { destinations: trip.destinations, emergency: trip.emergency }),
    [trip.destinations.join(","), JSON.stringify(trip.emergency), dataVersion],
  );
  if (loaded.data === undefined)
    return loaded.error ? <Notice kind="danger">{loaded.error}</Notice> : <p class="trip-loading">Đang tải…</p>;
  return <EmergencyPanel panel={loaded.data} />;
}

function ContactRow(props: {
  index: number;
  contact: EmergencyContact;
  onChange: (contact: EmergencyContact) => void;
  onDelete: () => void;
}) {
  const { index, contact, onChange, onDelete } = props;
  const n = index + 1;
  return (
    <div class="emergency-contact">
      <TextInput
        placeholder="Tên"
        aria-label={`Tên người liên hệ ${n}`}
        value={contact.name}
        onInput={(event) => onChange({ ...contact, name: event.currentTarget.value })}
      />
      <TextInput
        type="tel"
        placeholder="Số điện thoại"
        aria-label={`Số điện thoại người liên hệ ${n}`}
        value={contact.phone}
        onInput={(event) => onChange({ ...contact, phone: event.currentTarget.value })}
      />
      <Button variant="ghost" size="sm" aria-label={`Xóa người liên hệ ${n}`} onClick={onDelete}>
        Xóa
      </Button>
    </div>
  );
}

function EmergencyForm({ trip }: { trip: Trip }) {
  const [form, setForm] = useState<EmergencyInfo>(() => storedForm(trip.emergency));
  const [saved, setSaved] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const edit = (next: EmergencyInfo) => {
    setForm(next);
    setSaved(false);
  };
  const setContact = (index: number, contact: EmergencyContact) =>
    edit({ ...form, contacts: form.contacts.map((c, i) => (i === index ? contact : c)) });

  const save = async () => {
    setSaving(true);
    setError(null);
    try {
      await call<null>("updateTrip", { trip: { ...trip, emergency: storedForm(form) } });
      setSaved(true);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Card as="section" class="emergency-form" aria-labelledby="emergency-form-title">
      <h2 id="emergency-form-title" class="card-title">
        Thông tin khẩn cấp của chuyến đi
      </h2>
      {INSURANCE_FIELDS.map(({ key, label, optional }) => (
        <Field key={key} label={label} optional={optional}>
          <TextInput value={form[key] ?? ""} onInput={(event) => edit({ ...form, [key]: event.currentTarget.value })} />
        </Field>
      ))}
      <h3 class="emergency-form-heading">Người liên hệ khẩn cấp</h3>
      {form.contacts.map((contact, index) => (
        <ContactRow
          key={index}
          index={index}
          contact={contact}
          onChange={(next) => setContact(index, next)}
          onDelete={() => edit({ ...form, contacts: form.contacts.filter((_, i) => i !== index) })}
        />
      ))}
      <div class="emergency-form-actions">
        <Button
          variant="outline"
          size="sm"
          onClick={() => edit({ ...form, contacts: [...form.contacts, { name: "", phone: "" }] })}
        >
          Thêm người liên hệ
        </Button>
      </div>
      {error && <Notice kind="danger">{error}</Notice>}
      <div class="emergency-form-actions">
        <Button onClick={() => void save()} disabled={saving}>
          {saved ? "Đã lưu" : "Lưu"}
        </Button>
      </div>
    </Card>
  );
}

export function EmergencyTab({ context }: { context: TripContext }) {
  return (
    <div class="emergency-tab">
      <StoredPanel trip={context.trip} />
      <EmergencyForm trip={context.trip} />
    </div>
  );
}
