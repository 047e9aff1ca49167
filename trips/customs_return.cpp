#include "trips/customs_return.h"

#include <memory>
#include <unordered_map>

#include "engine/provenance.h"
#include "rules/structure.h"
#include "rules/validate_command.h"

namespace korvane::trips {
namespace {

namespace r = rules;
using r::detail::IssueSink;
using r::detail::ObjectReader;
using r::detail::PathNode;

const r::detail::SectionRuleTypes kReturnRuleTypes{"customs", {r::RuleType::kCustoms}};

struct ReturnRuleSpec {
  bool operator()(const Json& v, const PathNode& at, IssueSink& sink, r::Rule& out) const {
    return r::detail::readRule(v, at, sink, kReturnRuleTypes, out);
  }
};

void readMembers(ObjectReader& reader, ReturnCustoms& out) {
  PathNode at{&reader.path(), "schema_version"};
  const Json* version = reader.find("schema_version");
  if (!version)
    reader.sink().add(&at, "Required");
  else if (!version->is_string() || version->get_ref<const std::string&>() != "1.0")
    reader.sink().add(&at, "schema_version must be \"1.0\"");
  out.schema_version = "1.0";
  reader.required("compiled_at", out.compiled_at, r::detail::kDate);
  reader.required("source_registry", out.source_registry,
                  r::detail::listOf(r::detail::Record<r::SourceRecord>{r::detail::readSource}, 1));
  reader.required("customs", out.customs, r::detail::listOf(ReturnRuleSpec{}, 1));
}

// What one rule cannot check alone: it must be a return rule, and its sources must exist here.
void checkSet(const ReturnCustoms& dataset, std::vector<r::Issue>& issues) {
  std::unordered_map<std::string_view, const r::SourceRecord*> sources;
  for (const r::SourceRecord& source : dataset.source_registry) sources.emplace(source.id, &source);
  for (std::size_t i = 0; i < dataset.customs.size(); ++i) {
    const r::Rule& rule = dataset.customs[i];
    std::string at = "customs." + std::to_string(i);
    if (rule.destination_country != "VNM")
      issues.push_back({at + ".destination_country", "Return rules must target VNM"});
    for (const std::string& id : rule.source_ids)
      if (!sources.contains(id)) issues.push_back({at + ".source_ids", "Unknown source " + id});
  }
}

constexpr const char* kUnavailableVi =
    "Không đọc được dữ liệu hải quan khi về Việt Nam đi kèm chương trình (dữ liệu bị lỗi), nên "
    "chưa thể hiển thị. Hãy kiểm tra trang hải quan chính thức.";

}  // namespace

ReturnCustomsValidation validateReturnCustoms(const Json& document) {
  ReturnCustomsValidation result;
  IssueSink sink;
  PathNode root{};
  ReturnCustoms dataset;
  ObjectReader reader(document, root, sink);
  if (!reader.ok()) return {std::nullopt, sink.take()};
  readMembers(reader, dataset);
  result.issues = sink.take();
  if (!result.issues.empty()) return result;
  checkSet(dataset, result.issues);
  if (result.issues.empty()) result.dataset = std::move(dataset);
  return result;
}

ReturnCustomsValidation validateReturnCustomsText(std::string_view text) {
  auto document = r::parseAdapterText(text);
  if (!document) return {std::nullopt, {{"", document.error().message}}};
  return validateReturnCustoms(*document);
}

ReturnCustomsSet::ReturnCustomsSet(ReturnCustoms dataset)
    : dataset_(std::move(dataset)), list_(dataset_.customs) {}

const r::SourceRecord* ReturnCustomsSet::source(std::string_view id) const {
  for (const r::SourceRecord& record : dataset_.source_registry)
    if (record.id == id) return &record;
  return nullptr;
}

Result<std::shared_ptr<const ReturnCustomsSet>> loadReturnCustoms(std::string_view text) {
  ReturnCustomsValidation validation = validateReturnCustomsText(text);
  if (!validation.dataset) {
    std::string detail;
    for (const r::Issue& issue : validation.issues)
      detail += "\n  - " + rules::oneLine(issue.path) + ": " + rules::oneLine(issue.message);
    return makeError("return_customs_invalid", std::string(kUnavailableVi) + detail);
  }
  return std::shared_ptr<const ReturnCustomsSet>(
      std::make_shared<ReturnCustomsSet>(std::move(*validation.dataset)));
}

const Result<std::shared_ptr<const ReturnCustomsSet>>& returnCustoms() {
  static const Result<std::shared_ptr<const ReturnCustomsSet>> set =
      loadReturnCustoms(kReturnCustomsDocument);
  return set;
}

Json returnCustomsJson(const ReturnCustomsSet& set, std::string_view query, Instant now) {
  engine::SourceFinder sources = [&set](std::string_view id) { return set.source(id); };
  Json rows = Json::array();
  for (const r::Rule* rule : set.list().filter(query)) {
    Json row = customsRowJson(*rule);
    row["provenance"] = engine::toJson(engine::buildProvenance(*rule, sources, now));
    rows.push_back(std::move(row));
  }
  return Json{{"compiled_at", set.dataset().compiled_at}, {"rows", std::move(rows)}};
}

int runValidateReturnCustoms(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  return r::runValidateDataset(
      args, "return-customs",
      [](const std::string& text) {
        auto validation = validateReturnCustomsText(text);
        r::DatasetCheck check{std::move(validation.issues), std::nullopt};
        if (validation.dataset)
          check.summary = std::to_string(validation.dataset->source_registry.size()) +
                          " sources, " + std::to_string(validation.dataset->customs.size()) +
                          " rules";
        return check;
      },
      out, err);
}

}  // namespace korvane::trips
