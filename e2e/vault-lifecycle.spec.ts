import { test, expect } from "./fixtures";
import type { Page } from "@playwright/test";

const CODE = "Hà Nội 2026";
const NEW_CODE = "Sài Gòn 1975";

async function openVaultPage(app: Page): Promise<void> {
  await app.getByRole("link", { name: "Kho bảo mật" }).click();
  await expect(app.getByRole("heading", { name: "Kho bảo mật", level: 1 })).toBeVisible();
}

async function unlockWith(app: Page, code: string): Promise<void> {
  await app.getByLabel("Mã PIN hoặc mật khẩu", { exact: true }).fill(code);
  await app.getByRole("button", { name: "Mở khóa", exact: true }).click();
}

test("create, lock from the sidebar, unlock, change the code, wipe", async ({ app }) => {
  app.on("dialog", (dialog) => void dialog.accept());
  await openVaultPage(app);

  // Create: the rule and the repeat are checked before anything is written.
  await expect(app.getByRole("heading", { name: "Tạo Kho bảo mật" })).toBeVisible();
  await expect(app.getByText("Giấy tờ được mã hóa AES-256 và chỉ lưu trên máy này.")).toBeVisible();
  const create = app.getByRole("button", { name: "Tạo kho", exact: true });
  await expect(create).toBeDisabled();
  await app.getByLabel("Mã PIN hoặc mật khẩu", { exact: true }).fill("123456");
  await app.getByLabel("Nhập lại", { exact: true }).fill("123456");
  await create.click();
  await expect(app.getByRole("alert")).toHaveText("Mã quá dễ đoán (lặp lại hoặc liên tiếp).");
  await app.getByLabel("Mã PIN hoặc mật khẩu", { exact: true }).fill(CODE);
  await app.getByLabel("Nhập lại", { exact: true }).fill(`${CODE}!`);
  await create.click();
  await expect(app.getByRole("alert")).toHaveText("Hai lần nhập không khớp.");
  await app.getByLabel("Nhập lại", { exact: true }).fill(CODE);
  await create.click();
  await expect(app.getByText("0 giấy tờ đã mã hóa")).toBeVisible();
  await expect(app.getByText("Kho trống. Thêm giấy tờ từ mục Giấy tờ của một chuyến đi.")).toBeVisible();
  await expect(app.getByText("Khóa dữ liệu ngẫu nhiên, được bọc bằng khóa dẫn xuất từ mã của bạn (PBKDF2-SHA256, 600.000 vòng).")).toBeVisible();

  // Lock from the sidebar; a wrong code, then the right one.
  await app.getByRole("button", { name: /Kho đang mở/ }).click();
  await expect(app.getByRole("heading", { name: "Mở khóa Kho bảo mật" })).toBeVisible();
  await expect(app.getByText("Kho đang khóa", { exact: true })).toBeVisible();
  await unlockWith(app, "sai mã rồi");
  await expect(app.getByRole("alert")).toHaveText("Mã PIN/mật khẩu không đúng.");
  await unlockWith(app, CODE);
  await expect(app.getByText("0 giấy tờ đã mã hóa")).toBeVisible();

  // Change the code: a wrong current code is refused, then the change succeeds.
  await app.getByLabel("Mã hiện tại", { exact: true }).fill("sai mã rồi");
  await app.getByLabel("Mã mới", { exact: true }).fill(NEW_CODE);
  await app.getByRole("button", { name: "Đổi mã", exact: true }).click();
  await expect(app.getByRole("alert")).toHaveText("Mã PIN/mật khẩu không đúng");
  await app.getByLabel("Mã hiện tại", { exact: true }).fill(CODE);
  await app.getByRole("button", { name: "Đổi mã", exact: true }).click();
  await expect(app.getByText("Đã đổi mã. Giấy tờ không cần mã hóa lại.")).toBeVisible();
  await expect(app.getByLabel("Mã hiện tại", { exact: true })).toHaveValue("");
  await expect(app.getByLabel("Mã mới", { exact: true })).toHaveValue("");

  // The old code no longer opens the vault; the new one does.
  await app.getByRole("button", { name: "Khóa ngay", exact: true }).click();
  await unlockWith(app, CODE);
  await expect(app.getByRole("alert")).toHaveText("Mã PIN/mật khẩu không đúng.");
  await unlockWith(app, NEW_CODE);
  await expect(app.getByText("0 giấy tờ đã mã hóa")).toBeVisible();

  // Wiping the vault leaves nothing to unlock: the gate offers to create one.
  await app.getByRole("button", { name: "Xóa toàn bộ kho", exact: true }).click();
  await expect(app.getByRole("heading", { name: "Tạo Kho bảo mật" })).toBeVisible();
  await expect(app.getByText("Chưa tạo kho bảo mật", { exact: true })).toBeVisible();
});
