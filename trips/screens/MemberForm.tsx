// Member form ("Thêm thành viên" / "Sửa thành viên"): a working copy of the member, stored by
// "Lưu" through saveMember (which normalises and checks it) and discarded when the dialog closes
// otherwise. A refusal of the core is shown in the form and the copy stays for correction.
import { useState } from "preact/hooks";
import { DateAnswer } from "../../engine/screens/FollowUpPanel";
import { useWorldPickList } from "../../shell/lib/countries";
import { call } from "../../shell/rpc";
import { Button, CheckRow, ChipSelect, CountryPicker, Field, Modal, Notice, Segmented, SelectBox, TextInput } from "../../shell/ui";
import { messageOf, PASSPORT_TYPES, RELATIONS, useHeldDocumentOptions, type SaveAnswer } from "./recordLabels";
import type { Member } from "./types";

const VNM_PIN = ["VNM"] as const;
const AGE_ERROR = "Tuổi phải là số nguyên từ 0 đến 120.";

type Draft = Omit<Member, "id"> & { id?: string };

function newMember(tripId: string): Draft {
  return {
    trip_id: tripId,
    display_name: "",
    relation: "other",
    passport_country: "VNM",
    passport_type: "ordinary",
    residence_country: "VNM",
    held_documents: [],
  };
}

export function MemberForm(props: { member: Member | null; tripId: string; onClose: () => void }) {
  const [draft, setDraft] = useState<Draft>(() => (props.member ? { ...props.member } : newMember(props.tripId)));
  const [ageText, setAgeText] = useState(props.member?.age !== undefined ? String(props.member.age) : "");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const world = useWorldPickList() ?? [];
  const heldOptions = useHeldDocumentOptions();
  const set = <K extends keyof Draft>(name: K, value: Draft[K]) => setDraft((d) => ({ ...d, [name]: value }));
  const without = (name: keyof Draft) =>
    setDraft((d) => {
      const next = { ...d };
      delete next[name];
      return next;
    });

  const save = async () => {
    if (busy) return;
    if (draft.display_name === "") return setError("Nhập tên hiển thị.");
    const record: Record<string, unknown> = { ...draft };
    delete record.age;
    if (ageText.trim() !== "") {
      const age = Number(ageText);
      if (!Number.isFinite(age)) return setError(AGE_ERROR);
      record.age = age;
    }
    setBusy(true);
    setError(null);
    try {
      const answer = await call<SaveAnswer<Member>>("saveMember", { member: record });
      if (answer.ok) props.onClose();
      else setError(answer.error_vi);
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal open onClose={props.onClose} title={props.member ? "Sửa thành viên" : "Thêm thành viên"} wide>
      <div class="new-trip">
        <div class="new-trip-row">
          <Field label="Tên hiển thị" htmlFor="member-name">
            <TextInput id="member-name" required value={draft.display_name} onInput={(e) => set("display_name", e.currentTarget.value)} />
          </Field>
          <Field label="Quan hệ" htmlFor="member-relation">
            <SelectBox
              id="member-relation"
              options={RELATIONS}
              value={draft.relation}
              onChange={(e) => set("relation", e.currentTarget.value)}
            />
          </Field>
        </div>
        <div class="new-trip-row">
          <Field label="Hộ chiếu" htmlFor="member-passport">
            <CountryPicker
              id="member-passport"
              ariaLabel="Hộ chiếu"
              value={draft.passport_country}
              options={world}
              pinned={VNM_PIN}
              onChange={(iso3) => set("passport_country", iso3)}
            />
          </Field>
          <Field label="Nơi cư trú" htmlFor="member-residence">
            <CountryPicker
              id="member-residence"
              ariaLabel="Nơi cư trú"
              value={draft.residence_country ?? ""}
              options={world}
              pinned={VNM_PIN}
              onChange={(iso3) => set("residence_country", iso3)}
            />
          </Field>
        </div>
        <div class="new-trip-row">
          <Field label="Tuổi (ngày đi)" htmlFor="member-age" hint="Trẻ dưới 18 tuổi có thể cần giấy tờ riêng.">
            <input
              id="member-age"
              class="input"
              type="number"
              min={0}
              max={120}
              step={1}
              value={ageText}
              onInput={(e) => setAgeText(e.currentTarget.value)}
            />
          </Field>
          <Field label="Hộ chiếu hết hạn" htmlFor="member-expiry">
            <DateAnswer
              id="member-expiry"
              label="Hộ chiếu hết hạn"
              value={draft.passport_expiry ?? ""}
              onCommit={(date) => set("passport_expiry", date)}
              onClear={() => without("passport_expiry")}
            />
          </Field>
        </div>
        <Field label="Loại hộ chiếu" group>
          <Segmented
            ariaLabel="Loại hộ chiếu"
            value={draft.passport_type ?? "ordinary"}
            options={PASSPORT_TYPES}
            onChange={(value) => set("passport_type", value)}
          />
        </Field>
        <div class="field">
          <span class="field-label" id="member-held-label">
            Visa / thẻ cư trú đang có (còn hạn)
          </span>
          <ChipSelect
            ariaLabel="Visa / thẻ cư trú đang có (còn hạn)"
            values={draft.held_documents.map((d) => d.code)}
            options={heldOptions}
            onChange={(codes) =>
              setDraft((d) => ({
                ...d,
                held_documents: codes.map((code) => ({ code, status: "valid" as const })),
                held_documents_declared: true,
              }))
            }
          />
        </div>
        <CheckRow
          checked={draft.held_documents_declared === true}
          onChange={(checked) => set("held_documents_declared", checked)}
          label="Tôi đã khai đủ các visa/thẻ cư trú đang có (kể cả khi không có)"
        />
        {error && <Notice kind="danger">{error}</Notice>}
        <div class="new-trip-actions">
          <Button disabled={busy} onClick={() => void save()}>
            Lưu
          </Button>
        </div>
      </div>
    </Modal>
  );
}
