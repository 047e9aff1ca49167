// The closed vocabularies of country adapters: every enumeration of the adapter format, its text
// form in documents and, where the interface shows one, its Vietnamese label.
//
// This is the one place where these values and labels live. The C++ side converts with
// toText/parseEnum/labelVi; the interface receives the whole set once through vocabularyJson()
// (RPC `vocabulary`). Each table lists its values in enum order, which is also the canonical
// display order (e.g. held documents, customs items). Immutable static data; thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "base/json.h"

namespace korvane::rules {

enum class Purpose { kTourism, kBusiness, kFamilyVisit, kTransit, kStudy, kWork, kMedical };
enum class PassportType { kOrdinary, kOfficial, kDiplomatic };
enum class TripStyle { kIndependent, kPackageTour };
enum class RuleStatus { kActive, kAnnounced, kPlanned, kSuspended, kExpired };
enum class ReviewStatus {
  kCrossVerified,
  kVerified,
  kOfficialOutdatedRisk,
  kUnverified,
  kConflict
};
enum class RuleType {
  kEntryRestriction,
  kVisa,
  kPassportValidity,
  kStayLimit,
  kFee,
  kTransit,
  kHealth,
  kArrivalCard,
  kApplicationChannel,
  kDocument,
  kCustoms,
};
enum class SourceTier { kA, kB, kC, kD, kE };
enum class AuthorityLevel {
  kGovernment,
  kOfficialMission,
  kOfficialProvider,
  kComplianceProvider,
  kTourismBoard,
  kCommunity,
};
enum class SourceHealth { kOk, kChanged, kUnreachable, kUnknown };
enum class Priority { kP0, kP1, kP2, kP3 };
enum class VisaKind {
  kVisaFree,
  kVisaOnArrival,
  kEvisa,
  kEta,
  kTravelAuthorization,
  kStickerVisa,
  kTransitVisa,
  kAirsideTransitVisa,
};
enum class EntryCount { kSingle, kDouble, kMultiple };
enum class HeldDocument {
  kVisaUsa,
  kVisaCan,
  kVisaGbr,
  kVisaIrl,
  kVisaSchengen,
  kVisaJpn,
  kVisaKor,
  kVisaAus,
  kVisaNzl,
  kVisaTwn,
  kPrUsa,
  kPrCan,
  kPrGbr,
  kPrIrl,
  kPrSchengen,
  kPrJpn,
  kPrKor,
  kPrAus,
  kPrNzl,
  kPrGcc,
  kApecCard,
};
enum class Region {
  kEastAsia,
  kSoutheastAsia,
  kOceania,
  kEurope,
  kNorthAmerica,
  kMiddleEast,
  kSouthAsia,
  kCentralAsia,
  kAfrica,
  kLatinAmerica,
};
enum class Interest {
  kCulture,
  kFood,
  kNature,
  kBeach,
  kCity,
  kShopping,
  kHistory,
  kNightlife,
  kAdventure,
  kSnow,
  kThemePark,
  kArt,
};
enum class CostStyle { kSaving, kBalanced, kComfort, kPremium };
enum class Channel {
  kOnline,
  kEmbassy,
  kConsulate,
  kVac,
  kDesignatedAgency,
  kOnArrival,
  kAirline,
  kBorder,
};
enum class DocumentCategory {
  kIdentity,
  kApplication,
  kPhoto,
  kFinancial,
  kEmployment,
  kTravel,
  kAccommodation,
  kInsurance,
  kFamily,
  kMinor,
  kOther,
};
enum class DocumentLevel { kRequired, kConditional, kRecommended };
enum class CustomsItem {
  kCashCurrency,
  kAlcohol,
  kTobaccoCigarettes,
  kECigaretteVape,
  kHeatedTobacco,
  kFreshFruitVegetables,
  kMeatProducts,
  kDairyEggs,
  kPlantsSeeds,
  kDriedFoodSnacks,
  kChewingGum,
  kDrone,
  kKnivesWeapons,
  kGoldJewelry,
  kCulturalArtifacts,
  kPrescriptionMedicine,
  kPseudoephedrine,
  kCodeine,
  kAdhdStimulant,
  kSleepingPillsBenzodiazepine,
  kStrongPainkillerOpioid,
  kCbdCannabis,
  kInjectableMedicine,
  kPersonalGoodsValue,
};
// In sort order: most restrictive first.
enum class CustomsStatus { kProhibited, kPermitRequired, kDeclare, kLimit, kAllowed };
enum class ValidityBasis { kBeyondArrival, kBeyondDeparture, kAtEntry };
enum class ProcessingUnit { kCalendar, kWorking };
enum class FeeKind { kGovernment, kService, kBiometrics, kOther };
enum class FeePayer { kAll, kAdult, kChild };
enum class TransitMode { kAirside, kLandside };
enum class RestrictionSeverity { kClosure, kAdmissionDenied, kExemptionRevoked, kAdvisory };
enum class DrivingSide { kLeft, kRight };
enum class LawSeverity { kInfo, kImportant, kCritical };
enum class LawKind { kOfficial, kCustom, kTip };
enum class PlaceType {
  kCulture,
  kNature,
  kFood,
  kShopping,
  kBeach,
  kThemePark,
  kMuseum,
  kNightlife,
  kLandmark,
  kReligious,
};
enum class RainLevel { kLow, kMedium, kHigh };
enum class SimOptionType { kEsim, kSim, kRoaming, kPocketWifi };
enum class CoverageLevel { kFull, kBasic };
enum class ConditionType {
  kHoldsAny,
  kResidenceIn,
  kResidenceNotIn,
  kAgeLt,
  kAgeGte,
  kTripStyleIn,
  kStayDaysLte,
  kPassportTypeIn,
  kPurposeIn,
  kAttestation,
};

// One value of an enumeration: its text in documents and its label (empty when it has none).
template <class E>
struct EnumText {
  E value;
  std::string_view text;
  std::string_view label_vi;
};

// Specialised for every enumeration above (vocabulary.cpp); entries are in enum order.
template <class E>
std::span<const EnumText<E>> enumEntries();

template <class E>
std::string_view toText(E value) {
  return enumEntries<E>()[static_cast<std::size_t>(value)].text;
}

template <class E>
std::string_view labelVi(E value) {
  return enumEntries<E>()[static_cast<std::size_t>(value)].label_vi;
}

template <class E>
std::optional<E> parseEnum(std::string_view text) {
  for (const auto& entry : enumEntries<E>())
    if (entry.text == text) return entry.value;
  return std::nullopt;
}

// Attributes beyond the label.
int reviewRank(ReviewStatus status);  // 5 … 0, higher orders first
std::string_view reviewDescriptionVi(ReviewStatus status);
Priority defaultPriority(RuleType type);
int reviewPeriodDays(Priority priority);         // 7, 30, 60, 180
int tierRank(SourceTier tier);                   // A 5 … E 1
bool isHighImpact(RuleType type);                // must cite a tier A or B source
bool isLightEntry(VisaKind kind);                // no prior consular application
bool blocksEntry(RestrictionSeverity severity);  // all but advisory
bool isMedicine(CustomsItem item);
std::span<const std::string_view> customsKeywords(CustomsItem item);
std::string_view customsStatusTone(CustomsStatus status);  // danger, warn, info, ok
int customsStatusOrder(CustomsStatus status);              // 0 = most restrictive

// Every vocabulary with labels and attributes, as served to the interface. Built once.
const Json& vocabularyJson();

}  // namespace korvane::rules
