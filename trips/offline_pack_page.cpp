/*
 * Wraps section markup that is already built in a complete HTML document: a head with the escaped
 * title, a viewport tag and the embedded style sheet, then the body inside main, then a fixed
 * disclaimer footer. The styles ride inside the page, so nothing is fetched when it is shown.
 */
#include "trips/offline_pack_page.h"

#include "trips/offline_pack.h"

namespace korvane::trips {
namespace {

// Inline style sheet. The print media rule drops backgrounds and shadows and turns the banner text
// black, so the page prints legibly on white paper.
constexpr std::string_view kStyle = R"(
body{margin:0;background:#f1f5f9;color:#0f172a;font:15px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif}
main{max-width:860px;margin:0 auto;padding:0 12px 24px}
.band{background:#146b8a;color:#fff;padding:20px 16px;margin:0 -12px 16px}
.band h1{margin:0 0 6px;font-size:24px}
.band p{margin:4px 0}
.band .muted{color:#e2e8f0}
.card{background:#fff;border-radius:12px;padding:16px;margin:0 0 16px;box-shadow:0 1px 3px rgba(15,23,42,.12)}
.card h2{margin:0 0 10px;font-size:19px}
.dest{border:1px solid #cbd5e1;border-radius:10px;padding:12px;margin:0 0 12px}
.dest h3{margin:0 0 6px;font-size:16px}
.muted{color:#64748b;font-size:13px}
.warn{color:#92400e;background:#fef3c7;border-left:4px solid #f59e0b;padding:6px 10px;border-radius:6px}
.sos{color:#b91c1c;font-size:20px;font-weight:700}
.checklist{list-style:none;padding-left:0}
table{width:100%;border-collapse:collapse}
th,td{text-align:left;vertical-align:top;border-bottom:1px solid #e2e8f0;padding:6px}
details{margin:6px 0}
summary{cursor:pointer;font-weight:600}
a{color:#146b8a;word-break:break-all}
footer{color:#64748b;font-size:13px;text-align:center;padding:12px}
@media print{body,.band,.card,.warn{background:none!important;box-shadow:none!important}.band,.band .muted{color:#000}}
)";

}  // namespace

std::string packPage(std::string_view title, std::string_view body) {
  // Only the title is escaped here, and inside <title> it also gets the fixed product suffix.
  std::string page =
      "<!doctype html>\n<html lang=\"vi\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      escapeHtml(title) + " — Gói chuyến đi Korvane</title>\n<style>" + std::string(kStyle) +
      "</style>\n</head>\n<body>\n<main>\n";
  // The body is appended verbatim, so callers must already have escaped every value in it.
  page += body;
  // The footer goes on every page, after the sections and before main closes.
  page +=
      "<footer>Korvane không phải cơ quan cấp visa và không bảo đảm kết quả xét duyệt. Luôn đối "
      "chiếu nguồn chính thức.</footer>\n</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace korvane::trips
