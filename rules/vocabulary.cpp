/*
 * Gives each rules enum a wire text and, for most, a Vietnamese label, using constexpr tables
 * whose row i holds enumerator i, so a lookup is a plain array index. Parallel side tables add
 * per-value attributes: review ranks and descriptions, default priorities, high-impact flags,
 * review periods, customs keywords and tones. The static_asserts pin every labelled table to its
 * enum's order; the side tables carry no value field and stay correct only while kept row for row
 * with the table they shadow. enumEntries specializations expose the tables, and small accessors
 * read the side tables. buildVocabulary assembles one JSON object from all of this, which
 * vocabularyJson builds once and caches.
 */
#include "rules/vocabulary.h"

#include <array>

namespace korvane::rules {
namespace {

// Returns true only when, for each position i, the row's value casts to i. That is the condition
// every at()-based lookup in this file depends on. An empty table passes trivially. It is
// constexpr so the static_asserts can call it.
template <class E, std::size_t N>
constexpr bool inEnumOrder(const std::array<EnumText<E>, N>& entries) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(entries[i].value) != i) return false;
  return true;
}

using P = Purpose;
// Each row is value, wire text, Vietnamese label. The row order must equal the enum order, which
// the static_asserts below enforce.
constexpr std::array<EnumText<P>, 7> kPurposes{{
    {P::kTourism, "tourism", "Du lịch"},
    {P::kBusiness, "business", "Công tác"},
    {P::kFamilyVisit, "family_visit", "Thăm thân"},
    {P::kTransit, "transit", "Quá cảnh"},
    {P::kStudy, "study", "Du học"},
    {P::kWork, "work", "Làm việc"},
    {P::kMedical, "medical", "Chữa bệnh"},
}};

constexpr std::array<EnumText<PassportType>, 3> kPassportTypes{{
    {PassportType::kOrdinary, "ordinary", "Phổ thông"},
    {PassportType::kOfficial, "official", "Công vụ"},
    {PassportType::kDiplomatic, "diplomatic", "Ngoại giao"},
}};

constexpr std::array<EnumText<TripStyle>, 2> kTripStyles{{
    {TripStyle::kIndependent, "independent", "Tự túc"},
    {TripStyle::kPackageTour, "package_tour", "Đi theo tour (công ty lữ hành)"},
}};

// Labels here are empty, and buildVocabulary emits these statuses through plain(), as bare
// strings.
constexpr std::array<EnumText<RuleStatus>, 5> kRuleStatuses{{
    {RuleStatus::kActive, "active", ""},
    {RuleStatus::kAnnounced, "announced", ""},
    {RuleStatus::kPlanned, "planned", ""},
    {RuleStatus::kSuspended, "suspended", ""},
    {RuleStatus::kExpired, "expired", ""},
}};

using RS = ReviewStatus;
// Row order is also the index order for kReviewRanks and kReviewDescriptions. Reordering here
// means reordering both of them.
constexpr std::array<EnumText<RS>, 5> kReviewStatuses{{
    {RS::kCrossVerified, "cross_verified", "Đã đối chiếu chéo"},
    {RS::kVerified, "verified", "Đã xác minh"},
    {RS::kOfficialOutdatedRisk, "official_outdated_risk", "Có thể đã cũ"},
    {RS::kUnverified, "unverified", "Chưa xác minh"},
    {RS::kConflict, "conflict", "Nguồn mâu thuẫn"},
}};
// Ranks by review-status position: cross_verified 5, verified 4, official_outdated_risk 3,
// unverified 2, conflict 0. reviewRank reads this and buildVocabulary emits it as "rank".
constexpr std::array<int, 5> kReviewRanks{5, 4, 3, 2, 0};
// Parallel to kReviewStatuses and read by reviewDescriptionVi. The fourth entry is two adjacent
// literals that the compiler joins into one string, so the array still has exactly 5 elements.
constexpr std::array<std::string_view, 5> kReviewDescriptions{
    "Khớp với từ hai nguồn độc lập trở lên, trong đó có nguồn chính thức.",
    "Đã được người duyệt đối chiếu với nguồn chính thức.",
    "Nguồn chưa được kiểm tra lại đúng hạn hoặc tạm thời không truy cập được.",
    "Dữ liệu đã được cấu trúc nhưng chưa được người duyệt đối chiếu. Hãy kiểm tra nguồn chính thức "
    "trước khi dùng.",
    "Các nguồn đang cho thông tin khác nhau. Đang chờ người duyệt; Korvane không tự chọn.",
};

using RT = RuleType;
// These rows have no labels. buildVocabulary pairs each with kDefaultPriorities and kHighImpact by
// position.
constexpr std::array<EnumText<RT>, 11> kRuleTypes{{
    {RT::kEntryRestriction, "entry_restriction", ""},
    {RT::kVisa, "visa", ""},
    {RT::kPassportValidity, "passport_validity", ""},
    {RT::kStayLimit, "stay_limit", ""},
    {RT::kFee, "fee", ""},
    {RT::kTransit, "transit", ""},
    {RT::kHealth, "health", ""},
    {RT::kArrivalCard, "arrival_card", ""},
    {RT::kApplicationChannel, "application_channel", ""},
    {RT::kDocument, "document", ""},
    {RT::kCustoms, "customs", ""},
}};
// By rule-type position: entry_restriction is P0; visa, passport_validity, stay_limit, fee,
// transit, health and arrival_card are P1; application_channel, document and customs are P2.
constexpr std::array<Priority, 11> kDefaultPriorities{
    Priority::kP0, Priority::kP1, Priority::kP1, Priority::kP1, Priority::kP1, Priority::kP1,
    Priority::kP1, Priority::kP1, Priority::kP2, Priority::kP2, Priority::kP2,
};
// By rule-type position: health, document and customs are false, and all other rule types are
// true.
constexpr std::array<bool, 11> kHighImpact{true,  true, true, true,  true, true,
                                           false, true, true, false, false};

// No rank table exists for tiers. tierRank derives rank from position, so A is 5 down to E is 1.
constexpr std::array<EnumText<SourceTier>, 5> kTiers{{
    {SourceTier::kA, "A", "Cơ quan nhà nước (quyết định)"},
    {SourceTier::kB, "B", "Đơn vị được ủy quyền (VAC/nhà cung cấp chính thức)"},
    {SourceTier::kC, "C", "Dữ liệu tuân thủ / hãng bay"},
    {SourceTier::kD, "D", "Cơ quan du lịch / khuyến cáo"},
    {SourceTier::kE, "E", "Cộng đồng (chỉ mẹo, không quyết định)"},
}};

using AL = AuthorityLevel;
// Emitted as bare strings under "authority_levels".
constexpr std::array<EnumText<AL>, 6> kAuthorityLevels{{
    {AL::kGovernment, "government", ""},
    {AL::kOfficialMission, "official_mission", ""},
    {AL::kOfficialProvider, "official_provider", ""},
    {AL::kComplianceProvider, "compliance_provider", ""},
    {AL::kTourismBoard, "tourism_board", ""},
    {AL::kCommunity, "community", ""},
}};

// Emitted as bare strings under the key "source_health".
constexpr std::array<EnumText<SourceHealth>, 4> kHealth{{
    {SourceHealth::kOk, "ok", ""},
    {SourceHealth::kChanged, "changed", ""},
    {SourceHealth::kUnreachable, "unreachable", ""},
    {SourceHealth::kUnknown, "unknown", ""},
}};

// Row order is the index order for kReviewPeriods.
constexpr std::array<EnumText<Priority>, 4> kPriorities{{
    {Priority::kP0, "P0", ""},
    {Priority::kP1, "P1", ""},
    {Priority::kP2, "P2", ""},
    {Priority::kP3, "P3", ""},
}};
// Review interval in days by priority position: P0 7, P1 30, P2 60, P3 180. Combined with
// kDefaultPriorities, a visa rule defaults to P1 and therefore 30 days.
constexpr std::array<int, 4> kReviewPeriods{7, 30, 60, 180};

using VK = VisaKind;
// isLightEntry marks four of these kinds, and buildVocabulary emits that flag as "light_entry"
// beside each label.
constexpr std::array<EnumText<VK>, 8> kVisaKinds{{
    {VK::kVisaFree, "visa_free", "Miễn visa"},
    {VK::kVisaOnArrival, "visa_on_arrival", "Visa tại cửa khẩu (VOA)"},
    {VK::kEvisa, "evisa", "Visa điện tử (eVisa)"},
    {VK::kEta, "eta", "Cấp phép du lịch điện tử (ETA)"},
    {VK::kTravelAuthorization, "travel_authorization", "Giấy phép nhập cảnh trực tuyến"},
    {VK::kStickerVisa, "sticker_visa", "Visa dán (nộp hồ sơ)"},
    {VK::kTransitVisa, "transit_visa", "Visa quá cảnh"},
    {VK::kAirsideTransitVisa, "airside_transit_visa", "Visa quá cảnh khu vực sân bay"},
}};

constexpr std::array<EnumText<EntryCount>, 3> kEntryCounts{{
    {EntryCount::kSingle, "single", "Một lần"},
    {EntryCount::kDouble, "double", "Hai lần"},
    {EntryCount::kMultiple, "multiple", "Nhiều lần"},
}};

using HD = HeldDocument;
// Wire texts here are upper-case codes rather than the lower snake_case used by the other tables.
constexpr std::array<EnumText<HD>, 21> kHeldDocuments{{
    {HD::kVisaUsa, "VISA_USA", "Visa Mỹ còn hạn"},
    {HD::kVisaCan, "VISA_CAN", "Visa Canada"},
    {HD::kVisaGbr, "VISA_GBR", "Visa Anh"},
    {HD::kVisaIrl, "VISA_IRL", "Visa Ireland"},
    {HD::kVisaSchengen, "VISA_SCHENGEN", "Visa Schengen"},
    {HD::kVisaJpn, "VISA_JPN", "Visa Nhật Bản"},
    {HD::kVisaKor, "VISA_KOR", "Visa Hàn Quốc"},
    {HD::kVisaAus, "VISA_AUS", "Visa Úc"},
    {HD::kVisaNzl, "VISA_NZL", "Visa New Zealand"},
    {HD::kVisaTwn, "VISA_TWN", "Visa Đài Loan"},
    {HD::kPrUsa, "PR_USA", "Thẻ xanh Mỹ (thường trú)"},
    {HD::kPrCan, "PR_CAN", "Thường trú Canada"},
    {HD::kPrGbr, "PR_GBR", "Thẻ cư trú Anh"},
    {HD::kPrIrl, "PR_IRL", "Thẻ cư trú Ireland"},
    {HD::kPrSchengen, "PR_SCHENGEN", "Thẻ cư trú khối Schengen"},
    {HD::kPrJpn, "PR_JPN", "Thẻ cư trú Nhật Bản"},
    {HD::kPrKor, "PR_KOR", "Thẻ cư trú Hàn Quốc"},
    {HD::kPrAus, "PR_AUS", "Thường trú Úc"},
    {HD::kPrNzl, "PR_NZL", "Thường trú New Zealand"},
    {HD::kPrGcc, "PR_GCC", "Thẻ cư trú các nước vùng Vịnh (GCC)"},
    {HD::kApecCard, "APEC_CARD", "Thẻ đi lại doanh nhân APEC (ABTC)"},
}};

using RG = Region;
// Regions, interests, cost styles and channels are emitted by buildVocabulary as value/label pairs
// in this row order.
constexpr std::array<EnumText<RG>, 10> kRegions{{
    {RG::kEastAsia, "east_asia", "Đông Á"},
    {RG::kSoutheastAsia, "southeast_asia", "Đông Nam Á"},
    {RG::kOceania, "oceania", "Châu Đại Dương"},
    {RG::kEurope, "europe", "Châu Âu"},
    {RG::kNorthAmerica, "north_america", "Bắc Mỹ"},
    {RG::kMiddleEast, "middle_east", "Trung Đông"},
    {RG::kSouthAsia, "south_asia", "Nam Á"},
    {RG::kCentralAsia, "central_asia", "Trung Á & Kavkaz"},
    {RG::kAfrica, "africa", "Châu Phi"},
    {RG::kLatinAmerica, "latin_america", "Mỹ Latinh"},
}};

using IN = Interest;
constexpr std::array<EnumText<IN>, 12> kInterests{{
    {IN::kCulture, "culture", "Văn hóa"},
    {IN::kFood, "food", "Ẩm thực"},
    {IN::kNature, "nature", "Thiên nhiên"},
    {IN::kBeach, "beach", "Biển"},
    {IN::kCity, "city", "Thành phố"},
    {IN::kShopping, "shopping", "Mua sắm"},
    {IN::kHistory, "history", "Lịch sử"},
    {IN::kNightlife, "nightlife", "Về đêm"},
    {IN::kAdventure, "adventure", "Phiêu lưu"},
    {IN::kSnow, "snow", "Tuyết"},
    {IN::kThemePark, "theme_park", "Công viên giải trí"},
    {IN::kArt, "art", "Nghệ thuật"},
}};

constexpr std::array<EnumText<CostStyle>, 4> kCostStyles{{
    {CostStyle::kSaving, "saving", "Tiết kiệm"},
    {CostStyle::kBalanced, "balanced", "Cân bằng"},
    {CostStyle::kComfort, "comfort", "Thoải mái"},
    {CostStyle::kPremium, "premium", "Cao cấp"},
}};

using CH = Channel;
constexpr std::array<EnumText<CH>, 8> kChannels{{
    {CH::kOnline, "online", "Trực tuyến"},
    {CH::kEmbassy, "embassy", "Đại sứ quán"},
    {CH::kConsulate, "consulate", "Tổng lãnh sự quán"},
    {CH::kVac, "vac", "Trung tâm tiếp nhận hồ sơ (VAC)"},
    {CH::kDesignatedAgency, "designated_agency", "Đại lý được chỉ định"},
    {CH::kOnArrival, "on_arrival", "Tại cửa khẩu"},
    {CH::kAirline, "airline", "Qua hãng hàng không"},
    {CH::kBorder, "border", "Tại biên giới"},
}};

using DC = DocumentCategory;
// Labels here are empty, so these rows are emitted through plain().
constexpr std::array<EnumText<DC>, 11> kDocumentCategories{{
    {DC::kIdentity, "identity", ""},
    {DC::kApplication, "application", ""},
    {DC::kPhoto, "photo", ""},
    {DC::kFinancial, "financial", ""},
    {DC::kEmployment, "employment", ""},
    {DC::kTravel, "travel", ""},
    {DC::kAccommodation, "accommodation", ""},
    {DC::kInsurance, "insurance", ""},
    {DC::kFamily, "family", ""},
    {DC::kMinor, "minor", ""},
    {DC::kOther, "other", ""},
}};

constexpr std::array<EnumText<DocumentLevel>, 3> kDocumentLevels{{
    {DocumentLevel::kRequired, "required", "Bắt buộc"},
    {DocumentLevel::kConditional, "conditional", "Có điều kiện"},
    {DocumentLevel::kRecommended, "recommended", "Nên có"},
}};

using CI = CustomsItem;
// Row order matters beyond the static_assert in two ways. kCustomsKeywords is indexed by the same
// positions. isMedicine treats positions 15 (prescription_medicine) through 22
// (injectable_medicine) as one contiguous medicine band. Inserting a row inside or outside that
// band changes which items count as medicine.
constexpr std::array<EnumText<CI>, 24> kCustomsItems{{
    {CI::kCashCurrency, "cash_currency", "Tiền mặt / ngoại tệ"},
    {CI::kAlcohol, "alcohol", "Rượu bia"},
    {CI::kTobaccoCigarettes, "tobacco_cigarettes", "Thuốc lá điếu"},
    {CI::kECigaretteVape, "e_cigarette_vape", "Thuốc lá điện tử / vape"},
    {CI::kHeatedTobacco, "heated_tobacco", "Thuốc lá nung nóng (IQOS…)"},
    {CI::kFreshFruitVegetables, "fresh_fruit_vegetables", "Trái cây, rau tươi"},
    {CI::kMeatProducts, "meat_products", "Thịt và sản phẩm từ thịt"},
    {CI::kDairyEggs, "dairy_eggs", "Sữa, trứng"},
    {CI::kPlantsSeeds, "plants_seeds", "Cây, hạt giống, đất"},
    {CI::kDriedFoodSnacks, "dried_food_snacks", "Đồ khô, bánh kẹo đóng gói"},
    {CI::kChewingGum, "chewing_gum", "Kẹo cao su"},
    {CI::kDrone, "drone", "Flycam / drone"},
    {CI::kKnivesWeapons, "knives_weapons", "Dao, vũ khí, bình xịt"},
    {CI::kGoldJewelry, "gold_jewelry", "Vàng, trang sức giá trị"},
    {CI::kCulturalArtifacts, "cultural_artifacts", "Cổ vật, hiện vật văn hóa"},
    {CI::kPrescriptionMedicine, "prescription_medicine", "Thuốc kê đơn (thông thường)"},
    {CI::kPseudoephedrine, "pseudoephedrine", "Thuốc cảm có pseudoephedrine"},
    {CI::kCodeine, "codeine", "Thuốc ho có codeine"},
    {CI::kAdhdStimulant, "adhd_stimulant", "Thuốc ADHD (methylphenidate, amphetamine)"},
    {CI::kSleepingPillsBenzodiazepine, "sleeping_pills_benzodiazepine",
     "Thuốc ngủ / an thần (benzodiazepine)"},
    {CI::kStrongPainkillerOpioid, "strong_painkiller_opioid", "Thuốc giảm đau mạnh (opioid)"},
    {CI::kCbdCannabis, "cbd_cannabis", "CBD / cần sa"},
    {CI::kInjectableMedicine, "injectable_medicine", "Thuốc tiêm / insulin, kim tiêm"},
    {CI::kPersonalGoodsValue, "personal_goods_value", "Hàng mua ở nước ngoài (tổng trị giá)"},
}};

using SV = std::string_view;
// Keyword lists are built-in arrays of string_view with static storage, so the spans in
// kCustomsKeywords that point at them never dangle. They are lower-case and mix Vietnamese and
// English terms.
constexpr SV kKwCash[] = {"tiền", "cash", "đô", "usd", "ngoại tệ", "tiền mặt"};
constexpr SV kKwAlcohol[] = {"rượu", "bia", "alcohol", "wine", "whisky"};
constexpr SV kKwTobacco[] = {"thuốc lá", "cigarette", "xì gà"};
constexpr SV kKwVape[] = {"vape", "pod", "thuốc lá điện tử", "e-cigarette"};
constexpr SV kKwHeated[] = {"iqos", "heets", "nung nóng"};
constexpr SV kKwFruit[] = {"trái cây", "hoa quả", "rau", "xoài", "vải"};
constexpr SV kKwMeat[] = {"thịt", "giò", "chả", "lạp xưởng", "xúc xích", "khô bò", "ruốc"};
constexpr SV kKwDairy[] = {"sữa", "trứng", "phô mai"};
// Lists overlap. For example, "kẹo" here sits beside "kẹo cao su" in kKwGum, and "hoa" sits beside
// "hoa quả" in kKwFruit. The vocabulary emits each list as-is under its own item.
constexpr SV kKwPlants[] = {"hạt giống", "cây", "đất", "hoa"};
constexpr SV kKwDried[] = {"bánh", "kẹo", "mì gói", "cà phê", "đồ khô", "mắm"};
constexpr SV kKwGum[] = {"kẹo cao su", "chewing gum"};
constexpr SV kKwDrone[] = {"drone", "flycam", "máy bay không người lái"};
constexpr SV kKwKnives[] = {"dao", "kéo", "vũ khí", "bình xịt hơi cay"};
constexpr SV kKwGold[] = {"vàng", "trang sức", "kim cương"};
constexpr SV kKwArtifacts[] = {"cổ vật", "đồ cổ"};
constexpr SV kKwPrescription[] = {"thuốc", "kê đơn", "toa thuốc", "kháng sinh"};
constexpr SV kKwPseudo[] = {"pseudoephedrine", "thuốc cảm", "sudafed", "decolgen", "nghẹt mũi"};
constexpr SV kKwCodeine[] = {"codeine", "thuốc ho", "terpin codein"};
constexpr SV kKwAdhd[] = {"adhd", "ritalin", "concerta", "adderall", "methylphenidate"};
constexpr SV kKwSleep[] = {"thuốc ngủ", "an thần", "diazepam", "xanax", "seduxen"};
constexpr SV kKwOpioid[] = {"opioid", "tramadol", "morphine", "oxycodone", "giảm đau"};
constexpr SV kKwCbd[] = {"cbd", "cần sa", "cannabis", "marijuana"};
constexpr SV kKwInjectable[] = {"insulin", "kim tiêm", "thuốc tiêm", "bút tiêm"};
constexpr SV kKwGoods[] = {"quà", "hàng hóa", "mua sắm", "miễn thuế", "đồ mua", "trị giá"};
// Each built-in array converts to a span that carries its own length. Entries must follow
// kCustomsItems row for row, and the array type fixes the count at 24.
constexpr std::array<std::span<const SV>, 24> kCustomsKeywords{
    kKwCash,   kKwAlcohol, kKwTobacco,   kKwVape,         kKwHeated,     kKwFruit,
    kKwMeat,   kKwDairy,   kKwPlants,    kKwDried,        kKwGum,        kKwDrone,
    kKwKnives, kKwGold,    kKwArtifacts, kKwPrescription, kKwPseudo,     kKwCodeine,
    kKwAdhd,   kKwSleep,   kKwOpioid,    kKwCbd,          kKwInjectable, kKwGoods,
};

using CS = CustomsStatus;
// Rows run from most to least restrictive. customsStatusOrder returns the position, so prohibited
// is 0 and allowed is 4.
constexpr std::array<EnumText<CS>, 5> kCustomsStatuses{{
    {CS::kProhibited, "prohibited", "Cấm"},
    {CS::kPermitRequired, "permit_required", "Cần giấy phép"},
    {CS::kDeclare, "declare", "Phải khai báo"},
    {CS::kLimit, "limit", "Có giới hạn"},
    {CS::kAllowed, "allowed", "Được phép"},
}};
// Tones by status position: prohibited is danger, permit_required and declare are warn, limit is
// info, allowed is ok.
constexpr std::array<SV, 5> kCustomsTones{"danger", "warn", "warn", "info", "ok"};

// This table and the unlabelled tables that follow it (except restriction severities) are not part
// of buildVocabulary. They are exposed only through enumEntries.
constexpr std::array<EnumText<ValidityBasis>, 3> kValidityBases{{
    {ValidityBasis::kBeyondArrival, "beyond_arrival", ""},
    {ValidityBasis::kBeyondDeparture, "beyond_departure", ""},
    {ValidityBasis::kAtEntry, "at_entry", ""},
}};

constexpr std::array<EnumText<ProcessingUnit>, 2> kProcessingUnits{{
    {ProcessingUnit::kCalendar, "calendar", ""},
    {ProcessingUnit::kWorking, "working", ""},
}};

constexpr std::array<EnumText<FeeKind>, 4> kFeeKinds{{
    {FeeKind::kGovernment, "government", ""},
    {FeeKind::kService, "service", ""},
    {FeeKind::kBiometrics, "biometrics", ""},
    {FeeKind::kOther, "other", ""},
}};

constexpr std::array<EnumText<FeePayer>, 3> kFeePayers{{
    {FeePayer::kAll, "all", ""},
    {FeePayer::kAdult, "adult", ""},
    {FeePayer::kChild, "child", ""},
}};

constexpr std::array<EnumText<TransitMode>, 2> kTransitModes{{
    {TransitMode::kAirside, "airside", ""},
    {TransitMode::kLandside, "landside", ""},
}};

using RSev = RestrictionSeverity;
// blocksEntry is true for every severity here except advisory. buildVocabulary emits that as
// "blocks_entry".
constexpr std::array<EnumText<RSev>, 4> kRestrictionSeverities{{
    {RSev::kClosure, "closure", ""},
    {RSev::kAdmissionDenied, "admission_denied", ""},
    {RSev::kExemptionRevoked, "exemption_revoked", ""},
    {RSev::kAdvisory, "advisory", ""},
}};

constexpr std::array<EnumText<DrivingSide>, 2> kDrivingSides{{
    {DrivingSide::kLeft, "left", ""},
    {DrivingSide::kRight, "right", ""},
}};

constexpr std::array<EnumText<LawSeverity>, 3> kLawSeverities{{
    {LawSeverity::kInfo, "info", ""},
    {LawSeverity::kImportant, "important", ""},
    {LawSeverity::kCritical, "critical", ""},
}};

constexpr std::array<EnumText<LawKind>, 3> kLawKinds{{
    {LawKind::kOfficial, "official", ""},
    {LawKind::kCustom, "custom", ""},
    {LawKind::kTip, "tip", ""},
}};

using PT = PlaceType;
constexpr std::array<EnumText<PT>, 10> kPlaceTypes{{
    {PT::kCulture, "culture", ""},
    {PT::kNature, "nature", ""},
    {PT::kFood, "food", ""},
    {PT::kShopping, "shopping", ""},
    {PT::kBeach, "beach", ""},
    {PT::kThemePark, "theme_park", ""},
    {PT::kMuseum, "museum", ""},
    {PT::kNightlife, "nightlife", ""},
    {PT::kLandmark, "landmark", ""},
    {PT::kReligious, "religious", ""},
}};

constexpr std::array<EnumText<RainLevel>, 3> kRainLevels{{
    {RainLevel::kLow, "low", "Ít mưa"},
    {RainLevel::kMedium, "medium", "Mưa vừa"},
    {RainLevel::kHigh, "high", "Mưa nhiều"},
}};

constexpr std::array<EnumText<SimOptionType>, 4> kSimOptionTypes{{
    {SimOptionType::kEsim, "esim", ""},
    {SimOptionType::kSim, "sim", ""},
    {SimOptionType::kRoaming, "roaming", ""},
    {SimOptionType::kPocketWifi, "pocket_wifi", ""},
}};

constexpr std::array<EnumText<CoverageLevel>, 2> kCoverageLevels{{
    {CoverageLevel::kFull, "full", ""},
    {CoverageLevel::kBasic, "basic", ""},
}};

using CT = ConditionType;
// Condition types have no side table; enumEntries is the only code in this file that exposes them.
constexpr std::array<EnumText<CT>, 10> kConditionTypes{{
    {CT::kHoldsAny, "holds_any", ""},
    {CT::kResidenceIn, "residence_in", ""},
    {CT::kResidenceNotIn, "residence_not_in", ""},
    {CT::kAgeLt, "age_lt", ""},
    {CT::kAgeGte, "age_gte", ""},
    {CT::kTripStyleIn, "trip_style_in", ""},
    {CT::kStayDaysLte, "stay_days_lte", ""},
    {CT::kPassportTypeIn, "passport_type_in", ""},
    {CT::kPurposeIn, "purpose_in", ""},
    {CT::kAttestation, "attestation", ""},
}};

// A table whose order drifts from its enum would silently mislabel values.
static_assert(inEnumOrder(kPurposes) && inEnumOrder(kPassportTypes) && inEnumOrder(kTripStyles));
static_assert(inEnumOrder(kRuleStatuses) && inEnumOrder(kReviewStatuses) &&
              inEnumOrder(kRuleTypes));
static_assert(inEnumOrder(kTiers) && inEnumOrder(kAuthorityLevels) && inEnumOrder(kHealth));
static_assert(inEnumOrder(kPriorities) && inEnumOrder(kVisaKinds) && inEnumOrder(kEntryCounts));
static_assert(inEnumOrder(kHeldDocuments) && inEnumOrder(kRegions) && inEnumOrder(kInterests));
static_assert(inEnumOrder(kCostStyles) && inEnumOrder(kChannels) &&
              inEnumOrder(kDocumentCategories));
// kCustomsItems is checked here, but its keyword and medicine-band dependents are not. They rely
// on this same order.
static_assert(inEnumOrder(kDocumentLevels) && inEnumOrder(kCustomsItems));
static_assert(inEnumOrder(kCustomsStatuses) && inEnumOrder(kValidityBases));
static_assert(inEnumOrder(kProcessingUnits) && inEnumOrder(kFeeKinds) && inEnumOrder(kFeePayers));
static_assert(inEnumOrder(kTransitModes) && inEnumOrder(kRestrictionSeverities));
static_assert(inEnumOrder(kDrivingSides) && inEnumOrder(kLawSeverities) && inEnumOrder(kLawKinds));
static_assert(inEnumOrder(kPlaceTypes) && inEnumOrder(kRainLevels) && inEnumOrder(kSimOptionTypes));
static_assert(inEnumOrder(kCoverageLevels) && inEnumOrder(kConditionTypes));

// Converts an enumerator to its table position. Every accessor below indexes with it directly,
// relying on enumerators running 0..N-1 as the static_asserts confirm.
template <class E>
std::size_t at(E value) {
  return static_cast<std::size_t>(value);
}

// Builds an array of {value, label_vi} objects in table order. Callers name E explicitly, because
// template deduction does not apply the std::array-to-span conversion.
template <class E>
Json labelled(std::span<const EnumText<E>> entries) {
  Json list = Json::array();
  for (const auto& e : entries) list.push_back({{"value", e.text}, {"label_vi", e.label_vi}});
  return list;
}

// Emits only the wire texts, for tables whose labels are empty or unused.
template <class E>
Json plain(std::span<const EnumText<E>> entries) {
  Json list = Json::array();
  for (const auto& e : entries) list.push_back(e.text);
  return list;
}

// Produces one object keyed by vocabulary name. Simple tables go through labelled() or plain().
// The rest use loops that add derived fields from the accessors, so each derived value in the JSON
// comes from the same function callers use.
Json buildVocabulary() {
  Json v = Json::object();
  v["purposes"] = labelled<Purpose>(kPurposes);
  v["passport_types"] = labelled<PassportType>(kPassportTypes);
  v["trip_styles"] = labelled<TripStyle>(kTripStyles);
  v["rule_statuses"] = plain<RuleStatus>(kRuleStatuses);
  // Each review status carries its rank from kReviewRanks and its description from
  // kReviewDescriptions. For example, verified gets rank 4.
  Json reviews = Json::array();
  for (const auto& e : kReviewStatuses)
    reviews.push_back({{"value", e.text},
                       {"rank", reviewRank(e.value)},
                       {"label_vi", e.label_vi},
                       {"description_vi", reviewDescriptionVi(e.value)}});
  v["review_statuses"] = std::move(reviews);
  // default_priority is the kDefaultPriorities entry turned to text with toText. The visa row gets
  // Priority::kP1 and high_impact true.
  Json types = Json::array();
  for (const auto& e : kRuleTypes)
    types.push_back({{"value", e.text},
                     {"default_priority", toText(defaultPriority(e.value))},
                     {"high_impact", isHighImpact(e.value)}});
  v["rule_types"] = std::move(types);
  // review_days comes from kReviewPeriods, so P0 carries 7 and P3 carries 180.
  Json priorities = Json::array();
  for (const auto& e : kPriorities)
    priorities.push_back({{"value", e.text}, {"review_days", reviewPeriodDays(e.value)}});
  v["priorities"] = std::move(priorities);
  // Tier rank is computed, not stored: A yields 5, C yields 3, E yields 1.
  Json tiers = Json::array();
  for (const auto& e : kTiers)
    tiers.push_back({{"value", e.text}, {"rank", tierRank(e.value)}, {"label_vi", e.label_vi}});
  v["tiers"] = std::move(tiers);
  v["authority_levels"] = plain<AuthorityLevel>(kAuthorityLevels);
  v["source_health"] = plain<SourceHealth>(kHealth);
  Json kinds = Json::array();
  for (const auto& e : kVisaKinds)
    kinds.push_back(
        {{"value", e.text}, {"label_vi", e.label_vi}, {"light_entry", isLightEntry(e.value)}});
  v["visa_kinds"] = std::move(kinds);
  v["entry_counts"] = labelled<EntryCount>(kEntryCounts);
  v["held_documents"] = labelled<HeldDocument>(kHeldDocuments);
  v["regions"] = labelled<Region>(kRegions);
  v["interests"] = labelled<Interest>(kInterests);
  v["cost_styles"] = labelled<CostStyle>(kCostStyles);
  v["channels"] = labelled<Channel>(kChannels);
  v["document_categories"] = plain<DocumentCategory>(kDocumentCategories);
  v["document_levels"] = labelled<DocumentLevel>(kDocumentLevels);
  // Keywords are copied from the static spans into a fresh JSON array per item. The medicine flag
  // is true exactly for the positions 15..22 band.
  Json items = Json::array();
  for (const auto& e : kCustomsItems) {
    Json keywords = Json::array();
    for (SV k : customsKeywords(e.value)) keywords.push_back(k);
    items.push_back({{"value", e.text},
                     {"label_vi", e.label_vi},
                     {"keywords", std::move(keywords)},
                     {"medicine", isMedicine(e.value)}});
  }
  v["customs_items"] = std::move(items);
  // order mirrors row position, so a client sorting by it gets prohibited first and allowed last.
  Json statuses = Json::array();
  for (const auto& e : kCustomsStatuses)
    statuses.push_back({{"value", e.text},
                        {"label_vi", e.label_vi},
                        {"tone", customsStatusTone(e.value)},
                        {"order", customsStatusOrder(e.value)}});
  v["customs_statuses"] = std::move(statuses);
  v["rain_levels"] = labelled<RainLevel>(kRainLevels);
  // Only advisory carries blocks_entry false. Closure, admission_denied and exemption_revoked
  // carry true.
  Json severities = Json::array();
  for (const auto& e : kRestrictionSeverities)
    severities.push_back({{"value", e.text}, {"blocks_entry", blocksEntry(e.value)}});
  v["restriction_severities"] = std::move(severities);
  return v;
}

}  // namespace

// Each expansion defines the enumEntries specialization for one enum, returning a span over that
// enum's constexpr table. The span stays valid for the program's lifetime because the table has
// static storage. The macro is undefined right after use.
#define KORVANE_ENUM_ENTRIES(E, table)            \
  template <>                                     \
  std::span<const EnumText<E>> enumEntries<E>() { \
    return table;                                 \
  }
// One expansion per table above. For tables absent from buildVocabulary, such as kFeeKinds or
// kConditionTypes, this is the only code here that exposes them.
KORVANE_ENUM_ENTRIES(Purpose, kPurposes)
KORVANE_ENUM_ENTRIES(PassportType, kPassportTypes)
KORVANE_ENUM_ENTRIES(TripStyle, kTripStyles)
KORVANE_ENUM_ENTRIES(RuleStatus, kRuleStatuses)
KORVANE_ENUM_ENTRIES(ReviewStatus, kReviewStatuses)
KORVANE_ENUM_ENTRIES(RuleType, kRuleTypes)
KORVANE_ENUM_ENTRIES(SourceTier, kTiers)
KORVANE_ENUM_ENTRIES(AuthorityLevel, kAuthorityLevels)
KORVANE_ENUM_ENTRIES(SourceHealth, kHealth)
KORVANE_ENUM_ENTRIES(Priority, kPriorities)
KORVANE_ENUM_ENTRIES(VisaKind, kVisaKinds)
KORVANE_ENUM_ENTRIES(EntryCount, kEntryCounts)
KORVANE_ENUM_ENTRIES(HeldDocument, kHeldDocuments)
KORVANE_ENUM_ENTRIES(Region, kRegions)
KORVANE_ENUM_ENTRIES(Interest, kInterests)
KORVANE_ENUM_ENTRIES(CostStyle, kCostStyles)
KORVANE_ENUM_ENTRIES(Channel, kChannels)
KORVANE_ENUM_ENTRIES(DocumentCategory, kDocumentCategories)
KORVANE_ENUM_ENTRIES(DocumentLevel, kDocumentLevels)
KORVANE_ENUM_ENTRIES(CustomsItem, kCustomsItems)
KORVANE_ENUM_ENTRIES(CustomsStatus, kCustomsStatuses)
KORVANE_ENUM_ENTRIES(ValidityBasis, kValidityBases)
KORVANE_ENUM_ENTRIES(ProcessingUnit, kProcessingUnits)
KORVANE_ENUM_ENTRIES(FeeKind, kFeeKinds)
KORVANE_ENUM_ENTRIES(FeePayer, kFeePayers)
KORVANE_ENUM_ENTRIES(TransitMode, kTransitModes)
KORVANE_ENUM_ENTRIES(RestrictionSeverity, kRestrictionSeverities)
KORVANE_ENUM_ENTRIES(DrivingSide, kDrivingSides)
KORVANE_ENUM_ENTRIES(LawSeverity, kLawSeverities)
KORVANE_ENUM_ENTRIES(LawKind, kLawKinds)
KORVANE_ENUM_ENTRIES(PlaceType, kPlaceTypes)
KORVANE_ENUM_ENTRIES(RainLevel, kRainLevels)
KORVANE_ENUM_ENTRIES(SimOptionType, kSimOptionTypes)
KORVANE_ENUM_ENTRIES(CoverageLevel, kCoverageLevels)
KORVANE_ENUM_ENTRIES(ConditionType, kConditionTypes)
#undef KORVANE_ENUM_ENTRIES

int reviewRank(ReviewStatus status) {
  // Indexes the parallel rank array; for example, kVerified is at position 1 and yields 4.
  return kReviewRanks[at(status)];
}
std::string_view reviewDescriptionVi(ReviewStatus status) {
  // Returns a view into a static literal, so the result outlives any caller.
  return kReviewDescriptions[at(status)];
}
Priority defaultPriority(RuleType type) {
  // For example, kStayLimit sits at position 3 and yields Priority::kP1.
  return kDefaultPriorities[at(type)];
}
int reviewPeriodDays(Priority priority) {
  // For example, kP2 sits at position 2 and yields 60 days.
  return kReviewPeriods[at(priority)];
}
int tierRank(SourceTier tier) {
  // Computed from position rather than a table: kA at 0 gives 5, kE at 4 gives 1.
  return 5 - static_cast<int>(at(tier));
}
bool isHighImpact(RuleType type) {
  // For example, kHealth at position 6 yields false.
  return kHighImpact[at(type)];
}

bool isLightEntry(VisaKind kind) {
  // True for visa_free, visa_on_arrival, eta and travel_authorization. False for evisa,
  // sticker_visa, transit_visa and airside_transit_visa.
  return kind == VisaKind::kVisaFree || kind == VisaKind::kTravelAuthorization ||
         kind == VisaKind::kEta || kind == VisaKind::kVisaOnArrival;
}

bool blocksEntry(RestrictionSeverity severity) {
  // Written as "not advisory", so every other severity blocks entry, including any enumerator
  // added later.
  return severity != RestrictionSeverity::kAdvisory;
}

bool isMedicine(CustomsItem item) {
  // Inclusive position range 15..22. cbd_cannabis (21) counts as medicine; personal_goods_value
  // (23) does not.
  return at(item) >= at(CustomsItem::kPrescriptionMedicine) &&
         at(item) <= at(CustomsItem::kInjectableMedicine);
}

std::span<const std::string_view> customsKeywords(CustomsItem item) {
  // Returns the span stored for the item, pointing at its static keyword array. Nothing is copied.
  return kCustomsKeywords[at(item)];
}

std::string_view customsStatusTone(CustomsStatus status) {
  // Returns a view of a static literal from kCustomsTones.
  return kCustomsTones[at(status)];
}
int customsStatusOrder(CustomsStatus status) {
  // The status's own position doubles as its sort order, so reordering kCustomsStatuses changes
  // this result.
  return static_cast<int>(at(status));
}

const Json& vocabularyJson() {
  // The function-local static is built on the first call, and C++ guarantees that initialization
  // runs once even under concurrent first calls. Every call returns a reference to the same
  // object.
  static const Json vocabulary = buildVocabulary();
  return vocabulary;
}

}  // namespace korvane::rules
