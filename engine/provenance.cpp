#include "engine/provenance.h"

#include <algorithm>
#include <chrono>

#include "rules/adapter_json.h"

namespace korvane::engine {
namespace {

using rules::ReviewStatus;
using rules::SourceHealth;
using rules::SourceTier;

constexpr std::int64_t kDayMs = 86'400'000;

// Milliseconds since the epoch; 0 for an absent or unparseable stamp (a bare date counts too).
std::int64_t stampMs(const std::optional<std::string>& stamp) {
  if (!stamp) return 0;
  auto instant = parseTimestamp(*stamp);
  if (!instant) instant = parseIsoDate(*stamp);
  return instant ? instant->time_since_epoch().count() : 0;
}

std::vector<const rules::SourceRecord*> reviewPool(
    const std::vector<const rules::SourceRecord*>& cited) {
  std::vector<const rules::SourceRecord*> pool;
  for (const auto* source : cited)
    if (source->tier == SourceTier::kA || source->tier == SourceTier::kB) pool.push_back(source);
  return pool.empty() ? cited : pool;
}

}  // namespace

ReviewStatus effectiveReviewStatus(const rules::Rule& rule,
                                   const std::vector<const rules::SourceRecord*>& cited,
                                   Instant now) {
  if (rule.review_status != ReviewStatus::kVerified &&
      rule.review_status != ReviewStatus::kCrossVerified)
    return rule.review_status;
  const auto pool = reviewPool(cited);
  const bool all_unreachable = std::all_of(pool.begin(), pool.end(), [](const auto* s) {
    return s->health == SourceHealth::kUnreachable;
  });
  if (pool.empty() || all_unreachable) return ReviewStatus::kOfficialOutdatedRisk;
  const std::int64_t period = rules::reviewPeriodDays(rule.effectivePriority()) * kDayMs;
  std::int64_t last_check = stampMs(rule.reviewed_at);
  bool changed = false;
  for (const auto* source : pool) {
    last_check = std::max(last_check, stampMs(source->last_verified_at));
    changed = changed || source->health == SourceHealth::kChanged;
  }
  if (last_check == 0 || now.time_since_epoch().count() - last_check > period || changed)
    return ReviewStatus::kOfficialOutdatedRisk;
  return rule.review_status;
}

Provenance buildProvenance(const rules::Rule& rule, const SourceFinder& sources, Instant now) {
  Provenance p;
  p.rule_id = rule.rule_id;
  p.version = rule.version;
  p.review_status = rule.review_status;
  p.valid_from = rule.valid_from;
  p.valid_until = rule.valid_until;
  p.reviewed_at = rule.reviewed_at;
  for (const auto& id : rule.source_ids)
    if (const auto* source = sources ? sources(id) : nullptr) p.sources.push_back(source);
  for (const auto* source : p.sources)
    if (rules::tierRank(source->tier) > rules::tierRank(p.best_tier)) p.best_tier = source->tier;
  p.effective_review_status = effectiveReviewStatus(rule, p.sources, now);
  return p;
}

Json toJson(const Provenance& p) {
  Json sources = Json::array();
  for (const auto* source : p.sources) sources.push_back(rules::toJson(*source));
  return Json{{"rule_id", p.rule_id},
              {"version", p.version},
              {"review_status", rules::toText(p.review_status)},
              {"effective_review_status", rules::toText(p.effective_review_status)},
              {"valid_from", p.valid_from},
              {"valid_until", p.valid_until ? Json(*p.valid_until) : Json()},
              {"reviewed_at", p.reviewed_at ? Json(*p.reviewed_at) : Json()},
              {"sources", std::move(sources)},
              {"best_tier", rules::toText(p.best_tier)}};
}

}  // namespace korvane::engine
