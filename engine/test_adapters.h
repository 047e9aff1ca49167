// Fixture adapters for engine tests and benchmarks, written as JSON rules over
// rules/testdata/basic.json (header-only; not part of the core library).
//
// rule() fills the common members of one rule; adapterWith() replaces the rule sections of the
// basic fixture; storeOf() validates documents into a RuleStore (an invalid fixture fails the
// test loudly through the returned error).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rules/rule_store.h"
#include "rules/test_fixtures.h"

namespace korvane::engine::testing {

// One rule of `type` for destination XKV, passport VNM, with `extra` merged in (extra members
// win, so tests can override selectors, status or dates).
inline Json rule(const std::string& id, const std::string& type, Json extra) {
  if (!extra.is_object()) extra = Json::object();
  Json r = {{"rule_id", "XKV." + id},
            {"version", 1},
            {"passport_country", "VNM"},
            {"destination_country", "XKV"},
            {"status", "active"},
            {"valid_from", "2024-01-01"},
            {"source_ids", Json::array({"XKV.immigration"})},
            {"review_status", "unverified"},
            {"title_vi", "Quy tắc " + id},
            {"summary_vi", "Tóm tắt " + id},
            {"rule_type", type}};
  for (auto& [key, value] : extra.items()) r[key] = value;
  return r;
}

inline Json visaJson(const std::string& id, Json visa, Json extra = Json::object()) {
  if (!extra.is_object()) extra = Json::object();
  if (visa.is_object()) extra.update(visa);
  return rule(id, "visa", std::move(extra));
}

inline Json routeJson(const std::string& key, Json route, Json extra = Json::object()) {
  Json body = {{"route_key", key},
               {"name_vi", "Tuyến " + key},
               {"channel", "vac"},
               {"grants", "sticker_visa"},
               {"official_url", "https://immigration.example.org/" + key},
               {"steps_vi", Json::array()}};
  if (route.is_object()) body.update(route);
  if (!extra.is_object()) extra = Json::object();
  extra["route"] = body;
  return rule("route." + key, "application_channel", std::move(extra));
}

inline Json feeJson(const std::string& id, Json fee, Json extra = Json::object()) {
  Json body = {{"route_key", nullptr},     {"kind", "government"},     {"payer", "all"},
               {"child_age_max", nullptr}, {"child_age_min", nullptr}, {"amount", 10},
               {"currency", "USD"},        {"label_vi", "Lệ phí"}};
  if (fee.is_object()) body.update(fee);
  if (!extra.is_object()) extra = Json::object();
  extra["fee"] = body;
  return rule("fee." + id, "fee", std::move(extra));
}

inline Json documentJson(const std::string& key, Json document, Json extra = Json::object()) {
  Json body = {{"doc_key", key},
               {"name_vi", "Giấy tờ " + key},
               {"level", "required"},
               {"category", "other"},
               {"route_keys", Json::array()}};
  if (document.is_object()) body.update(document);
  if (!extra.is_object()) extra = Json::object();
  extra["document"] = body;
  return rule("doc." + key, "document", std::move(extra));
}

inline Json passportJson(int days, const std::string& basis) {
  return rule("passport.validity", "passport_validity",
              {{"passport_country", nullptr},
               {"passport_validity_days", days},
               {"passport_validity_basis", basis}});
}

struct Sections {
  Json entry_rules = Json::array();
  Json application_routes = Json::array();
  Json fees = Json::array();
  Json document_rules = Json::array();
  Json arrival_forms = Json::array();
  Json transit_rules = Json::array();
  Json customs = Json::array();
  Json medicines = Json::array();
};

// The basic fixture (XKV, "Korvania") with its rule sections replaced, re-homed under `iso3`.
inline Json adapterWith(const Sections& s, const std::string& iso3 = "XKV",
                        const std::string& name_vi = "Korvania") {
  Json doc = rules::testing::fixture("basic");
  doc["entry_rules"] = s.entry_rules;
  doc["application_routes"] = s.application_routes;
  doc["fees"] = s.fees;
  doc["document_rules"] = s.document_rules;
  doc["arrival_forms"] = s.arrival_forms;
  doc["transit_rules"] = s.transit_rules;
  doc["customs"] = s.customs;
  doc["medicines"] = s.medicines;
  if (iso3 == "XKV") return doc;
  std::string slug = iso3;
  for (auto& c : slug) c = static_cast<char>(c - 'A' + 'a');
  return rules::testing::withCountry(doc, iso3, slug, name_vi);
}

inline Result<std::shared_ptr<const rules::RuleStore>> storeOf(std::vector<Json> documents) {
  return rules::buildRuleStore(documents, "test");
}

}  // namespace korvane::engine::testing
