/*
 * Serves the portrait checker through the dispatcher from one PhotoSession that every handler
 * shares, holding the loaded image, the chosen type, the crown and chin marks and the current
 * placement. photoLoad and photoExport hand decoding or rendering to the executor and apply the
 * result in a continuation. photoPlace, photoAdjust and photoEvaluate answer at once with
 * photoEvaluation's JSON. Calls are meant to run load, then place, then any number of adjustments,
 * evaluations or exports. A new load or a close clears the placement and bumps the request
 * counter, so an older load still in flight is answered as superseded instead of installing its
 * photo.
 */
#include "documents/photo_rpc.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/dispatcher.h"
#include "base/base64.h"

namespace korvane::documents {
namespace {

using Reply = api::Dispatcher::Reply;

// JPEG quality used both for the display image a load returns and for every evaluation preview.
constexpr int kDisplayQuality = 90;

// Builds the "bad_params" error; its message always begins "invalid params: " followed by the
// quoted parameter name, which is what callers can match on.
Error badParam(std::string_view name, std::string_view what) {
  return makeError("bad_params",
                   "invalid params: \"" + std::string(name) + "\" must be " + std::string(what));
}

Error notLoaded() {
  return makeError("photo_not_loaded", "Chưa có ảnh — hãy chọn một ảnh chân dung trước.");
}

Error notPlaced() {
  return makeError("photo_not_placed", "Chưa đánh dấu đỉnh đầu và cằm trên ảnh.");
}

Error typeUnknown() {
  return makeError("photo_type_unknown", "Không có loại ảnh này trong danh sách quy cách ảnh.");
}

// Answered to a load whose request number is no longer the newest when its decode finishes.
Error superseded() {
  return makeError("photo_superseded", "Ảnh này không được dùng vì đã có ảnh khác được chọn sau.");
}

// Everything the handlers share. Touched on the core thread only; workers get their own
// references to the pixels and the dataset instead.
struct PhotoSession {
  // Null means no photo is loaded. Workers copy this pointer, so the pixels outlive a close or a
  // newer load that resets it.
  std::shared_ptr<const PhotoImage> image;
  // Not reset by clearPlacement, so the dataset can stay referenced after `type` goes null.
  std::shared_ptr<const PhotoTypes> types;  // keeps `type` alive
  // Points into `*types` and is set only by place, together with `types`.
  const PhotoType* type = nullptr;
  // Empty until photoPlace succeeds; requirePlaced needs both this and `type`.
  std::optional<PhotoMarks> marks;
  PhotoPlacement placement;
  // Loads finish in any order on separate workers; only the newest request may install its
  // photo, and a close counts as a newer request.
  std::uint64_t requested = 0;

  // Used after a successful load and on close, so a new photo always starts unmarked with a
  // default placement.
  void clearPlacement() {
    type = nullptr;
    marks.reset();
    placement = {};
  }
};
using SessionPtr = std::shared_ptr<PhotoSession>;

Json pointJson(PhotoPoint point) {
  return Json{{"x", point.x}, {"y", point.y}};
}

// `name` only labels the error and `key` is the member looked up. A non-object `params`, a missing
// member, a non-number or NaN/infinity all give the same bad_params error; for example {"y":
// "280"} is refused as not a number.
Result<double> finiteMember(const Json& params, const std::string& name, std::string_view key) {
  auto it = params.is_object() ? params.find(key) : params.end();
  if (it == params.end() || !it->is_number() || !std::isfinite(it->get<double>()))
    return badParam(name, "a finite number");
  return it->get<double>();
}

// Member errors carry a dotted name such as "chin.y", so the refusal points at the exact
// coordinate.
Result<PhotoPoint> pointParam(const Json& params, std::string_view name) {
  auto it = params.is_object() ? params.find(name) : params.end();
  if (it == params.end() || !it->is_object()) return badParam(name, "an object {x, y}");
  auto x = finiteMember(*it, std::string(name) + ".x", "x");
  if (!x) return x.error();
  auto y = finiteMember(*it, std::string(name) + ".y", "y");
  if (!y) return y.error();
  return PhotoPoint{*x, *y};
}

// media_type is always "image/jpeg" here; exportPhoto overwrites it with the file's own type
// afterwards.
Json jpegJson(const std::vector<std::uint8_t>& bytes, int width, int height) {
  return Json{
      {"width", width},
      {"height", height},
      {"media_type", "image/jpeg"},
      {"bytes_b64", encodeBase64({reinterpret_cast<const char*>(bytes.data()), bytes.size()})}};
}

// Encodes the image's preview rather than its full pixels, and reports the preview's own width and
// height.
Result<Json> displayJson(const PhotoImage& image) {
  const Pix* display = image.preview();
  auto bytes = encodeJpegAt(display, kDisplayQuality, 0);
  if (!bytes) return bytes.error();
  return jpegJson(*bytes, int(pixGetWidth(display)), int(pixGetHeight(display)));
}

// The state every evaluating method needs: a photo with marks and a type.
Status requirePlaced(const PhotoSession& session) {
  // Loaded is checked before placed, so a session with no photo always reports photo_not_loaded,
  // never photo_not_placed.
  if (!session.image) return notLoaded();
  if (!session.marks || !session.type) return notPlaced();
  return {};
}

Result<Json> evaluate(const PhotoSession& session) {
  if (Status s = requirePlaced(session); !s) return s.error();
  return photoEvaluation(*session.image, *session.type, *session.marks, session.placement);
}

// Parameter errors are answered immediately and do not bump `requested`, so a malformed load never
// supersedes one already in flight.
void load(const SessionPtr& session, api::Executor& executor, const Json& params, Reply reply) {
  auto encoded = requireString(params, "bytes_b64");
  if (!encoded) return reply(encoded.error());
  auto bytes = decodeBase64(*encoded);
  if (!bytes) return reply(badParam("bytes_b64", "standard Base64"));
  // Taken on the core thread before offloading. Example: load A gets 1, then load B gets 2; when
  // A's continuation runs, requested is 2, so A is refused.
  std::uint64_t request = ++session->requested;
  struct Outcome {
    std::shared_ptr<const PhotoImage> image;
    // Stays an error unless the worker fully succeeds.
    Result<Json> answer = Error{};
  };
  auto outcome = std::make_shared<Outcome>();
  // The work captures only its own outcome and bytes, never the session, so nothing shared is
  // touched off the core thread.
  auto work = [outcome, bytes = std::make_shared<std::string>(std::move(*bytes))] {
    auto decoded =
        PhotoImage::decode({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    if (!decoded) {
      outcome->answer = decoded.error();
      return;
    }
    auto image = std::make_shared<const PhotoImage>(std::move(*decoded));
    auto display = displayJson(*image);
    if (!display) {
      outcome->answer = display.error();
      return;
    }
    outcome->image = std::move(image);
    outcome->answer = Json{{"width", outcome->image->width()},
                           {"height", outcome->image->height()},
                           {"display", std::move(*display)}};
  };
  executor.offload(std::move(work), [session, request, outcome, reply = std::move(reply)] {
    // Failure is checked before staleness, so an unreadable file reports its own error even when
    // superseded, and a failed load never changes the current photo or marks.
    if (!outcome->answer) return reply(outcome->answer.error());
    if (request != session->requested) return reply(superseded());
    // Installing the photo and clearing the placement happen together, so old marks never apply to
    // new pixels.
    session->image = std::move(outcome->image);
    session->clearPlacement();
    reply(std::move(outcome->answer));
  });
}

// Every parameter is validated before the photo check, and the session is written only after all
// checks pass, so any refusal leaves the previous placement intact.
Result<Json> place(PhotoSession& session, const Json& params) {
  auto type_id = requireString(params, "type_id");
  if (!type_id) return type_id.error();
  auto crown = pointParam(params, "crown");
  if (!crown) return crown.error();
  auto chin = pointParam(params, "chin");
  if (!chin) return chin.error();
  if (!session.image) return notLoaded();
  const auto& types = photoTypes();
  if (!types) return types.error();
  const PhotoType* type = (*types)->find(*type_id);
  if (!type) return typeUnknown();
  // Storing the dataset pointer keeps the PhotoType that `type` points into alive.
  session.types = *types;
  session.type = type;
  session.marks = PhotoMarks{*crown, *chin};
  // The starting placement comes from the marks and the type alone; "auto" in adjust recomputes
  // the same thing.
  session.placement = autoPlacement(*session.marks, *type);
  return evaluate(session);
}

// The placement after `op`, or nothing when `op` names no adjustment.
std::optional<PhotoPlacement> adjusted(const PhotoSession& session, std::string_view op) {
  // Every op except "auto" is derived from the current placement, so repeated ops accumulate.
  // Callers must have passed requirePlaced, because marks and type are dereferenced.
  const PhotoPlacement& p = session.placement;
  const PhotoMarks& marks = *session.marks;
  if (op == "zoom_out") return zoomPlacement(p, kPhotoZoomOut, marks);
  if (op == "zoom_in") return zoomPlacement(p, kPhotoZoomIn, marks);
  if (op == "rotate_left") return rotatePlacement(p, -kPhotoRotateStep, marks);
  if (op == "rotate_right") return rotatePlacement(p, kPhotoRotateStep, marks);
  if (op == "left") return movePlacement(p, -kPhotoMoveStep, 0);
  if (op == "right") return movePlacement(p, kPhotoMoveStep, 0);
  if (op == "up") return movePlacement(p, 0, -kPhotoMoveStep);
  if (op == "down") return movePlacement(p, 0, kPhotoMoveStep);
  if (op == "auto") return autoPlacement(marks, *session.type);
  return std::nullopt;
}

// dx and dy are screen pixels, and display_width is how wide the preview is shown; the conversion
// to placement units is left to dragPlacement. A missing display_width and one that is not
// positive give the same message.
Result<PhotoPlacement> dragged(const PhotoSession& session, const Json& params) {
  auto dx = finiteMember(params, "dx_px", "dx_px");
  if (!dx) return dx.error();
  auto dy = finiteMember(params, "dy_px", "dy_px");
  if (!dy) return dy.error();
  auto width = finiteMember(params, "display_width", "display_width");
  if (!width || *width <= 0) return badParam("display_width", "a positive number");
  return dragPlacement(session.placement, *dx, *dy, *session.type, *width);
}

Result<Json> adjust(PhotoSession& session, const Json& params) {
  constexpr const char* kOps =
      "one of zoom_out, zoom_in, rotate_left, rotate_right, left, up, down, right, auto, drag";
  auto op = requireString(params, "op");
  // The op string is checked before the session state, but whether it is a known op is checked
  // only afterwards. So "spin" with no photo reports photo_not_loaded.
  if (!op) return badParam("op", kOps);
  if (Status s = requirePlaced(session); !s) return s.error();
  if (*op == "drag") {
    auto placement = dragged(session, params);
    if (!placement) return placement.error();
    // Placement is replaced only on success; every refusal leaves it unchanged.
    session.placement = *placement;
  } else if (auto placement = adjusted(session, *op)) {
    session.placement = *placement;
  } else {
    return badParam("op", kOps);
  }
  return evaluate(session);
}

// Steps down by 7 from 95 while the value is at least `last`: last=81 gives [95, 88, 81], last=95
// gives [95], and a value above 95 gives an empty list.
std::vector<int> qualitiesDownTo(int last) {
  std::vector<int> qualities;
  for (int quality = 95; quality >= last; quality -= 7) qualities.push_back(quality);
  return qualities;
}

void exportPhoto(const SessionPtr& session, api::Executor& executor, const Json& params,
                 Reply reply) {
  auto kind = requireString(params, "kind");
  using Saver = Result<PhotoFile> (*)(const PhotoImage&, const PhotoPlacement&, const PhotoType&);
  Saver save = nullptr;
  if (kind && *kind == "single") save = singlePhotoFile;
  if (kind && *kind == "sheet") save = sheetPhotoFile;
  if (kind && *kind == "digital") save = digitalPhotoFile;
  // A missing kind and an unknown kind both end here with the same refusal.
  if (!save) return reply(badParam("kind", "\"single\", \"sheet\" or \"digital\""));
  if (Status s = requirePlaced(*session); !s) return reply(s.error());
  // When the type has no digital size, digitalPhotoFile is called on the core thread only to
  // obtain its refusal, without offloading.
  if (save == digitalPhotoFile && !photoDigitalSize(*session->type))
    return reply(digitalPhotoFile(*session->image, session->placement, *session->type).error());

  auto saved = std::make_shared<Result<PhotoFile>>(Error{});
  // Snapshots the image, dataset, type and placement by value or shared pointer, so a later
  // adjust, place or close cannot change what this export renders.
  auto work = [saved, save, image = session->image, types = session->types, type = session->type,
               placement = session->placement] { *saved = save(*image, placement, *type); };
  executor.offload(std::move(work), [saved, reply = std::move(reply)] {
    if (!*saved) return reply(saved->error());
    const PhotoFile& file = **saved;
    Json answer = jpegJson(file.bytes, file.width, file.height);
    answer["file_name"] = file.file_name;
    answer["media_type"] = file.media_type;
    // The JPEG qualities from 95 down to the quality the saved file ended at.
    answer["qualities"] = qualitiesDownTo(file.quality);
    reply(std::move(answer));
  });
}

}  // namespace

Json photoTypesAnswer(const PhotoTypes& types, std::span<const Json> trips) {
  Json answer = photoTypesJson(types);
  const PhotoType* initial = initialPhotoType(types, trips);
  // initial_id is JSON null when initialPhotoType finds no type.
  answer["initial_id"] = initial ? Json(initial->id) : Json(nullptr);
  return answer;
}

Result<Json> photoEvaluation(const PhotoImage& image, const PhotoType& type,
                             const PhotoMarks& marks, const PhotoPlacement& placement) {
  // Background statistics come from this rendered preview, so uncovered parts of the frame count
  // toward them as well as the photo.
  PixPtr preview = renderPhoto(image, placement, type, kPhotoPreviewPxPerMm);
  if (!preview) return makeError("photo_render_failed", "Không vẽ được ảnh xem trước.");
  BackgroundStats stats = backgroundStats(preview.get());
  auto bytes = encodeJpegAt(preview.get(), kDisplayQuality, 0);
  if (!bytes) return bytes.error();

  Json checks = Json::array();
  for (const PhotoCheck& check : measurePhoto(placement, marks, type, image.size()))
    checks.push_back(toJson(check));
  // The background verdict is always appended last, after measurePhoto's geometry checks.
  checks.push_back(toJson(backgroundVerdict(stats, type.background)));
  PhotoTarget target = photoTarget(type);
  return Json{{"type_id", type.id},
              {"placement",
               {{"scale", placement.scale},
                {"rotation", placement.rotation},
                {"pivot", pointJson(placement.pivot)},
                {"target", pointJson(placement.target)}}},
              {"target", {{"head_mm", target.head_mm}, {"crown_y_mm", target.crown_y_mm}}},
              {"checks", std::move(checks)},
              {"background",
               {{"luminance", stats.luminance},
                {"saturation", stats.saturation},
                {"unevenness", stats.unevenness}}},
              {"preview", jpegJson(*bytes, int(pixGetWidth(preview.get())),
                                   int(pixGetHeight(preview.get())))}};
}

// Each registration creates its own session, shared by all of its handlers. `trips` and `executor`
// are captured by reference.
void registerPhotoMethods(api::Dispatcher& dispatcher, trips::Trips& trips,
                          api::Executor& executor) {
  dispatcher.add("photoTypes", [&trips](const Json&) -> Result<Json> {
    const auto& types = photoTypes();
    if (!types) return types.error();
    auto listed = trips.listTrips();
    if (!listed) return listed.error();
    return photoTypesAnswer(**types, *listed);
  });
  auto session = std::make_shared<PhotoSession>();
  dispatcher.addAsync("photoLoad", [session, &executor](const Json& params, Reply reply) {
    load(session, executor, params, std::move(reply));
  });
  dispatcher.add("photoPlace", [session](const Json& params) { return place(*session, params); });
  dispatcher.add("photoAdjust", [session](const Json& params) { return adjust(*session, params); });
  dispatcher.add("photoEvaluate", [session](const Json&) { return evaluate(*session); });
  dispatcher.addAsync("photoExport", [session, &executor](const Json& params, Reply reply) {
    exportPhoto(session, executor, params, std::move(reply));
  });
  dispatcher.add("photoClose", [session](const Json&) -> Result<Json> {
    // Bumping the counter makes any load still in flight answer as superseded. Exports in flight
    // keep their own references and still finish.
    ++session->requested;
    session->image.reset();
    session->clearPlacement();
    return Json(nullptr);
  });
}

}  // namespace korvane::documents
