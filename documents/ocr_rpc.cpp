/*
 * Registers three dispatcher methods for text recognition. extractDocumentText and recognizeText
 * check their params on the calling thread and reply at once on the first bad one. Otherwise they
 * post a job to the OcrWorker, which replies later from the worker thread. Each job holds shared
 * ownership of its decoded bytes because it runs after the handler returns. Extraction progress is
 * sent through publish as "progress" events, while cancelRecognition bumps the worker's epoch
 * synchronously.
 */
#include "documents/ocr_rpc.h"

#include <memory>

#include "api/dispatcher.h"
#include "base/base64.h"
#include "base/dates.h"
#include "documents/intake.h"
#include "documents/mrz.h"

namespace korvane::documents {
namespace {

using Reply = api::Dispatcher::Reply;
using Publish = std::function<void(const Json& event)>;

Error badParam(std::string_view name, std::string_view what) {
  return makeError("bad_params",
                   "invalid params: \"" + std::string(name) + "\" must be " + std::string(what));
}

Result<std::string> requireBase64(const Json& params, std::string_view name) {
  // A missing or non-string field keeps requireString's own error; only a decoding failure becomes
  // bad_params naming the field.
  auto encoded = requireString(params, name);
  if (!encoded) return encoded.error();
  auto bytes = decodeBase64(*encoded);
  if (!bytes) return badParam(name, "standard Base64");
  return bytes;
}

std::span<const std::uint8_t> byteSpan(const std::string& bytes) {
  // A view without a copy, valid only while the string lives; the jobs keep their strings alive
  // through shared_ptr.
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

Json progressEvent(std::string_view step_vi, int percent) {
  return Json{{"event", "progress"}, {"task", "ocr"}, {"step_vi", step_vi}, {"percent", percent}};
}

Json textAnswer(std::string text) {
  return Json{{"text", std::move(text)}};
}

void extractMethod(OcrWorker& worker, const Publish& publish, const Json& params, Reply reply) {
  auto name = requireString(params, "name");
  if (!name) return reply(name.error());
  auto mime = requireString(params, "mime");
  if (!mime) return reply(mime.error());
  auto bytes = requireBase64(params, "bytes_b64");
  if (!bytes) return reply(bytes.error());
  // The job outlives this call: it owns what it reads.
  struct Input {
    std::string name, mime, bytes;
  };
  auto input =
      std::make_shared<Input>(Input{std::move(*name), std::move(*mime), std::move(*bytes)});
  worker.post([input, publish, reply = std::move(reply)](Recognizer& recognizer) {
    PickedFile file{input->name, input->mime, byteSpan(input->bytes)};
    // Captures the job's own copy of publish by reference, which lives as long as the job runs.
    IntakeProgress progress = [&publish](std::string_view step, int percent) {
      if (publish) publish(progressEvent(step, percent));
    };
    // The year is taken when the job runs, not when the request arrived.
    auto extracted = extractDocumentText(file, recognizer, progress, utcYear(nowInstant()));
    Json answer = textAnswer(std::move(extracted.text));
    // The review says a repaired zone was corrected by the program and must be checked.
    if (extracted.mrz_repaired) answer["mrz_repaired"] = true;
    reply(std::move(answer));
  });
}

void recognizeMethod(OcrWorker& worker, const Json& params, Reply reply) {
  auto bytes = requireBase64(params, "image_b64");
  if (!bytes) return reply(bytes.error());
  auto mode_name = requireString(params, "mode");
  if (!mode_name) return reply(mode_name.error());
  auto mode = ocrModeFromName(*mode_name);
  if (!mode) return reply(badParam("mode", "\"general\" or \"mrz\""));
  auto image_bytes = std::make_shared<std::string>(std::move(*bytes));
  // A Pix is decoded on the worker thread, so the handler thread does no image work.
  worker.post([image_bytes, mode = *mode, reply = std::move(reply)](Recognizer& recognizer) {
    auto image = decodeOcrImage(byteSpan(*image_bytes));
    image_bytes->clear();
    // Bytes that do not decode answer empty text, not an error.
    reply(textAnswer(image ? recognizeImage(image->get(), mode, recognizer) : std::string()));
  });
}

}  // namespace

void registerOcrMethods(api::Dispatcher& dispatcher, OcrWorker& worker, Publish publish) {
  // worker is captured by reference, so it must outlive every handler registered here and every
  // job they post.
  dispatcher.addAsync("extractDocumentText", [&worker, publish](const Json& params, Reply reply) {
    extractMethod(worker, publish, params, std::move(reply));
  });
  dispatcher.addAsync("recognizeText", [&worker](const Json& params, Reply reply) {
    recognizeMethod(worker, params, std::move(reply));
  });
  dispatcher.add("cancelRecognition", [&worker](const Json&) -> Result<Json> {
    // This cancels every job posted before the call, from any caller, not just the caller's own.
    worker.cancelRecognition();
    return Json(nullptr);
  });
}

}  // namespace korvane::documents
