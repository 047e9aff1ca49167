// The assistant as a traveller meets it: switched off, with no trip yet, answering through a fake
// local model (grounded, withheld, held back while it thinks), falling back to the rules when the
// cloud has no key, and keeping a passport number away from the cloud.
import type { Page } from "@playwright/test";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { fileURLToPath } from "node:url";
import { test as base, expect, rpc, type Preview } from "./fixtures";

interface Received {
  path: string;
  body: { messages?: { role: string; content: string }[]; system?: string; model?: string };
}

/** One loopback service that speaks both the local model's chat and the cloud messages call. */
interface FakeModel {
  origin: string;
  server: Server;
  /** The text every answer carries. */
  reply: string;
  /** While set, answers wait until it settles. */
  hold: Promise<void> | undefined;
  received: Received[];
}

async function startFakeModel(): Promise<FakeModel> {
  const fake: FakeModel = { origin: "", server: createServer(), reply: "", hold: undefined, received: [] };
  fake.server.on("request", (request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", async () => {
      const path = request.url ?? "";
      let body: Received["body"] = {};
      try {
        body = JSON.parse(Buffer.concat(chunks).toString("utf8")) as Received["body"];
      } catch {
        // Recorded with an empty body; the assertions on it then fail.
      }
      fake.received.push({ path, body });
      if (fake.hold) await fake.hold;
      const answer =
        path === "/api/chat"
          ? { model: body.model, message: { role: "assistant", content: fake.reply }, done: true }
          : path.startsWith("/v1/messages")
            ? { id: "msg_fake", type: "message", role: "assistant", content: [{ type: "text", text: fake.reply }], stop_reason: "end_turn" }
            : undefined;
      if (!answer) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify(answer));
    });
  });
  await new Promise<void>((done) => fake.server.listen(0, "127.0.0.1", done));
  fake.origin = `http://127.0.0.1:${(fake.server.address() as AddressInfo).port}`;
  return fake;
}

const adapters = fileURLToPath(new URL("./testdata/adapters", import.meta.url));

const test = base.extend<{ model: FakeModel }>({
  model: async ({}, use) => {
    const fake = await startFakeModel();
    await use(fake);
    fake.server.close();
  },
  previewArgs: async ({ model }, use) =>
    use(["--adapters", adapters, "--test-origin", model.origin, "--cloud-base", model.origin]),
});
// Creating and opening the vault derives its key twice; on a busy machine that takes a while.
test.describe.configure({ timeout: 60_000 });

const DAY_MS = 86_400_000;
const day = (n: number) => new Date(Date.now() + n * DAY_MS).toISOString().slice(0, 10);
const DEPART = day(40);
const RETURN = day(47);
const TRAVELLER = { passport_country: "VNM", residence_country: "VNM", age: 30 };

const FOOTER_NOTE = "Mã trong ngoặc vuông là mã quy tắc — xem ở mục Visa của chuyến đi.";
const WITHHELD =
  "Câu trả lời của AI đã bị chặn vì chứa hoặc thay đổi giá trị pháp lý không có trong quy tắc đã duyệt. Dưới đây là giải thích trực tiếp từ quy tắc.";
const SENSITIVE =
  "Câu hỏi có vẻ chứa thông tin nhạy cảm (số giấy tờ, MRZ, số dư) nên không được gửi lên đám mây. Hãy xóa thông tin đó hoặc dùng chế độ AI trên máy.";

async function createTrip(preview: Preview, title: string): Promise<void> {
  await rpc(preview, "createTrip", {
    title,
    destinations: ["ISL"],
    depart_date: DEPART,
    return_date: RETURN,
    self: { display_name: "Lan", ...TRAVELLER },
  });
}

/** A fact of the trip's traveller that carries a number, as the model is shown it. */
async function numberedFact(preview: Preview): Promise<{ id: string; value: number }> {
  const profile = { ...TRAVELLER, destination_country: "ISL", travel_date: DEPART, return_date: RETURN };
  const set = await rpc<{ facts: { id: string; values: number[] }[] }>(preview, "buildFacts", { profile });
  const fact = set.facts.find((entry) => entry.values.some((value) => value > 0));
  if (!fact) throw new Error("the fixture trip has no fact with a number");
  return { id: fact.id, value: fact.values.find((value) => value > 0)! };
}

async function openAdvisor(page: Page, preview: Preview): Promise<void> {
  await page.goto(`${preview.address}#/advisor`);
  await expect(page.getByRole("heading", { level: 1, name: "Trợ lý AI" })).toBeVisible();
}

const questionBox = (page: Page) => page.getByRole("textbox", { name: "Câu hỏi" });
const askButton = (page: Page) => page.getByRole("button", { name: "Hỏi" });
const answers = (page: Page) => page.getByRole("region", { name: "Câu trả lời" }).getByRole("article");

async function ask(page: Page, question: string): Promise<void> {
  await questionBox(page).fill(question);
  await askButton(page).click();
}

test("switched off it points to the settings; with no trip it asks for one, then offers the question box", async ({
  page,
  preview,
  model,
}) => {
  await openAdvisor(page, preview);
  const off = page.locator(".notice").filter({ hasText: "Trợ lý AI đang tắt" });
  await expect(off).toContainText(
    "Đây là tiện ích tùy chọn. Bật trong Cài đặt nếu bạn muốn dùng (Ollama trên máy hoặc khóa API Claude của bạn).",
  );
  await expect(questionBox(page)).toHaveCount(0);
  await off.getByRole("link", { name: "Cài đặt" }).click();
  await expect(page.getByRole("heading", { level: 1, name: "Cài đặt & quyền riêng tư" })).toBeVisible();

  await rpc(preview, "saveSettings", { settings: { ai_mode: "local", ollama_url: model.origin } });
  await openAdvisor(page, preview);
  await expect(page.getByText("Tạo một chuyến đi trước để hỏi trợ lý.")).toBeVisible();
  await expect(questionBox(page)).toHaveCount(0);

  // A trip created elsewhere reaches the open screen through the change notification.
  await createTrip(preview, "Iceland mùa đông");
  await expect(questionBox(page)).toHaveAttribute("placeholder", "VD: Tôi cần chuẩn bị gì và khi nào nên nộp hồ sơ?");
  await expect(page.getByRole("combobox", { name: "Chuyến đi" })).toHaveValue(/.+/);
  await expect(page.getByText("AI trên máy (Ollama)")).toBeVisible();
  await expect(page.getByRole("link", { name: "Đổi chế độ AI" })).toHaveAttribute("href", "#/settings");
  await expect(
    page.getByText("Không nhập số hộ chiếu, MRZ hay số dư tài khoản. Câu hỏi có dữ liệu nhạy cảm không bao giờ được gửi lên đám mây."),
  ).toBeVisible();

  // A trip that lost its destination cannot be explained: the question waits in the box.
  const [trip] = await rpc<Record<string, unknown>[]>(preview, "listTrips");
  await rpc(preview, "updateTrip", { trip: { ...trip, destinations: [] } });
  await ask(page, "Tôi cần chuẩn bị gì?");
  await expect(page.getByText("Chuyến đi này chưa có thành viên hoặc điểm đến nên chưa thể trả lời.", { exact: false })).toBeVisible();
  await expect(questionBox(page)).toHaveValue("Tôi cần chuẩn bị gì?");
  await expect(answers(page)).toHaveCount(0);
  expect(model.received).toEqual([]);
});

test("in local mode a grounded answer is shown as the AI's, an ungrounded one is replaced by the rules", async ({
  page,
  preview,
  model,
}) => {
  await rpc(preview, "saveSettings", { settings: { ai_mode: "local", ollama_url: model.origin, ollama_model: "qwen2.5:7b" } });
  await createTrip(preview, "Iceland mùa đông");
  const fact = await numberedFact(preview);
  await openAdvisor(page, preview);

  // An empty question is the rule-based explanation and never reaches the model.
  await askButton(page).click();
  const explained = answers(page).first();
  await expect(explained.getByRole("heading", { name: "Giải thích chuyến đi" })).toBeVisible();
  await expect(explained).toContainText(`Nguồn trả lời: quy tắc có cấu trúc (không dùng AI) · ${FOOTER_NOTE}`);
  await expect(explained.locator(".advisor-answer-text")).toContainText(/^Iceland: .+\n• /);
  expect(model.received).toEqual([]);

  // The model thinks until the test lets it answer: one question at a time.
  let release = () => {};
  model.hold = new Promise<void>((done) => (release = done));
  model.reply = `Bạn được lưu trú tối đa ${fact.value} ngày mỗi lần [${fact.id}].\nHãy mang theo hộ chiếu.`;
  await ask(page, "Tôi được ở bao lâu?");
  await expect(askButton(page)).toBeDisabled();
  await expect(askButton(page).getByRole("status")).toBeVisible();
  await expect.poll(() => model.received.length).toBe(1);
  release();
  model.hold = undefined;

  const grounded = answers(page).first();
  await expect(grounded.getByRole("heading", { name: "Tôi được ở bao lâu?" })).toBeVisible();
  await expect(grounded.locator(".advisor-answer-text")).toHaveText(model.reply);
  await expect(grounded.locator(".advisor-answer-footer")).toHaveText(`Nguồn trả lời: AI trên máy · ${FOOTER_NOTE}`);
  await expect(grounded.locator(".notice")).toHaveCount(0);
  await expect(askButton(page)).toBeEnabled();
  await expect(questionBox(page)).toHaveValue("");
  const [request] = model.received;
  expect(request?.path).toBe("/api/chat");
  expect(request?.body.model).toBe("qwen2.5:7b");
  expect(request?.body.messages?.map((message) => message.role)).toEqual(["system", "user"]);
  expect(request?.body.messages?.[1]?.content).toContain(`[${fact.id}] `);
  expect(request?.body.messages?.[1]?.content).toMatch(/\n\nCÂU HỎI: Tôi được ở bao lâu\?$/);

  // A fee the rules never state: the AI's text is withheld and the rules speak instead.
  model.reply = `Phí visa là 987 USD [${fact.id}].`;
  await ask(page, "Phí visa bao nhiêu?");
  const withheld = answers(page).first();
  await expect(withheld.getByRole("heading", { name: "Phí visa bao nhiêu?" })).toBeVisible();
  await expect(withheld.getByRole("alert")).toHaveText(WITHHELD);
  await expect(withheld.locator(".notice")).toHaveClass(/tone-warn/);
  await expect(withheld.locator(".advisor-answer-text")).toHaveText(await explained.locator(".advisor-answer-text").innerText());
  await expect(withheld).not.toContainText("987 USD [");
  await expect(withheld.locator(".advisor-answer-footer")).toHaveText(
    `Nguồn trả lời: quy tắc có cấu trúc (không dùng AI) · ${FOOTER_NOTE} · 1 cảnh báo kiểm tra`,
  );

  // Newest first; the earlier answers stay for the visit and go when the screen is left.
  await expect(answers(page).getByRole("heading")).toHaveText(["Phí visa bao nhiêu?", "Tôi được ở bao lâu?", "Giải thích chuyến đi"]);
  await page.getByRole("navigation", { name: "Điều hướng" }).getByRole("link", { name: "Tổng quan" }).click();
  await page.getByRole("navigation", { name: "Điều hướng" }).getByRole("link", { name: "Trợ lý AI" }).click();
  await expect(questionBox(page)).toBeVisible();
  await expect(answers(page)).toHaveCount(0);
});

test("the cloud falls back to the rules without a key, and a passport number never leaves the machine", async ({
  page,
  preview,
  model,
}) => {
  await rpc(preview, "saveSettings", { settings: { ai_mode: "cloud" } });
  await createTrip(preview, "Iceland mùa đông");
  await rpc(preview, "init", { passphrase: "hoa-sen-2026-xanh" });
  await rpc(preview, "setSecret", { name: "anthropic_api_key", value: "sk-ant-e2e-fake" });
  await rpc(preview, "lock");
  await openAdvisor(page, preview);
  await expect(page.getByText("AI đám mây (Claude)")).toBeVisible();

  // Locked vault: no key to send with, so nothing is sent.
  await ask(page, "Tôi cần chuẩn bị gì?");
  const fallback = answers(page).first();
  await expect(fallback.locator(".notice")).toHaveText(
    /^Không dùng được AI đám mây: Chưa có khóa API Claude \(lưu trong Kho bảo mật đang mở khóa\)\. Đây là phần giải thích từ quy tắc\.$/,
  );
  await expect(fallback.locator(".notice")).toHaveClass(/tone-info/);
  await expect(fallback.locator(".advisor-answer-footer")).toHaveText(`Nguồn trả lời: quy tắc có cấu trúc (không dùng AI) · ${FOOTER_NOTE}`);
  expect(model.received).toEqual([]);

  // Open vault, a key: a passport number in the question still keeps it at home.
  await rpc(preview, "unlock", { passphrase: "hoa-sen-2026-xanh" });
  await ask(page, "Hộ chiếu C1234567 của tôi còn dùng được không?");
  const guarded = answers(page).first();
  await expect(guarded.getByRole("alert")).toHaveText(SENSITIVE);
  await expect(guarded.locator(".advisor-answer-footer")).toHaveText(`Nguồn trả lời: quy tắc có cấu trúc (không dùng AI) · ${FOOTER_NOTE}`);
  expect(model.received).toEqual([]);

  // The same cloud path does answer a harmless question, so the silence above was the guard.
  model.reply = "Chúc bạn chuyến đi vui vẻ! (gợi ý)";
  await ask(page, "Nên mang gì khi đi?");
  await expect(answers(page).first().locator(".advisor-answer-footer")).toHaveText(
    `Nguồn trả lời: Claude (đám mây) · ${FOOTER_NOTE}`,
  );
  expect(model.received.map((request) => request.path)).toEqual(["/v1/messages?beta=true"]);
});
