/*
 * Computes where a portrait belongs in a photo type's frame and the similarity transform that puts
 * it there, then measures a placed portrait. photoTarget derives the head height and crown height
 * from the type's bounds. autoPlacement turns the crown and chin marks into a scale, rotation,
 * pivot and target. The zoom and rotate adjustments re-anchor through anchored so that the marks'
 * midpoint stays put, while move and drag only shift the target. measurePhoto maps the marks and
 * frame corners through toPhoto and toImage to build its ordered checks. The remaining functions
 * size the print sheet and digital photo and format millimetres and file names.
 */
#include "documents/photo_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace korvane::documents {
namespace {

// A standard 2-D rotation. Because y points down, a positive angle turns clockwise on screen:
// (1,0) rotated by π/2 becomes (0,1), straight down.
PhotoPoint rotated(PhotoPoint v, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

PhotoPoint midpointOf(const PhotoMarks& marks) {
  return {(marks.crown.x + marks.chin.x) / 2, (marks.crown.y + marks.chin.y) / 2};
}

// The target that puts image point `image` at photo point `photo` under the placement's scale
// and rotation.
PhotoPlacement anchored(PhotoPlacement placement, PhotoPoint image, PhotoPoint photo) {
  // toPhoto gives target + offset, so setting target = photo − offset lands `image` exactly on
  // `photo`.
  PhotoPoint offset = rotated({(image.x - placement.pivot.x) * placement.scale,
                               (image.y - placement.pivot.y) * placement.scale},
                              placement.rotation);
  placement.target = {photo.x - offset.x, photo.y - offset.y};
  return placement;
}

// Half away from zero would differ from the interface's rounding only below zero, where no
// pixel count or resolution lies.
// Marks far off or a placement without scale must not make the conversion undefined.
long long nearest(double value) {
  if (!std::isfinite(value)) return 0;
  // Clamping to ±1e15 keeps the cast inside long long. Halves round upwards: 2.5 gives 3 and −2.5
  // gives −2.
  return static_cast<long long>(std::floor(std::clamp(value, -1e15, 1e15) + 0.5));
}

std::string bound(const std::optional<double>& value) {
  // An open bound shows as an ellipsis, so a range with only a maximum reads "…–35,0".
  return value ? formatMillimetres(*value) : std::string("…");
}

std::string range(const std::optional<double>& min, const std::optional<double>& max) {
  return bound(min) + "–" + bound(max);
}

bool within(double value, const std::optional<double>& min, const std::optional<double>& max,
            double slack) {
  // The slack widens both bounds, and a missing bound never fails.
  return (!min || value >= *min - slack) && (!max || value <= *max + slack);
}

std::string plainNumber(double value) {
  char buffer[32];
  // Without a format, to_chars writes the shortest text that reads back exactly, so 35 becomes
  // "35" and 50.8 becomes "50.8", keeping trailing zeros out of file names.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

std::string_view toText(PhotoCheckLevel level) {
  switch (level) {
    case PhotoCheckLevel::kOk:
      return "ok";
    case PhotoCheckLevel::kWarn:
      return "warn";
    case PhotoCheckLevel::kFail:
      return "fail";
  }
  // Reached only by a value outside the three enumerators.
  return "fail";
}

std::optional<double> photoMidpoint(std::optional<double> a, std::optional<double> b) {
  if (a && b) return (*a + *b) / 2;
  if (a) return a;
  return b;
}

PhotoTarget photoTarget(const PhotoType& type) {
  PhotoTarget target;
  // The head height is the midpoint of its bounds, else 72% of the frame height. The crown comes
  // from the top-margin midpoint, else the eye line (eyes 45% of the head below the crown), else
  // 35% of the spare height. Example: a 60 mm frame without bounds gives a 43.2 mm head and a
  // crown at 0.35 × 16.8 = 5.88 mm.
  target.head_mm =
      photoMidpoint(type.head_min_mm, type.head_max_mm).value_or(0.72 * type.height_mm);
  double crown;
  if (auto margin = photoMidpoint(type.top_margin_min_mm, type.top_margin_max_mm))
    crown = *margin;
  else if (auto eyes = photoMidpoint(type.eyes_from_bottom_min_mm, type.eyes_from_bottom_max_mm))
    crown = type.height_mm - *eyes - 0.45 * target.head_mm;
  else
    crown = 0.35 * (type.height_mm - target.head_mm);
  // A head taller than the frame leaves no room: the crown goes to the top edge.
  target.crown_y_mm = std::max(0.0, std::min(crown, type.height_mm - target.head_mm));
  return target;
}

PhotoPoint toPhoto(const PhotoPlacement& placement, PhotoPoint image) {
  // Subtracts the pivot, scales to millimetres, rotates, then adds the target.
  PhotoPoint v = rotated({(image.x - placement.pivot.x) * placement.scale,
                          (image.y - placement.pivot.y) * placement.scale},
                         placement.rotation);
  return {placement.target.x + v.x, placement.target.y + v.y};
}

PhotoPoint toImage(const PhotoPlacement& placement, PhotoPoint photo) {
  // Undoes toPhoto in reverse order. A zero scale produces infinities or NaN here, which the
  // coverage check counts as uncovered.
  PhotoPoint v =
      rotated({photo.x - placement.target.x, photo.y - placement.target.y}, -placement.rotation);
  return {placement.pivot.x + v.x / placement.scale, placement.pivot.y + v.y / placement.scale};
}

PhotoPlacement autoPlacement(const PhotoMarks& marks, const PhotoType& type) {
  PhotoTarget target = photoTarget(type);
  double dx = marks.chin.x - marks.crown.x, dy = marks.chin.y - marks.crown.y;
  double length = std::hypot(dx, dy);
  PhotoPlacement placement;
  // Coincident marks use length 1 to avoid dividing by zero. Example: marks (100,50) and (100,450)
  // are 400 px apart, atan2 is π/2 so the rotation is 0, and a 32 mm head gives 0.08 mm per pixel,
  // which prints at 317.5 dpi.
  placement.scale = target.head_mm / (length > 0 ? length : 1);
  // Turns the crown-to-chin direction to π/2, straight down the frame.
  placement.rotation = std::numbers::pi / 2 - std::atan2(dy, dx);
  placement.pivot = marks.crown;
  placement.target = {type.width_mm / 2, target.crown_y_mm};
  return placement;
}

PhotoPlacement zoomPlacement(const PhotoPlacement& placement, double factor,
                             const PhotoMarks& marks) {
  // Records where the midpoint lands now, scales, then re-anchors it there, so a factor of 2
  // doubles every distance from that point.
  PhotoPoint middle = midpointOf(marks);
  PhotoPoint fixed = toPhoto(placement, middle);
  PhotoPlacement next = placement;
  next.scale *= factor;
  return anchored(next, middle, fixed);
}

PhotoPlacement rotatePlacement(const PhotoPlacement& placement, double angle,
                               const PhotoMarks& marks) {
  PhotoPoint middle = midpointOf(marks);
  PhotoPoint fixed = toPhoto(placement, middle);
  PhotoPlacement next = placement;
  next.rotation += angle;
  return anchored(next, middle, fixed);
}

PhotoPlacement movePlacement(const PhotoPlacement& placement, double dx_mm, double dy_mm) {
  PhotoPlacement next = placement;
  next.target.x += dx_mm;
  next.target.y += dy_mm;
  return next;
}

PhotoPlacement dragPlacement(const PhotoPlacement& placement, double dx_px, double dy_px,
                             const PhotoType& type, double preview_width_px) {
  // A zero, negative or NaN width leaves the placement unchanged. Otherwise pixels convert at
  // frame width per preview pixel: 35 mm over 350 px gives 0.1 mm per pixel.
  if (!(preview_width_px > 0)) return placement;
  double mm_per_px = type.width_mm / preview_width_px;
  return movePlacement(placement, dx_px * mm_per_px, dy_px * mm_per_px);
}

std::vector<PhotoCheck> measurePhoto(const PhotoPlacement& placement, const PhotoMarks& marks,
                                     const PhotoType& type, PhotoImageSize image) {
  using L = PhotoCheckLevel;
  std::vector<PhotoCheck> checks;
  PhotoPoint crown = toPhoto(placement, marks.crown);
  PhotoPoint chin = toPhoto(placement, marks.chin);
  // The distance between the mapped marks does not depend on rotation.
  double head = std::hypot(chin.x - crown.x, chin.y - crown.y);

  if (type.head_min_mm || type.head_max_mm) {
    // The 0.05 mm slack is half the 0.1 mm display step, so a head that displays at a bound
    // passes.
    bool ok = within(head, type.head_min_mm, type.head_max_mm, 0.05);
    std::string crown_words = type.crown_definition == CrownDefinition::kTopOfHead
                                  ? "đỉnh đầu, không tính tóc"
                                  : "đỉnh tóc";
    checks.push_back({"head_size", ok ? L::kOk : L::kFail,
                      "Chiều cao đầu (cằm → " + crown_words + ") " + formatMillimetres(head) +
                          " mm; yêu cầu " + range(type.head_min_mm, type.head_max_mm) + " mm."});
  }

  if (type.top_margin_min_mm || type.top_margin_max_mm) {
    bool ok = within(crown.y, type.top_margin_min_mm, type.top_margin_max_mm, 0.05);
    checks.push_back({"top_margin", ok ? L::kOk : L::kFail,
                      "Khoảng từ mép trên đến đỉnh đầu " + formatMillimetres(crown.y) +
                          " mm; yêu cầu " + range(type.top_margin_min_mm, type.top_margin_max_mm) +
                          " mm."});
  } else if (crown.y < 1) {
    checks.push_back(
        {"top_margin", L::kWarn, "Đỉnh đầu quá sát mép trên — nên chừa khoảng trống phía trên."});
  }

  if (type.eyes_from_bottom_min_mm || type.eyes_from_bottom_max_mm) {
    // Estimated from the vertical positions only, 45% of the crown-to-chin height below the crown,
    // as photoTarget assumes. The 1 mm slack is wider, and a miss only warns.
    double eyes = type.height_mm - (crown.y + 0.45 * (chin.y - crown.y));
    bool ok = within(eyes, type.eyes_from_bottom_min_mm, type.eyes_from_bottom_max_mm, 1);
    checks.push_back({"eye_line", ok ? L::kOk : L::kWarn,
                      "Mắt ước tính cách mép dưới " + formatMillimetres(eyes) + " mm; yêu cầu " +
                          range(type.eyes_from_bottom_min_mm, type.eyes_from_bottom_max_mm) +
                          " mm (ước tính, hãy kiểm tra bằng mắt)."});
  }

  bool covered = true;
  for (PhotoPoint corner :
       {PhotoPoint{0, 0}, PhotoPoint{type.width_mm, 0}, PhotoPoint{0, type.height_mm},
        PhotoPoint{type.width_mm, type.height_mm}}) {
    // Each frame corner is mapped back into the image, and all four must fall inside [0,width] ×
    // [0,height].
    PhotoPoint p = toImage(placement, corner);
    // A NaN (a placement without scale) fails these comparisons and so counts as uncovered.
    if (!(p.x >= 0 && p.x <= image.width && p.y >= 0 && p.y <= image.height)) covered = false;
  }
  checks.push_back(covered ? PhotoCheck{"coverage", L::kOk, "Ảnh phủ kín khung."}
                           : PhotoCheck{"coverage", L::kFail,
                                        "Ảnh không phủ kín khung — có góc bị trống. Chụp xa hơn "
                                        "hoặc thu nhỏ."});

  // remainder folds the angle into [−180, 180], so 350° counts as a 10° tilt. Example: 0.2 rad is
  // 11.46°, which warns and reads 11.
  double degrees = std::remainder(placement.rotation * 180 / std::numbers::pi, 360.0);
  degrees = std::fabs(degrees);
  checks.push_back(degrees <= 8
                       ? PhotoCheck{"tilt", L::kOk, "Đầu thẳng."}
                       : PhotoCheck{"tilt", L::kWarn,
                                    "Ảnh đã được xoay " + std::to_string(nearest(degrees)) +
                                        "° để đầu thẳng — nên chụp lại với đầu thẳng."});

  // Print resolution is 25.4 divided by the millimetres per pixel. A scale of 0.1 gives 254 dpi, a
  // warning; 300 and above is ok, and below 200 fails.
  double dpi = 25.4 / placement.scale;
  L level = dpi >= 300 ? L::kOk : dpi >= 200 ? L::kWarn : L::kFail;
  checks.push_back({"resolution", level,
                    "Độ phân giải khi in khoảng " + std::to_string(nearest(dpi)) + " dpi" +
                        (level == L::kOk ? "." : " — nên dùng ảnh gốc rõ nét hơn (≥ 300 dpi).")});
  return checks;
}

PhotoSheetLayout photoSheetLayout(const PhotoType& type, const PhotoSheet& sheet) {
  PhotoSheetLayout layout;
  auto fit = [&](double sheet_mm, double photo_mm) {
    // The count of copies along one axis, with gaps only between photos and capped at 1000.
    // Example: a 101.6 mm sheet with 35 mm photos gives (101.6 − 6 + 2) / 37 = 2.6, so 2 columns.
    double count =
        std::floor((sheet_mm - 2 * sheet.margin_mm + sheet.gap_mm) / (photo_mm + sheet.gap_mm));
    return count > 0 ? static_cast<int>(std::min(count, 1000.0)) : 0;
  };
  layout.cols = fit(sheet.width_mm, type.width_mm);
  layout.rows = fit(sheet.height_mm, type.height_mm);
  // When either axis has no room, positions stay empty and the copy count is zero.
  if (layout.cols == 0 || layout.rows == 0) return layout;
  // The grid is centred, so the real edge can exceed the margin: two 35 mm columns leave (101.6 −
  // 72) / 2 = 14.8 mm.
  double left =
      (sheet.width_mm - (layout.cols * type.width_mm + (layout.cols - 1) * sheet.gap_mm)) / 2;
  double top =
      (sheet.height_mm - (layout.rows * type.height_mm + (layout.rows - 1) * sheet.gap_mm)) / 2;
  for (int row = 0; row < layout.rows; ++row)
    for (int col = 0; col < layout.cols; ++col)
      layout.positions.push_back({left + col * (type.width_mm + sheet.gap_mm),
                                  top + row * (type.height_mm + sheet.gap_mm)});
  return layout;
}

std::optional<PixelSize> photoDigitalSize(const PhotoType& type) {
  if (!type.digital) return std::nullopt;
  const DigitalPhoto& digital = *type.digital;
  double ratio = type.height_mm / type.width_mm;
  // Takes the largest allowed width up to 1200 px, but never less than the minimum width. Example:
  // a 35 × 45 frame with no height limits gives 1200 × 1543.
  long long width = std::max<long long>(digital.min_width_px,
                                        std::min(digital.max_width_px.value_or(1200), 1200));
  long long height = nearest(width * ratio);
  if (height < digital.min_height_px) {
    height = digital.min_height_px;
    width = nearest(height / ratio);
  }
  // The height maximum is applied last, so it wins when it conflicts with the height minimum.
  if (digital.max_height_px && height > *digital.max_height_px) {
    height = *digital.max_height_px;
    width = nearest(height / ratio);
  }
  return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

int pixelsAt(double mm, double dpi) {
  // Example: 35 mm at 600 dpi is 826.77, which becomes 827.
  return static_cast<int>(nearest(mm / 25.4 * dpi));
}

std::string formatMillimetres(double mm) {
  // An exact tie (6.25) rounds up as the interface's number formatting does; printf alone would
  // round it to even.
  // Ties are judged on the exact product, so 30.15 (just below in binary) still reads 30,1.
  double tenths = std::fabs(mm) * 10;
  // fma returns the exact rounding error of |mm| × 10, which is zero only when that product was
  // computed exactly.
  if (std::isfinite(tenths) && tenths - std::floor(tenths) == 0.5 &&
      std::fma(std::fabs(mm), 10, -tenths) == 0)
    mm = std::copysign((std::floor(tenths) + 1) / 10, mm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", mm);
  std::string text = buffer;
  // A value that rounds to zero from below reads "0,0", not "-0,0".
  if (text == "-0.0") text = "0.0";
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::string singlePhotoFileName(const PhotoType& type) {
  return "anh-the-" + plainNumber(type.width_mm) + "x" + plainNumber(type.height_mm) + "mm.jpg";
}

std::string sheetFileName(int copies) {
  return "to-in-10x15-" + std::to_string(copies) + "-anh.jpg";
}

std::string digitalFileName(PixelSize size) {
  return "anh-so-" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".jpg";
}

Json toJson(const PhotoCheck& check) {
  return Json{{"key", check.key}, {"level", toText(check.level)}, {"message_vi", check.message_vi}};
}

}  // namespace korvane::documents
