// DocumentReviewDialog: the review of the first queued pending document before it goes into the
// vault. "Lưu vào kho" stores it and moves on to the next; "Bỏ qua" and closing drop it. A failed
// save keeps the document and its edits on screen with the vault's message.
//
// The parent owns the queue and keys this dialog by the shown document, so each document starts
// with a fresh form.
import { useId, useRef, useState } from "preact/hooks";
import { Button, DateField, Field, IconLock, Modal, Notice, SelectBox, TextInput } from "../../shell/ui";
import { formFields, listText, mrzOf, parseDateList, parseNameList, refilledFields, withField, type FieldSpec } from "./docFields";
import { isSensitiveKind, type DocumentKind } from "./docKinds";
import { fieldsFor, type PendingDocument } from "./intake";
import { vaultErrorText } from "./vault";

export interface ReviewMember {
  id: string;
  display_name: string;
}

export interface DocumentReviewDialogProps {
  pending: PendingDocument;
  remaining: number; // queued documents including this one
  kinds: readonly DocumentKind[];
  members: readonly ReviewMember[];
  onSave: (confirmed: PendingDocument) => Promise<void>;
  onSkip: () => void;
}

export function DocumentReviewDialog({ pending, remaining, kinds, members, onSave, onSkip }: DocumentReviewDialogProps) {
  const [doc, setDoc] = useState(pending);
  const [formRound, setFormRound] = useState(0); // a new kind starts the field inputs afresh
  const [saving, setSaving] = useState(false);
  const [refilling, setRefilling] = useState(false); // a save now would pair the new kind with old fields
  const [error, setError] = useState<string | null>(null);
  const change = (part: Partial<PendingDocument>) => setDoc((current) => ({ ...current, ...part }));

  const latestKind = useRef(pending.kind); // a slower answer for an earlier choice is dropped

  const changeKind = async (kind: string) => {
    const previous = doc.fields;
    latestKind.current = kind;
    change({ kind });
    setRefilling(true);
    try {
      const recomputed = await fieldsFor(kind, doc.text);
      if (latestKind.current !== kind) return;
      change({ fields: refilledFields(recomputed, previous) });
      setFormRound((n) => n + 1);
    } catch (failure) {
      setError(vaultErrorText(failure));
    } finally {
      if (latestKind.current === kind) setRefilling(false);
    }
  };
  const save = async () => {
    setError(null);
    setSaving(true);
    try {
      await onSave(doc);
    } catch (failure) {
      setError(vaultErrorText(failure));
      setSaving(false);
    }
  };

  const title = remaining > 1 ? `Xác nhận giấy tờ (còn ${remaining})` : "Xác nhận giấy tờ";
  const mrz = mrzOf(doc.fields);
  return (
    <Modal open wide title={title} onClose={onSkip}>
      <div class="doc-review">
        <p class="doc-review-source">{`${doc.file.name} · ${doc.reason}`}</p>
        {mrz && <MrzNotices valid={mrz.valid} repaired={mrz.repaired} />}
        <div class="doc-review-grid">
          <Field label="Loại giấy tờ">
            <SelectBox
              value={doc.kind}
              options={kinds.map((k) => ({ value: k.kind, label: k.label }))}
              onChange={(e) => void changeKind(e.currentTarget.value)}
            />
          </Field>
          <Field label="Của thành viên">
            <SelectBox
              value={doc.member_id}
              options={members.map((m) => ({ value: m.id, label: m.display_name }))}
              onChange={(e) => change({ member_id: e.currentTarget.value })}
            />
          </Field>
          <Field label="Tên hiển thị" class="doc-review-wide">
            <TextInput value={doc.label} onInput={(e) => change({ label: e.currentTarget.value })} />
          </Field>
          <KindFields key={`${doc.kind}:${formRound}`} doc={doc} onFields={(fields) => change({ fields })} />
        </div>
        <p class="doc-review-note">
          <IconLock size={14} />
          {` Tệp, nội dung nhận dạng và các trường trên được mã hóa và chỉ lưu trên máy này${isSensitiveKind(doc.kind) ? " (giấy tờ nhạy cảm)" : ""}.`}
        </p>
        {error && <Notice kind="danger">{error}</Notice>}
        <div class="doc-review-actions">
          <Button variant="ghost" onClick={onSkip}>
            Bỏ qua
          </Button>
          <Button variant="primary" disabled={saving || refilling} onClick={() => void save()}>
            Lưu vào kho
          </Button>
        </div>
      </div>
    </Modal>
  );
}

function MrzNotices({ valid, repaired }: { valid: boolean; repaired: boolean }) {
  return (
    <>
      {valid ? (
        <Notice kind="ok" title="Đọc MRZ thành công — check digit hợp lệ">
          Thông tin đã được điền tự động. Hãy kiểm tra lại.
        </Notice>
      ) : (
        <Notice kind="warning" title="Đọc được MRZ nhưng check digit chưa khớp">
          Kiểm tra lại ảnh (rõ nét, đủ sáng) hoặc sửa thủ công.
        </Notice>
      )}
      {repaired && (
        <Notice kind="warning" title="MRZ đã được tự động sửa">
          Một số ký tự đọc nhầm trong MRZ đã được sửa tự động. Hãy đối chiếu số giấy tờ và các ngày với bản gốc.
        </Notice>
      )}
    </>
  );
}

function KindFields({ doc, onFields }: { doc: PendingDocument; onFields: (fields: PendingDocument["fields"]) => void }) {
  if (doc.kind === "flight_ticket") return <TicketFields doc={doc} onFields={onFields} />;
  return (
    <>
      {formFields(doc.kind).map((field) => (
        <KindField key={field.key} field={field} doc={doc} onFields={onFields} />
      ))}
    </>
  );
}

function KindField({ field, doc, onFields }: { field: FieldSpec; doc: PendingDocument; onFields: (fields: PendingDocument["fields"]) => void }) {
  const id = useId();
  const value = typeof doc.fields[field.key] === "string" ? (doc.fields[field.key] as string) : "";
  const set = (next: string) => onFields(withField(doc.fields, field.key, next.trim() === "" ? "" : next));
  if (field.type === "date")
    return (
      <Field label={field.label} htmlFor={id}>
        <DateField id={id} label={field.label} value={value} onCommit={set} onClear={() => set("")} />
      </Field>
    );
  return (
    <Field label={field.label}>
      <TextInput value={value} onInput={(e) => set(e.currentTarget.value)} />
    </Field>
  );
}

// The two lists keep the text as typed (a trailing comma while typing stays); the fields hold
// what the text reads as.
function TicketFields({ doc, onFields }: { doc: PendingDocument; onFields: (fields: PendingDocument["fields"]) => void }) {
  const [names, setNames] = useState(() => listText(doc.fields.passenger_names));
  const [dates, setDates] = useState(() => listText(doc.fields.flight_dates));
  return (
    <>
      <Field label="Tên hành khách (cách nhau bởi dấu phẩy)" class="doc-review-wide">
        <TextInput
          value={names}
          onInput={(e) => {
            setNames(e.currentTarget.value);
            onFields(withField(doc.fields, "passenger_names", parseNameList(e.currentTarget.value)));
          }}
        />
      </Field>
      <Field label="Ngày bay (YYYY-MM-DD, cách nhau bởi dấu phẩy)" class="doc-review-wide">
        <TextInput
          value={dates}
          onInput={(e) => {
            setDates(e.currentTarget.value);
            onFields(withField(doc.fields, "flight_dates", parseDateList(e.currentTarget.value)));
          }}
        />
      </Field>
    </>
  );
}

