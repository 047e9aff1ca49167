// The emergency screen (/emergency): works without trips and without a network. Without a choice
// it follows a trip (the one in progress, else the first listed) and shows its destinations with
// its insurer and contacts; picking a country shows that country alone, without personal details.
import { useState } from "preact/hooks";
import { WalletCardDialog } from "../../documents/screens/WalletCard";
import { useRuleInfo } from "../../shell/frame/coreState";
import { useWorldPickList } from "../../shell/lib/countries";
import { call } from "../../shell/rpc";
import { Button, CountryPicker, Field, Notice, PageFrame } from "../../shell/ui";
import { loadOnChange } from "../../store/screens/loadOnChange";
import { useCountryLabels } from "./countryLabels";
import { EmergencyPanel } from "./EmergencyPanel";
import type { EmergencyScreenData } from "./emergencyTypes";
import "./emergency.css";

const TITLE = "Chế độ khẩn cấp";
const DESCRIPTION =
  "Hoạt động hoàn toàn offline. Số khẩn cấp, cơ quan đại diện Việt Nam và các bước cần làm khi mất giấy tờ, điện thoại, ví hoặc gặp sự cố y tế.";

export function EmergencyScreen() {
  const [choice, setChoice] = useState<string | null>(null);
  const [cardOpen, setCardOpen] = useState(false);
  const dataVersion = useRuleInfo()?.data_version;
  const loaded = loadOnChange(
    () => call<EmergencyScreenData>("emergencyScreen", { iso3: choice }),
    [choice, dataVersion],
  );
  const world = useWorldPickList();
  const { adapters } = useCountryLabels();
  const installed = new Set(adapters.map((a) => a.iso3));
  const options = (world ?? []).filter((option) => installed.has(option.iso3));

  const screen = loaded.data;
  return (
    <PageFrame title={TITLE} description={DESCRIPTION}>
      {screen === undefined ? (
        loaded.error ? (
          <Notice kind="danger">{loaded.error}</Notice>
        ) : (
          <p class="trip-loading">Đang tải…</p>
        )
      ) : (
        <div class="emergency-screen">
          <div class="emergency-toolbar">
            <div class="emergency-picker">
              <Field label="Điểm đến" htmlFor="emergency-destination">
                <CountryPicker
                  id="emergency-destination"
                  ariaLabel="Điểm đến"
                  value={screen.picked ?? ""}
                  onChange={setChoice}
                  options={options}
                />
              </Field>
              {screen.followed && choice === null && (
                <p class="emergency-following">Theo chuyến đi: {screen.followed.title}</p>
              )}
            </div>
            {screen.card && (
              <Button variant="danger" onClick={() => setCardOpen(true)}>
                In thẻ khẩn cấp bỏ ví
              </Button>
            )}
          </div>
          <EmergencyPanel panel={screen.panel} />
          {cardOpen && screen.card && (
            <WalletCardDialog
              key={screen.card.iso3}
              iso3={screen.card.iso3}
              countryName={screen.card.country_name}
              initial={screen.card.initial}
              onClose={() => setCardOpen(false)}
            />
          )}
        </div>
      )}
    </PageFrame>
  );
}
