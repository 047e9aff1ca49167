// Letters: renderLetter's full answer (blocks, plain text, HTML) for a filled cover letter
// (goal: 0.3 ms) and for a 60-day itinerary with a plan line per day (goal: 1 ms).
#include <benchmark/benchmark.h>

#include "documents/letter_rpc.h"

namespace {

using namespace korvane;

void BM_RenderCoverLetter(benchmark::State& state) {
  Json params = {{"template_id", "cover_letter"},
                 {"lang", "en"},
                 {"values",
                  {{"applicant_name", "NGUYEN VAN AN"}, {"applicant_dob", "1990-05-12"},
                   {"passport_no", "C1234567"}, {"address", "12 Tràng Tiền, Hà Nội"},
                   {"phone", "+84 90 000 0000"}, {"email", "an@example.com"},
                   {"occupation", "Accountant"}, {"employer", "ACME Co."},
                   {"destination", "JPN"}, {"travel_from", "2026-10-01"},
                   {"travel_to", "2026-10-10"}, {"purpose", "tourism"},
                   {"plan", "Tokyo, Kyoto and Osaka; booked hotels."}, {"companions", "my wife"},
                   {"payer", "self"}, {"ties", "Stable job and family in Vietnam."},
                   {"place", "Hanoi"}, {"issue_date", "2026-09-01"}}}};
  for (auto _ : state) {
    auto answer = documents::renderLetterAnswer(params);
    if (!answer) state.SkipWithError("render failed");
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_RenderCoverLetter)->Unit(benchmark::kMicrosecond);

void BM_RenderItinerary60Days(benchmark::State& state) {
  std::string plan;
  for (int day = 0; day < 60; ++day) plan += "Tokyo | Museum, park and market | Hotel ABC Asakusa\n";
  Json params = {{"template_id", "itinerary"},
                 {"lang", "vi"},
                 {"values",
                  {{"traveller_names", "NGUYEN VAN AN, TRAN THI BINH"}, {"destination", "JPN"},
                   {"travel_from", "2026-10-01"}, {"travel_to", "2026-11-29"},
                   {"flight_in", "VN300 SGN → NRT, 23:55"}, {"flight_out", "VN301 NRT → SGN, 09:30"},
                   {"default_stay", "Hotel ABC"}, {"plan", plan}}}};
  for (auto _ : state) {
    auto answer = documents::renderLetterAnswer(params);
    if (!answer) state.SkipWithError("render failed");
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_RenderItinerary60Days)->Unit(benchmark::kMicrosecond);

}  // namespace
