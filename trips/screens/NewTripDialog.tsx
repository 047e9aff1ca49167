// The new-trip dialog ("Chuyến đi mới"): destinations, dates, purpose and style, and the first
// traveller. The core checks everything again and builds the title; this form only refuses what
// a traveller can fix at once (no destination, a return before the departure).
import { useEffect, useState } from "preact/hooks";
import { DateAnswer } from "../../engine/screens/FollowUpPanel";
import { replacePath } from "../../shell/frame/router";
import { useWorldPickList, worldPickListWithHints, type PickerOption } from "../../shell/lib/countries";
import { call } from "../../shell/rpc";
import { Button, CountryPicker, Field, Modal, Notice, Segmented, SelectBox, TextInput } from "../../shell/ui";
import { useCountryLabels } from "./countryLabels";
import { EMPTY_NEW_TRIP, newTripErrors, newTripInput, type NewTripForm } from "./tripLogic";
import type { Trip } from "./types";

const FORM_PURPOSES = ["tourism", "business", "family_visit", "study"];
const STYLES = [
  { value: "independent", label: "Tự túc" },
  { value: "package_tour", label: "Theo tour" },
] as const;
const VNM_PIN = ["VNM"] as const;

export function NewTripDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [form, setForm] = useState<NewTripForm>(EMPTY_NEW_TRIP);
  const [errors, setErrors] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (!open) return;
    setForm(EMPTY_NEW_TRIP);
    setErrors([]);
  }, [open]);
  const set = <K extends keyof NewTripForm>(name: K, value: NewTripForm[K]) => setForm((f) => ({ ...f, [name]: value }));

  const submit = async () => {
    const found = newTripErrors(form);
    setErrors(found);
    if (found.length > 0 || busy) return;
    setBusy(true);
    try {
      const trip = await call<Trip>("createTrip", { ...newTripInput(form) });
      replacePath(`/trips/${encodeURIComponent(trip.id)}`);
    } catch (error) {
      setErrors([error instanceof Error ? error.message : String(error)]);
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal open={open} onClose={onClose} title="Chuyến đi mới" wide>
      <div class="new-trip">
        <Field label="Tên chuyến đi" optional htmlFor="new-trip-title">
          <TextInput
            id="new-trip-title"
            placeholder="VD: Nhật Bản mùa hoa anh đào"
            value={form.title}
            onInput={(event) => set("title", event.currentTarget.value)}
          />
        </Field>
        <DestinationRows form={form} onChange={(destinations) => set("destinations", destinations)} />
        <div class="new-trip-row">
          <Field label="Ngày đi" htmlFor="new-trip-depart">
            <DateAnswer
              id="new-trip-depart"
              label="Ngày đi"
              value={form.depart_date}
              onCommit={(date) => set("depart_date", date)}
              onClear={() => set("depart_date", "")}
            />
          </Field>
          <Field label="Ngày về" htmlFor="new-trip-return">
            <DateAnswer
              id="new-trip-return"
              label="Ngày về"
              value={form.return_date}
              onCommit={(date) => set("return_date", date)}
              onClear={() => set("return_date", "")}
            />
          </Field>
        </div>
        <div class="new-trip-row">
          <Field label="Mục đích" htmlFor="new-trip-purpose">
            <SelectBox
              id="new-trip-purpose"
              options={usePurposeOptions()}
              value={form.purpose}
              onChange={(event) => set("purpose", event.currentTarget.value)}
            />
          </Field>
          <Field label="Hình thức" group>
            <Segmented ariaLabel="Hình thức" value={form.trip_style} options={STYLES} onChange={(v) => set("trip_style", v)} />
          </Field>
        </div>
        <FirstTraveller form={form} set={set} />
        {errors.length > 0 && (
          <Notice kind="danger">
            {errors.map((message) => (
              <p key={message}>{message}</p>
            ))}
          </Notice>
        )}
        <div class="new-trip-actions">
          <Button disabled={busy} onClick={() => void submit()}>
            Tạo chuyến đi
          </Button>
        </div>
      </div>
    </Modal>
  );
}

function DestinationRows({ form, onChange }: { form: NewTripForm; onChange: (codes: string[]) => void }) {
  const options = useDestinationOptions();
  const { adapters } = useCountryLabels();
  const pinned = adapters.map((a) => a.iso3);
  const rows = form.destinations;
  return (
    <div class="new-trip-destinations">
      {rows.map((code, index) => {
        const label = index === 0 ? "Điểm đến" : `Điểm đến ${index + 1}`;
        return (
          <div class="new-trip-destination" key={index}>
            <Field label={label} htmlFor={`new-trip-destination-${index}`}>
              <CountryPicker
                id={`new-trip-destination-${index}`}
                ariaLabel={label}
                value={code}
                options={options}
                pinned={pinned}
                onChange={(iso3) => onChange(rows.map((c, i) => (i === index ? iso3 : c)))}
              />
            </Field>
            {index > 0 && (
              <Button
                variant="ghost"
                size="sm"
                aria-label={`Bỏ ${label}`}
                onClick={() => onChange(rows.filter((_, i) => i !== index))}
              >
                Bỏ
              </Button>
            )}
          </div>
        );
      })}
      <Button variant="ghost" size="sm" onClick={() => onChange([...rows, ""])}>
        + Thêm điểm đến
      </Button>
    </div>
  );
}

function FirstTraveller(props: { form: NewTripForm; set: <K extends keyof NewTripForm>(name: K, value: NewTripForm[K]) => void }) {
  const { form, set } = props;
  const world = useWorldPickList() ?? [];
  return (
    <fieldset class="new-trip-self">
      <legend>Người đi đầu tiên (bạn)</legend>
      <div class="new-trip-row">
        <Field label="Tên hiển thị" htmlFor="new-trip-name">
          <TextInput
            id="new-trip-name"
            placeholder="Tôi"
            value={form.display_name}
            onInput={(event) => set("display_name", event.currentTarget.value)}
          />
        </Field>
        <Field label="Tuổi" optional htmlFor="new-trip-age">
          <TextInput
            id="new-trip-age"
            inputMode="numeric"
            value={form.age}
            onInput={(event) => set("age", event.currentTarget.value.replace(/\D/g, "").slice(0, 3))}
          />
        </Field>
      </div>
      <div class="new-trip-row">
        <Field label="Hộ chiếu" htmlFor="new-trip-passport">
          <CountryPicker
            id="new-trip-passport"
            ariaLabel="Hộ chiếu"
            value={form.passport_country}
            options={world}
            pinned={VNM_PIN}
            onChange={(iso3) => set("passport_country", iso3)}
          />
        </Field>
        <Field label="Nơi cư trú" htmlFor="new-trip-residence">
          <CountryPicker
            id="new-trip-residence"
            ariaLabel="Nơi cư trú"
            value={form.residence_country}
            options={world}
            pinned={VNM_PIN}
            onChange={(iso3) => set("residence_country", iso3)}
          />
        </Field>
      </div>
      <Field label="Hộ chiếu hết hạn" optional htmlFor="new-trip-expiry">
        <DateAnswer
          id="new-trip-expiry"
          label="Hộ chiếu hết hạn"
          value={form.passport_expiry}
          onCommit={(date) => set("passport_expiry", date)}
          onClear={() => set("passport_expiry", "")}
        />
      </Field>
      <p class="new-trip-note">Thêm thành viên khác (gia đình, nhóm) trong mục Thành viên của chuyến đi.</p>
    </fieldset>
  );
}

function useDestinationOptions(): PickerOption[] {
  const [options, setOptions] = useState<PickerOption[]>([]);
  useEffect(() => {
    let live = true;
    worldPickListWithHints()
      .then((list) => live && setOptions(list))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return options;
}

let purposes: Promise<{ value: string; label: string }[]> | undefined;

/** The form's four purposes with the core's labels. */
function usePurposeOptions(): { value: string; label: string }[] {
  const fallback = FORM_PURPOSES.map((value) => ({ value, label: value }));
  const [options, setOptions] = useState(fallback);
  useEffect(() => {
    let live = true;
    purposes ??= call<{ purposes?: { value: string; label_vi: string }[] }>("vocabulary").then((v) =>
      FORM_PURPOSES.map((value) => ({
        value,
        label: v.purposes?.find((p) => p.value === value)?.label_vi ?? value,
      })),
    );
    purposes.then((list) => live && setOptions(list)).catch(() => (purposes = undefined));
    return () => {
      live = false;
    };
  }, []);
  return options;
}
