// The emergency panel: per destination the local numbers and the Vietnamese missions, the
// citizen-protection hotline with the trip's insurer and contacts, and the guides. It draws what
// the core built; phone texts stay plain text (some are sentences, not numbers).
import { Card, Disclosure } from "../../shell/ui";
import type { EmergencyCountryCard, EmergencyMission, EmergencyPanelData } from "./emergencyTypes";
import "./emergency.css";

function MissionBlock({ mission }: { mission: EmergencyMission }) {
  return (
    <li class="emergency-mission">
      <p class="emergency-mission-name">{mission.name_vi}</p>
      <p class="emergency-mission-address">{mission.address}</p>
      <p class="emergency-mission-phone">
        {mission.phone}
        {mission.emergency_phone && (
          <>
            {" · Khẩn: "}
            <span class="emergency-urgent">{mission.emergency_phone}</span>
          </>
        )}
      </p>
    </li>
  );
}

function CountryCard({ card }: { card: EmergencyCountryCard }) {
  const headingId = `emergency-country-${card.iso3}`;
  return (
    <Card as="section" class="emergency-country" aria-labelledby={headingId}>
      <h2 id={headingId} class="emergency-country-name">
        <span class="flag" aria-hidden="true">
          {card.flag}
        </span>{" "}
        {card.name_vi}
      </h2>
      <ul class="emergency-tiles">
        {card.tiles.map((tile) => (
          <li key={tile.label_vi} class="emergency-tile">
            <span class="emergency-tile-label">{tile.label_vi}</span>
            <span class="emergency-tile-number">{tile.number}</span>
          </li>
        ))}
      </ul>
      {card.missions.length > 0 && (
        <ul class="emergency-missions">
          {card.missions.map((mission) => (
            <MissionBlock key={mission.name_vi} mission={mission} />
          ))}
        </ul>
      )}
    </Card>
  );
}

export function EmergencyPanel({ panel }: { panel: EmergencyPanelData }) {
  return (
    <div class="emergency-panel">
      {panel.cards.map((card) => (
        <CountryCard key={card.iso3} card={card} />
      ))}
      <Card as="section" class="emergency-hotline" aria-labelledby="emergency-hotline-title">
        <h2 id="emergency-hotline-title" class="emergency-hotline-title">
          {panel.hotline.name_vi}
        </h2>
        <p class="emergency-hotline-number">{panel.hotline.number}</p>
        {panel.insurance_line && <p class="emergency-personal">{panel.insurance_line}</p>}
        {panel.contact_lines.map((line, index) => (
          <p key={index} class="emergency-personal">
            {line}
          </p>
        ))}
      </Card>
      <div class="emergency-guides">
        {panel.guides.map((guide) => (
          <Disclosure key={guide.id} summary={guide.title_vi}>
            <ol class="emergency-steps">
              {guide.steps_vi.map((step, index) => (
                <li key={index}>{step}</li>
              ))}
            </ol>
          </Disclosure>
        ))}
      </div>
    </div>
  );
}
