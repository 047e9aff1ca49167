// The geometry of the photo checker: where the head belongs in a photo type's frame, the
// similarity transform that puts a portrait there, the manual adjustments, the geometric checks
// of a placed portrait, the 10 × 15 cm print sheet, the digital photo's pixel size and the names
// of the saved files. No pixels are read here (the background is judged elsewhere).
//
// Photo points are millimetres from the frame's top-left corner, y downwards; image points are
// pixels of the image's own size, y downwards. Values only: every function is pure and
// thread-safe; the photo type passed in is only read during the call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "documents/photo_types.h"

namespace korvane::documents {

struct PhotoPoint {
  double x = 0;
  double y = 0;
};

// The two points the user clicks, in image pixels.
struct PhotoMarks {
  PhotoPoint crown;
  PhotoPoint chin;
};

// image point p -> target + R(rotation) · ((p − pivot) × scale). `scale` is millimetres per image
// pixel and always positive for placements made by these functions.
struct PhotoPlacement {
  double scale = 1;
  double rotation = 0;  // radians, clockwise on screen (y points down)
  PhotoPoint pivot;     // image pixels
  PhotoPoint target;    // photo mm
};

struct PhotoTarget {
  double head_mm = 0;     // chin to crown
  double crown_y_mm = 0;  // top edge to crown
};

enum class PhotoCheckLevel { kOk, kWarn, kFail };
std::string_view toText(PhotoCheckLevel level);

struct PhotoCheck {
  std::string key;  // head_size, top_margin, eye_line, coverage, tilt, resolution (background)
  PhotoCheckLevel level = PhotoCheckLevel::kOk;
  std::string message_vi;
};

struct PhotoImageSize {
  double width = 0;
  double height = 0;
};

struct PhotoSheet {
  double width_mm = 101.6;
  double height_mm = 152.4;
  double gap_mm = 2;
  double margin_mm = 3;
};

struct PhotoSheetLayout {
  int cols = 0;
  int rows = 0;
  std::vector<PhotoPoint> positions;  // top-left corners in sheet mm, row by row
};

struct PixelSize {
  int width = 0;
  int height = 0;
};

// Steps of the adjustment buttons.
inline constexpr double kPhotoZoomIn = 1.02;
inline constexpr double kPhotoZoomOut = 0.98;
inline constexpr double kPhotoRotateStep = 3.14159265358979323846 / 360;  // half a degree
inline constexpr double kPhotoMoveStep = 0.25;                            // mm

// The mean of two bounds, the one given, or nothing.
std::optional<double> photoMidpoint(std::optional<double> a, std::optional<double> b);

PhotoTarget photoTarget(const PhotoType& type);

PhotoPoint toPhoto(const PhotoPlacement& placement, PhotoPoint image);
PhotoPoint toImage(const PhotoPlacement& placement, PhotoPoint photo);

// Crown on the vertical centre line at the target's crown height, chin the head height below.
PhotoPlacement autoPlacement(const PhotoMarks& marks, const PhotoType& type);
// Zoom and rotation keep the marks' midpoint where it was on the photo.
PhotoPlacement zoomPlacement(const PhotoPlacement& placement, double factor,
                             const PhotoMarks& marks);
PhotoPlacement rotatePlacement(const PhotoPlacement& placement, double angle,
                               const PhotoMarks& marks);
PhotoPlacement movePlacement(const PhotoPlacement& placement, double dx_mm, double dy_mm);
// A pointer drag over the preview displayed `preview_width_px` wide.
PhotoPlacement dragPlacement(const PhotoPlacement& placement, double dx_px, double dy_px,
                             const PhotoType& type, double preview_width_px);

// The geometric checks in their fixed order; the background check follows them elsewhere.
std::vector<PhotoCheck> measurePhoto(const PhotoPlacement& placement, const PhotoMarks& marks,
                                     const PhotoType& type, PhotoImageSize image);

PhotoSheetLayout photoSheetLayout(const PhotoType& type, const PhotoSheet& sheet = {});
// The digital photo's size, or nothing when the type defines no digital photo.
std::optional<PixelSize> photoDigitalSize(const PhotoType& type);
// A length in mm at `dpi` dots per inch, to the nearest pixel.
int pixelsAt(double mm, double dpi);

// "31,8": one decimal, decimal comma.
std::string formatMillimetres(double mm);
std::string singlePhotoFileName(const PhotoType& type);  // anh-the-50.8x50.8mm.jpg
std::string sheetFileName(int copies);                   // to-in-10x15-6-anh.jpg
std::string digitalFileName(PixelSize size);             // anh-so-1200x1200.jpg

Json toJson(const PhotoCheck& check);

}  // namespace korvane::documents
