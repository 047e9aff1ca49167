// The advisor screen (/advisor): asks the core about one trip and lists this visit's answers,
// newest first. The core decides everything an answer says (rule-based text, model call, grounding
// check); this screen only shows where each answer came from and why a model answer was held back.
// Questions and answers live only while the screen is shown; nothing here is stored.
import { useEffect, useRef, useState } from "preact/hooks";
import { readSettings, type Settings } from "../../shell/frame/coreState";
import { call } from "../../shell/rpc";
import {
  Badge,
  Button,
  Card,
  Field,
  IconSparkles,
  Notice,
  PageFrame,
  SelectBox,
  SmartLink,
  Spinner,
} from "../../shell/ui";
import { loadOnChange } from "../../store/screens/loadOnChange";
import { errorText } from "../../store/screens/loadRunner";
import { answerFooter, MODE_LABELS, questionTitle, SOURCE_BADGES, type Answer } from "./advisorText";
import "./advisor.css";

interface TripSummary {
  id: string;
  title: string;
}

interface Asked {
  key: number;
  question: string;
  tripTitle: string;
  answer: Answer;
}

const DESCRIPTION =
  "Giải thích quy định và gợi ý chuẩn bị dựa trên quy tắc đã duyệt của chuyến đi. AI không tạo hay thay đổi giá trị pháp lý — mọi câu trả lời được kiểm tra trước khi hiển thị.";
const PLACEHOLDER = "VD: Tôi cần chuẩn bị gì và khi nào nên nộp hồ sơ?";
const HINT =
  "Không nhập số hộ chiếu, MRZ hay số dư tài khoản. Câu hỏi có dữ liệu nhạy cảm không bao giờ được gửi lên đám mây.";
// The core gives no answer for a trip it cannot assess; without a word the button would seem dead.
const UNASSESSABLE = "Chuyến đi này chưa có thành viên hoặc điểm đến nên chưa thể trả lời. Hãy bổ sung trong trang chuyến đi.";

async function loadScreen(): Promise<{ settings: Settings; trips: TripSummary[] }> {
  const [settings, trips] = await Promise.all([readSettings(), call<TripSummary[]>("listTrips")]);
  return { settings, trips };
}

export function AdvisorScreen() {
  const loaded = loadOnChange(loadScreen, []);
  const data = loaded.data;
  return (
    <PageFrame title="Trợ lý AI" description={DESCRIPTION}>
      <div class="advisor">
        {loaded.error && (
          <Notice kind="danger" title="Không tải được trợ lý">
            {loaded.error}
          </Notice>
        )}
        {!data && !loaded.error && <Spinner />}
        {data && data.settings.ai_mode === "off" && <AdvisorOff />}
        {data && data.settings.ai_mode !== "off" && data.trips.length === 0 && (
          <Notice kind="info">Tạo một chuyến đi trước để hỏi trợ lý.</Notice>
        )}
        {data && data.settings.ai_mode !== "off" && data.trips.length > 0 && (
          <AdvisorChat mode={data.settings.ai_mode} trips={data.trips} />
        )}
      </div>
    </PageFrame>
  );
}

function AdvisorOff() {
  return (
    <Notice kind="info" title="Trợ lý AI đang tắt">
      Đây là tiện ích tùy chọn. Bật trong <SmartLink href="/settings">Cài đặt</SmartLink> nếu bạn muốn dùng (Ollama
      trên máy hoặc khóa API Claude của bạn).
    </Notice>
  );
}

function AdvisorChat({ mode, trips }: { mode: Settings["ai_mode"]; trips: TripSummary[] }) {
  const [chosenId, setChosenId] = useState("");
  const [question, setQuestion] = useState("");
  const [busy, setBusy] = useState(false);
  const [asked, setAsked] = useState<Asked[]>([]);
  const [failure, setFailure] = useState<string | undefined>(undefined);
  const [unassessable, setUnassessable] = useState(false);
  const shown = useRef(true);
  // Set at once, unlike `busy`, so a second press in the same instant cannot ask twice.
  const pending = useRef(false);
  const nextKey = useRef(1);
  useEffect(
    () => () => {
      shown.current = false;
    },
    [],
  );

  // The first trip stands until the user picks another (or the picked one is deleted).
  const trip = trips.find((entry) => entry.id === chosenId) ?? trips[0];

  const ask = async () => {
    if (pending.current || !trip) return;
    pending.current = true;
    const text = question;
    setBusy(true);
    setFailure(undefined);
    setUnassessable(false);
    try {
      const answer = await call<Answer | null>("answerQuestion", { question: text, trip_id: trip.id });
      if (!shown.current) return;
      if (!answer) {
        setUnassessable(true);
        return;
      }
      const entry = { key: nextKey.current++, question: text, tripTitle: trip.title, answer };
      setAsked((list) => [entry, ...list]);
      // Only the question that was answered leaves the box; anything typed since stays.
      setQuestion((current) => (current === text ? "" : current));
    } catch (error) {
      if (shown.current) setFailure(errorText(error));
    } finally {
      pending.current = false;
      if (shown.current) setBusy(false);
    }
  };

  return (
    <>
      <Card class="advisor-ask">
        <div class="advisor-ask-head">
          <Field label="Chuyến đi" class="advisor-trip">
            <SelectBox
              value={trip?.id ?? ""}
              options={trips.map((entry) => ({ value: entry.id, label: entry.title }))}
              onChange={(event) => {
                setChosenId(event.currentTarget.value);
                setUnassessable(false);
              }}
            />
          </Field>
          <div class="advisor-mode">
            <Badge tone="brand">
              <IconSparkles size={14} />
              {MODE_LABELS[mode]}
            </Badge>
            <SmartLink href="/settings" class="advisor-mode-link">
              Đổi chế độ AI
            </SmartLink>
          </div>
        </div>
        <Field label="Câu hỏi" hint={HINT}>
          <textarea
            class="input advisor-question"
            rows={3}
            value={question}
            placeholder={PLACEHOLDER}
            onInput={(event) => setQuestion(event.currentTarget.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
                event.preventDefault();
                void ask();
              }
            }}
          />
        </Field>
        {unassessable && <Notice kind="info">{UNASSESSABLE}</Notice>}
        {failure && (
          <Notice kind="danger" title="Không hỏi được trợ lý">
            {failure}
          </Notice>
        )}
        <div class="advisor-actions">
          <Button disabled={busy} aria-busy={busy} onClick={() => void ask()}>
            {busy && <Spinner size={16} />}
            Hỏi
          </Button>
        </div>
      </Card>
      {asked.length > 0 && (
        <section class="advisor-answers" aria-label="Câu trả lời">
          {asked.map((entry) => (
            <AnswerCard key={entry.key} entry={entry} />
          ))}
        </section>
      )}
    </>
  );
}

function AnswerCard({ entry }: { entry: Asked }) {
  const { answer } = entry;
  const headingId = `advisor-answer-${entry.key}`;
  const fromModel = answer.source !== "deterministic";
  return (
    <Card as="article" class="advisor-answer" aria-labelledby={headingId}>
      <div class="advisor-answer-head">
        <div>
          <h2 id={headingId} class="advisor-answer-title">
            {questionTitle(entry.question)}
          </h2>
          <p class="advisor-answer-trip">{entry.tripTitle}</p>
        </div>
        <Badge tone={fromModel ? "brand" : "neutral"}>
          {fromModel && <IconSparkles size={14} />}
          {SOURCE_BADGES[answer.source]}
        </Badge>
      </div>
      {answer.note_vi && (
        <Notice kind={answer.blocked ? "warning" : "info"}>{answer.note_vi}</Notice>
      )}
      <div class={fromModel ? "advisor-answer-text is-model" : "advisor-answer-text"}>{answer.text}</div>
      <p class="advisor-answer-footer">{answerFooter(answer)}</p>
      {answer.violations.length > 0 && (
        <ul class="advisor-violations">
          {answer.violations.map((violation, index) => (
            <li key={index} class={violation.severity === "block" ? "is-block" : undefined}>
              {violation.detail}
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}
