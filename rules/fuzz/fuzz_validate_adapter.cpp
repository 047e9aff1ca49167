// libFuzzer entry: any bytes through the adapter text parser and validateAdapter. Besides
// crashes and sanitizer findings, it stops on broken promises of the validator: `ok` exactly when
// there are no issues, and a validated adapter survives its own JSON form unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/adapter_json.h"
#include "rules/validator.h"

using namespace korvane;
using namespace korvane::rules;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto document = parseAdapterText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  ValidationResult result = validateAdapter(*document);
  if (result.ok != result.issues.empty()) std::abort();
  if (result.ok && !result.adapter) std::abort();
  (void)validationErrorMessage(readableIso3(*document), result.issues);
  if (!result.adapter) return 0;
  Json normalised = toJson(*result.adapter);
  (void)dumpJson(normalised);
  (void)allRules(*result.adapter);
  ValidationResult again = validateAdapter(normalised);
  if (!again.adapter || toJson(*again.adapter) != normalised) std::abort();
  if (again.issues.size() != result.issues.size()) std::abort();
  return 0;
}
