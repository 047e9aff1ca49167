// The photo checker tool: choose a photo type, load a portrait, mark the crown and the chin, then
// adjust, check and save. The photo itself lives in the core (one per program, decoded, placed,
// measured and encoded there); this screen holds the choice, the marks and what the core last
// answered, and frees the photo when it is left.
import { useEffect, useState } from "preact/hooks";
import { SourceItem } from "../../engine/screens/SourceItem";
import { bytesToBase64 } from "../../shell/lib/base64";
import { pickFiles } from "../../shell/lib/hostBridge";
import { call } from "../../shell/rpc";
import { Button, Card, Field, Notice, SelectBox, Spinner } from "../../shell/ui";
import { PhotoFraming } from "./PhotoFraming";
import { PhotoMarking } from "./PhotoMarking";
import {
  STEPS,
  currentStep,
  digitalLine,
  sizeLine,
  sourcesFooter,
  typeOptionLabel,
  typeSources,
  type LoadedImage,
  type Marks,
  type PhotoType,
  type PhotoTypesAnswer,
  type Point,
} from "./photoLogic";
import "./photo.css";

const PICK_HINT =
  "Chụp chính diện trước nền trắng/sáng, đủ sáng, không đeo kính, thấy rõ tai và vai. Ảnh chỉ xử lý trên máy này.";
// The file travels to the core as Base64 inside one request, which the core caps at 64 MB.
const MAX_PHOTO_FILE_BYTES = 40_000_000;
const FILE_TOO_LARGE = "Tệp ảnh quá lớn (trên 40 MB) — hãy chọn ảnh nhỏ hơn.";

function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

function StepChips({ step }: { step: 1 | 2 | 3 }) {
  return (
    <ol class="photo-steps" aria-label="Các bước">
      {STEPS.map((label, index) => {
        const number = index + 1;
        const state = number === step ? "is-current" : number < step ? "is-done" : "";
        return (
          <li key={label} class={`photo-step ${state}`} aria-current={number === step ? "step" : undefined}>
            {`${number}. ${label}`}
          </li>
        );
      })}
    </ol>
  );
}

function TypeSummary({ type }: { type: PhotoType }) {
  return (
    <Card class="photo-summary">
      <p class="photo-summary-document">{type.document_vi}</p>
      <p>{sizeLine(type)}</p>
      {type.digital && <p>{digitalLine(type.digital)}</p>}
    </Card>
  );
}

function SourcesCard({ types, type }: { types: PhotoTypesAnswer; type: PhotoType }) {
  return (
    <Card class="photo-sources">
      <h3>Nguồn quy cách ảnh</h3>
      <div class="source-list">
        {typeSources(type, types.source_registry).map((source) => (
          <SourceItem key={source.id} source={source} />
        ))}
      </div>
      <p class="photo-sources-footer">{sourcesFooter(types.compiled_at, type)}</p>
    </Card>
  );
}

export function PhotoTool() {
  const [types, setTypes] = useState<PhotoTypesAnswer | null>(null);
  const [typeId, setTypeId] = useState("");
  const [image, setImage] = useState<LoadedImage | null>(null);
  const [marks, setMarks] = useState<Marks>({});
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    call<PhotoTypesAnswer>("photoTypes").then(
      (answer) => {
        if (!live) return;
        setTypes(answer);
        setTypeId(answer.initial_id ?? answer.specs[0]?.id ?? "");
      },
      (failure) => live && setError(errorText(failure)),
    );
    return () => {
      live = false;
      // The decoded photo can be large: leaving the tool frees it.
      call("photoClose").catch(() => undefined);
    };
  }, []);

  const pickPhoto = async () => {
    setLoading(true);
    try {
      const [file] = await pickFiles({
        extensions: ["jpg", "jpeg", "png", "webp"],
        multiple: false,
        title: "Chọn ảnh chân dung",
        max_bytes: MAX_PHOTO_FILE_BYTES,
      });
      if (!file) return;
      if (file.too_large) {
        setError(FILE_TOO_LARGE);
        return;
      }
      const loaded = await call<LoadedImage>("photoLoad", { bytes_b64: bytesToBase64(file.bytes) });
      setImage(loaded);
      setMarks({});
      setError(null);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setLoading(false);
    }
  };
  const mark = (point: Point) =>
    setMarks((before) => (before.crown ? { crown: before.crown, chin: point } : { crown: point }));

  if (!types) return error ? <Notice kind="danger">{error}</Notice> : <Spinner />;
  const type = types.specs.find((entry) => entry.id === typeId) ?? types.specs[0];
  if (!type) return null;
  const step = currentStep(image !== null, marks);
  return (
    <div class="photo-tool">
      <div class="photo-head">
        <Field label="Loại ảnh">
          <SelectBox
            value={type.id}
            options={types.specs.map((entry) => ({ value: entry.id, label: typeOptionLabel(entry) }))}
            onChange={(event) => setTypeId(event.currentTarget.value)}
          />
        </Field>
        <TypeSummary type={type} />
      </div>
      <StepChips step={step} />
      {error && <Notice kind="danger">{error}</Notice>}
      {step === 1 && (
        <div class="photo-pick">
          <Button size="lg" disabled={loading} onClick={() => void pickPhoto()}>
            Chọn ảnh chân dung
          </Button>
          <p class="photo-hint">{PICK_HINT}</p>
          {loading && <Spinner />}
        </div>
      )}
      {step === 2 && image && (
        <PhotoMarking
          type={type}
          image={image}
          marks={marks}
          busy={loading}
          onMark={mark}
          onRemark={() => setMarks({})}
          onPickAnother={() => void pickPhoto()}
        />
      )}
      {step === 3 && marks.crown && marks.chin && (
        <PhotoFraming
          type={type}
          marks={{ crown: marks.crown, chin: marks.chin }}
          onRemark={() => setMarks({})}
          onError={setError}
        />
      )}
      <SourcesCard types={types} type={type} />
    </div>
  );
}
