/*
 * Tests the wallet card model, value parsing, phrase-table checks, the shipped table's contents
 * and scripts, and the two RPC methods. Most cases build cards from the built-in rule store and
 * the embedded table through cardFor and compare lines flattened by render. The RPC fixture
 * registers the methods on a dispatcher backed by an ActiveSet over the built-in store and calls
 * them through handleJson with a full request envelope.
 */
#include "documents/phrase_card.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <functional>
#include <map>
#include <set>

#include "api/dispatcher.h"
#include "documents/phrase_card_rpc.h"
#include "rules/built_in.h"

namespace korvane::documents {
namespace {

const PhraseTable& shipped() {
  const auto& table = phraseTable();
  // Records a failure with the parse message when the embedded table does not parse; every test
  // reads the table through here.
  EXPECT_TRUE(table.ok()) << (table ? "" : table.error().message);
  return *table;
}

const rules::Country& builtIn(std::string_view iso3) {
  const auto& store = rules::builtInStore();
  EXPECT_TRUE(store.ok());
  const rules::Adapter* adapter = (*store)->getAdapter(iso3);
  // A country with no built-in adapter is reported with its ISO3 code.
  EXPECT_NE(adapter, nullptr) << iso3;
  return adapter->country;
}

Json cardFor(std::string_view iso3, const CardValues& values = {}, std::string_view language = "") {
  auto card = walletCard(builtIn(iso3), shipped(), values, language);
  EXPECT_TRUE(card.ok()) << (card ? "" : card.error().message);
  // On failure the message is reported and a default Json returned, so the expectations that
  // follow fail rather than stop the run.
  return card ? *card : Json();
}

// A line's segments joined, with bold parts marked as *x*.
std::string render(const Json& line) {
  std::string out;
  for (const Json& part : line)
    out += part["bold"].get<bool>() ? "*" + part["text"].get<std::string>() + "*"
                                    : part["text"].get<std::string>();
  return out;
}

std::vector<std::string> codes(const Json& languages) {
  std::vector<std::string> out;
  // Collects the code of each entry, in the shape used both by a card's languages and by the
  // cardLanguages method.
  for (const Json& language : languages) out.push_back(language["code"]);
  return out;
}

// ---- the card model ----

TEST(WalletCardTest, CountriesWithoutALocalLanguageGetAnEnglishCardInBold) {
  // Each of these yields no card language, so there is no local column and every English row is
  // bold.
  for (const char* iso3 : {"GBR", "AUS", "NZL", "MDV", "ZAF"}) {
    SCOPED_TRACE(iso3);
    Json card = cardFor(iso3);
    EXPECT_TRUE(card["languages"].empty());
    EXPECT_TRUE(card["language"].is_null());
    EXPECT_EQ(card["phrases"]["heading"], "English");
    for (const Json& row : card["phrases"]["rows"]) {
      EXPECT_TRUE(row["local"].is_null());
      EXPECT_TRUE(row["english"]["bold"].get<bool>());
    }
  }
}

TEST(WalletCardTest, LanguagesFollowTheMapOrderAndTheChoice) {
  // Expected lists follow the map's order for each country; XXX is absent from the map and gets
  // none.
  const struct {
    const char* iso3;
    std::vector<std::string> languages;
  } cases[] = {{"CHE", {"de", "fr"}},
               {"KAZ", {"kk", "ru"}},
               {"MAC", {"yue", "pt"}},
               {"JPN", {"ja"}},
               {"XXX", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iso3);
    std::vector<std::string> got;
    for (const PhraseLanguage* language : cardLanguages(shipped(), c.iso3))
      got.push_back(language->code);
    EXPECT_EQ(got, c.languages);
  }

  Json swiss = cardFor("CHE");
  EXPECT_EQ(codes(swiss["languages"]), (std::vector<std::string>{"de", "fr"}));
  EXPECT_EQ(swiss["phrases"]["heading"], "Tiếng Đức · English");
  EXPECT_EQ(swiss["phrases"]["rows"][0]["local"]["text"], "Bitte helfen Sie mir.");
  EXPECT_FALSE(swiss["phrases"]["rows"][0]["english"]["bold"].get<bool>());
  Json french = cardFor("CHE", {}, "fr");
  EXPECT_EQ(french["phrases"]["heading"], "Tiếng Pháp · English");
  EXPECT_EQ(french["phrases"]["rows"][0]["local"]["lang"], "fr");
  // Japanese exists in the table but is not offered for Switzerland, so the choice is a bad_params
  // error.
  EXPECT_EQ(walletCard(builtIn("CHE"), shipped(), {}, "ja").error().code, "bad_params");
}

TEST(WalletCardTest, ArabicLinesAreRightToLeftAndTagged) {
  Json card = cardFor("SAU");
  EXPECT_EQ(card["phrases"]["rows"][0]["local"],
            (Json{{"text", "من فضلك، ساعدني."}, {"lang", "ar"}, {"rtl", true}}));
  Json japan = cardFor("JPN");
  // The direction flag comes from the record, so a left-to-right script keeps rtl false.
  EXPECT_EQ(japan["phrases"]["rows"][0]["local"]["rtl"], false);
  EXPECT_EQ(japan["phrases"]["rows"][0]["local"]["lang"], "ja");
}

TEST(WalletCardTest, TakeMeOnlyWithAnAddress) {
  auto keys = [](const Json& card) {
    std::vector<std::string> out;
    for (const Json& row : card["phrases"]["rows"]) out.push_back(row["key"]);
    return out;
  };
  std::vector<std::string> base = {"help", "ambulance", "police", "vietnamese_citizen"};
  CardValues named;
  named.stay_name = "Hotel Sakura";
  // A stay name alone does not add take_me; only the address does, and its row then lands fifth.
  EXPECT_EQ(keys(cardFor("JPN", named)), base);
  CardValues addressed;
  addressed.stay_address = "東京都台東区1-2-3";
  base.push_back("take_me");
  Json card = cardFor("JPN", addressed);
  EXPECT_EQ(keys(card), base);
  EXPECT_EQ(card["phrases"]["rows"][4]["vietnamese"], "Xin hãy đưa tôi đến địa chỉ này.");
  // With an address but no stay name, the address prints plain with no leading space.
  EXPECT_EQ(render(card["front"]["personal"][0]), "Nơi ở / Staying at: 東京都台東区1-2-3");
}

TEST(WalletCardTest, AllergyAndConditionBoxesKeepTickOrderAndFreeText) {
  CardValues values;
  values.allergens = {"peanuts"};
  values.allergy_other = "shellfish";
  Json card = cardFor("JPN", values);
  // Both boxes keep the typed "shellfish" untranslated after the ticked names.
  EXPECT_EQ(card["phrases"]["allergies"]["english"], "I am allergic to: Peanuts, shellfish");
  EXPECT_EQ(card["phrases"]["allergies"]["local"]["text"],
            "私は次のものにアレルギーがあります： ピーナッツ（落花生）, shellfish");
  EXPECT_TRUE(card["phrases"]["conditions"].is_null());

  values = {};
  values.conditions = {"pregnant", "asthma"};
  // The card for GBR has no local language, so the box's local member is null; conditions keep
  // tick order, pregnant before asthma.
  card = cardFor("GBR", values);
  EXPECT_TRUE(card["phrases"]["allergies"].is_null());
  EXPECT_EQ(card["phrases"]["conditions"],
            (Json{{"local", nullptr}, {"english", "I have: I am pregnant, Asthma"}}));
  values = {};
  values.condition_other = "Epilepsy";
  // Free text alone is enough to produce a box, here with the German lead phrase.
  EXPECT_EQ(cardFor("DEU", values)["phrases"]["conditions"]["local"]["text"], "Ich habe: Epilepsy");
}

// Builds a made-up country whose missions are numbered from 0; only mission 0 gets an emergency
// phone, and tourist_police is set only when asked for.
rules::Country fixtureCountry(std::size_t missions, bool tourist_police) {
  rules::Country country;
  country.iso3 = "USA";
  country.name = "Korvania";
  country.name_vi = "Korvania";
  country.flag = "🏳";
  // The fourth and fifth emergency-number members start empty.
  country.emergency_numbers = {"110", "119", "118", std::nullopt, std::nullopt};
  if (tourist_police) country.emergency_numbers.tourist_police = "1155";
  for (std::size_t i = 0; i < missions; ++i)
    country.vn_missions.push_back({"Sứ quán " + std::to_string(i), "City",
                                   "Street " + std::to_string(i), "+1 " + std::to_string(i),
                                   i == 0 ? std::optional<std::string>("+1 999") : std::nullopt,
                                   std::nullopt, std::nullopt});
  return country;
}

TEST(WalletCardTest, FrontShowsAtMostTwoMissionsOrTheHotlineSentence) {
  auto three = walletCard(fixtureCountry(3, false), shipped(), {}, "");
  ASSERT_TRUE(three.ok());
  const Json& front = (*three)["front"];
  // Three missions in, two out, in record order; only the first phone line shows an emergency
  // number.
  ASSERT_EQ(front["missions"].size(), 2u);
  EXPECT_EQ(render(front["missions"][0][2]), "*+1 0* · Khẩn / Emergency: *+1 999*");
  EXPECT_EQ(render(front["missions"][1][2]), "*+1 1*");
  EXPECT_TRUE(front["no_mission"].is_null());
  EXPECT_TRUE(front["tourist_police"].is_null());
  EXPECT_EQ(render(front["hotline"]),
            "Bảo hộ công dân / Citizen protection hotline: *+84 981 84 84 84*");
  EXPECT_EQ(cardFor("USA")["front"]["missions"].size(), 2u);  // the shipped adapter lists three

  // Greece covers the no-mission sentence, a tourist police line and the flag-prefixed bilingual
  // heading.
  Json greece = cardFor("GRC");
  EXPECT_TRUE(greece["front"]["missions"].empty());
  EXPECT_EQ(greece["front"]["no_mission"],
            "Không có tại nước này — gọi tổng đài bảo hộ công dân bên dưới.");
  EXPECT_EQ(render(greece["front"]["tourist_police"]), "Cảnh sát du lịch / Tourist police: *1571*");
  EXPECT_EQ(greece["front"]["heading"], "🇬🇷 Hy Lạp · Greece");
  EXPECT_EQ(greece["front"]["numbers"][1],
            (Json{{"label", "Cấp cứu / Ambulance"}, {"number", "166"}}));
}

TEST(WalletCardTest, PersonalLinesOnlyForFilledValues) {
  // A card with no values has no personal lines at all.
  EXPECT_TRUE(cardFor("JPN")["front"]["personal"].empty());
  CardValues v;
  v.full_name = "NGUYEN VAN AN";
  v.contact_phone = "+84 90 000 0000";
  v.insurer = "Bảo Việt";
  v.insurance_hotline = "1900 0000";
  v.policy_ref = "P-77";
  v.blood_type = "O+";
  Json lines = cardFor("JPN", v)["front"]["personal"];
  std::vector<std::string> rendered;
  for (const Json& line : lines) rendered.push_back(render(line));
  // No stay values, so no Staying at line; the contact has only a phone and prints without bold;
  // the insurer is bold, followed by the hotline and the policy number.
  EXPECT_EQ(rendered, (std::vector<std::string>{
                          "Họ tên / Name: *NGUYEN VAN AN* · Quốc tịch / Nationality: *Vietnamese*",
                          "Liên hệ khẩn / Emergency contact: +84 90 000 0000",
                          "Bảo hiểm / Insurance: *Bảo Việt* 1900 0000 · No. P-77",
                          "Nhóm máu / Blood type: *O+*"}));
}

TEST(WalletCardTest, ValuesAreCheckedAndTrimmed) {
  // Covers trimming, a repeated key kept once in first-seen order, a valid blood type and null
  // treated as absent.
  auto values = cardValuesFromJson(Json{{"full_name", "  An  "},
                                        {"allergens", {"seafood", "peanuts", "seafood"}},
                                        {"blood_type", "AB-"},
                                        {"policy_ref", nullptr}});
  ASSERT_TRUE(values.ok());
  EXPECT_EQ(values->full_name, "An");
  EXPECT_EQ(values->allergens, (std::vector<std::string>{"seafood", "peanuts"}));
  // Each case breaks a different rule: wrong type, unknown blood type, a condition key in the
  // allergen list, text where a list is required, and an array instead of an object.
  const Json bad[] = {Json{{"full_name", 3}}, Json{{"blood_type", "C+"}},
                      Json{{"allergens", {"diabetes"}}}, Json{{"conditions", "asthma"}},
                      Json::array()};
  for (const Json& value : bad) {
    auto result = cardValuesFromJson(value);
    ASSERT_FALSE(result.ok()) << value.dump();
    EXPECT_EQ(result.error().code, "bad_params");
  }
}

TEST(WalletCardTest, BrokenTablesAreRefusedWithTheMemberNamed) {
  // The shipped document is parsed once, and each case edits its own copy and reparses its dump,
  // so the message names the member the edit broke.
  Json table = Json::parse(std::string(kPhraseTableDocument));
  const struct {
    const char* change;
    std::function<void(Json&)> edit;
    const char* message;
  } cases[] = {
      {"empty phrase", [](Json& t) { t["languages"][2]["strings"]["help"] = ""; },
       "languages.2.strings.help: missing or empty"},
      {"no english", [](Json& t) { t["languages"].erase(0); }, "languages: no record for en"},
      {"repeated code", [](Json& t) { t["languages"][3]["code"] = "ja"; },
       "languages.3.code: repeated"},
      {"bad map", [](Json& t) { t["country_languages"]["JPN"] = "ja"; },
       "country_languages.JPN: must be a list"},
  };
  for (const auto& c : cases) {
    Json copy = table;
    c.edit(copy);
    auto parsed = parsePhraseTable(copy.dump());
    ASSERT_FALSE(parsed.ok()) << c.change;
    EXPECT_EQ(parsed.error().message, c.message);
  }
  // Malformed JSON is refused before any member is checked.
  EXPECT_FALSE(parsePhraseTable("{").ok());
}

// ---- the shipped table ----

TEST(PhraseTableDataTest, ThirtyThreeLanguagesInOrderWithEnglishFromTheCard) {
  const std::vector<std::string> order = {
      "en", "ja", "ko", "zh-Hans", "zh-Hant", "yue", "th", "ms", "id", "fil", "lo",
      "km", "my", "pt", "pt-BR",   "fr",      "de",  "it", "es", "nl", "cs",  "el",
      "hu", "ru", "tr", "ar",      "hi",      "ne",  "si", "mn", "ka", "kk",  "uz"};
  const PhraseTable& table = shipped();
  std::vector<std::string> got;
  for (const PhraseLanguage& language : table.languages) {
    got.push_back(language.code);
    // Arabic is the only right-to-left language in the shipped table.
    EXPECT_EQ(language.rtl, language.code == "ar") << language.code;
  }
  EXPECT_EQ(got, order);
  EXPECT_EQ(table.english().text("aspirin_nsaid"),
            "Aspirin / anti-inflammatory painkillers (NSAIDs)");
  EXPECT_EQ(table.english().text("heart_condition"), "A heart condition");
  EXPECT_EQ(table.vietnamese[4], "Tôi là công dân Việt Nam. Xin hãy liên hệ Đại sứ quán Việt Nam.");
  EXPECT_EQ(table.language("ja")->text("help"), "助けてください。");
  EXPECT_EQ(table.language("ko")->text("police"), "경찰을 불러 주세요.");
  EXPECT_EQ(table.language("ar")->text("penicillin"), "البنسلين (Penicillin)");
  EXPECT_EQ(table.language("zh-Hant")->name_vi, "Tiếng Trung (phồn thể)");
}

TEST(PhraseTableDataTest, MapCoversTheFiftyDestinationsWithKnownLanguages) {
  const PhraseTable& table = shipped();
  EXPECT_EQ(table.country_languages.size(), 50u);
  const auto& store = rules::builtInStore();
  ASSERT_TRUE(store.ok());
  for (const auto& [iso3, languages] : table.country_languages) {
    // Every mapped country must have a built-in adapter and every mapped code a language record,
    // so cardLanguages drops nothing for shipped data.
    EXPECT_NE((*store)->getAdapter(iso3), nullptr) << iso3;
    for (const std::string& code : languages)
      EXPECT_NE(table.language(code), nullptr) << iso3 << " " << code;
  }
}

// Each phrase is written in its language's own script; Latin appears only for the international
// names kept in brackets.
TEST(PhraseTableDataTest, PhrasesAreWrittenInTheirScript) {
  // Expected scripts for languages not written in Latin; any language missing here must use Latin.
  const std::map<std::string, std::set<UScriptCode>> scripts = {
      {"ja", {USCRIPT_HAN, USCRIPT_HIRAGANA, USCRIPT_KATAKANA}},
      {"ko", {USCRIPT_HANGUL}},
      {"zh-Hans", {USCRIPT_HAN}},
      {"zh-Hant", {USCRIPT_HAN}},
      {"yue", {USCRIPT_HAN}},
      {"th", {USCRIPT_THAI}},
      {"lo", {USCRIPT_LAO}},
      {"km", {USCRIPT_KHMER}},
      {"my", {USCRIPT_MYANMAR}},
      {"el", {USCRIPT_GREEK}},
      {"ru", {USCRIPT_CYRILLIC}},
      {"mn", {USCRIPT_CYRILLIC}},
      {"kk", {USCRIPT_CYRILLIC}},
      {"ar", {USCRIPT_ARABIC}},
      {"hi", {USCRIPT_DEVANAGARI}},
      {"ne", {USCRIPT_DEVANAGARI}},
      {"si", {USCRIPT_SINHALA}},
      {"ka", {USCRIPT_GEORGIAN}}};
  for (const PhraseLanguage& language : shipped().languages) {
    auto own = scripts.contains(language.code) ? scripts.at(language.code)
                                               : std::set<UScriptCode>{USCRIPT_LATIN};
    bool kana = false;
    for (std::size_t i = 0; i < kPhraseCount; ++i) {
      SCOPED_TRACE(language.code + " " + std::string(kPhraseKeys[i]));
      icu::UnicodeString text = icu::UnicodeString::fromUTF8(language.strings[i]);
      int own_letters = 0;
      // Steps by code point, so a character outside the BMP counts once.
      for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        UChar32 c = text.char32At(at);
        // Only letters count; digits, punctuation and spaces are ignored.
        if (!u_isalpha(c)) continue;
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode script = uscript_getScript(c, &status);
        // Kana is recorded across all of a language's phrases, so Japanese passes if any phrase
        // uses it.
        kana = kana || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
        if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) continue;  // ー, marks
        // A letter of another script is allowed only if it is Latin, for the bracketed
        // international names.
        if (own.contains(script)) {
          ++own_letters;
        } else {
          EXPECT_EQ(script, USCRIPT_LATIN) << "U+" << std::hex << c;
        }
      }
      // Every phrase must hold at least one letter of its own script.
      EXPECT_GT(own_letters, 0);
    }
    if (language.code == "ja") {
      EXPECT_TRUE(kana);
    }
  }
}

// ---- RPC ----

class PhraseCardRpcTest : public ::testing::Test {
 protected:
  // The ActiveSet wraps the built-in store with a fixed RuleInfo, and the methods are registered
  // again for each test.
  PhraseCardRpcTest()
      : set(*rules::builtInStore(), rules::RuleInfo{"bundled", "test", {}, {}, 50}) {
    registerPhraseCardMethods(dispatcher, set);
  }
  Json call(const std::string& method, Json params) {
    // Wraps params in a request with an id and method and returns the dispatcher's whole answer,
    // which holds either result or error.
    return dispatcher.handleJson(Json{{"id", 1}, {"method", method}, {"params", params}});
  }
  api::Dispatcher dispatcher;
  rules::ActiveSet set;
};

TEST_F(PhraseCardRpcTest, AnswersAndRefusesBadInput) {
  Json languages = call("cardLanguages", {{"iso3", "UZB"}});
  // Uzbekistan's card offers Uzbek first, then Russian, in map order.
  EXPECT_EQ(codes(languages["result"]), (std::vector<std::string>{"uz", "ru"})) << languages.dump();
  Json card =
      call("walletCard",
           {{"iso3", "KAZ"}, {"language", "ru"}, {"values", {{"allergens", {"penicillin"}}}}});
  ASSERT_TRUE(card.contains("result")) << card.dump();
  EXPECT_EQ(card["result"]["phrases"]["allergies"]["local"]["text"],
            "У меня аллергия на: Пенициллин (Penicillin)");

  const struct {
    Json params;
    const char* message;
  } bad[] = {
      {Json{{"iso3", "XKV"}}, "Chưa có dữ liệu quốc gia cho XKV để làm thẻ khẩn cấp."},
      {Json{{"iso3", "JPN"}, {"values", {{"blood_type", 1}}}}, "blood_type must be text"},
      {Json{{"iso3", "JPN"}, {"language", "fr"}}, "language is not offered for JPN"},
      {Json{{"iso3", 7}}, nullptr},
      {Json::array(), nullptr},
  };
  for (const auto& c : bad) {
    Json answer = call("walletCard", c.params);
    ASSERT_TRUE(answer.contains("error")) << c.params.dump();
    if (c.message) {
      EXPECT_EQ(answer["error"]["message"], c.message);
    }
  }
}

}  // namespace
}  // namespace korvane::documents
