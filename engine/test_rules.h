// Small typed rules and sources for engine tests (header-only; not part of the core library).
//
// Each builder returns a valid-looking rule of one type with the fields a test usually varies;
// tests then set what they need directly on the struct.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/matching.h"

namespace korvane::engine::testing {

namespace r = rules;

inline r::SourceRecord source(std::string id, r::SourceTier tier,
                              std::optional<std::string> last_verified_at = std::nullopt,
                              r::SourceHealth health = r::SourceHealth::kOk) {
  r::SourceRecord s;
  s.id = std::move(id);
  s.country = "XKV";
  s.tier = tier;
  s.last_verified_at = std::move(last_verified_at);
  s.health = health;
  return s;
}

// Owns source records and answers lookups like the rule store does.
struct Sources {
  std::map<std::string, r::SourceRecord, std::less<>> records;
  void add(r::SourceRecord s) { records[s.id] = std::move(s); }
  SourceFinder finder() const {
    return [this](std::string_view id) -> const r::SourceRecord* {
      auto it = records.find(id);
      return it == records.end() ? nullptr : &it->second;
    };
  }
};

inline r::Rule baseRule(std::string id, r::RuleDetails details) {
  r::Rule rule;
  rule.rule_id = std::move(id);
  rule.passport_country = "VNM";
  rule.destination_country = "XKV";
  rule.valid_from = "2024-01-01";
  rule.source_ids = {"XKV.a"};
  rule.title_vi = "Quy tắc " + rule.rule_id;
  rule.details = std::move(details);
  rule.rule_type = static_cast<r::RuleType>(rule.details.index());
  return rule;
}

inline r::Rule visaRule(std::string id, std::optional<bool> required,
                        std::optional<r::Int> max_stay = std::nullopt) {
  r::VisaDetails visa;
  visa.visa_required = required;
  visa.visa_type = required.value_or(false) ? r::VisaKind::kStickerVisa : r::VisaKind::kVisaFree;
  visa.max_stay_days = max_stay;
  return baseRule(std::move(id), visa);
}

inline r::HoldsAnyCondition holds(std::vector<r::HeldDocument> documents, std::string label,
                                  std::optional<r::Int> expired_years = std::nullopt) {
  return r::HoldsAnyCondition{std::move(documents), expired_years, std::move(label)};
}

inline Profile profile() {
  Profile p;
  p.passport_country = "VNM";
  p.destination_country = "XKV";
  return p;
}

inline Context context(Profile p, std::string date, const Sources& sources,
                       std::string now = "2026-10-08T00:00:00.000Z") {
  return Context{std::move(p), std::move(date), *parseTimestamp(now), sources.finder()};
}

}  // namespace korvane::engine::testing
