// Text recognition as RPC methods, answered from the OCR worker so the core thread stays free.
//
//   extractDocumentText {name, mime, bytes_b64} -> {text}
//   recognizeText {image_b64, mode: "general" | "mrz"} -> {text}
//   cancelRecognition {} -> null
//
// Recognition never fails once the parameters are valid: an unreadable file or image is empty
// text. While a file is recognised, {"event":"progress","task":"ocr","step_vi","percent"} events
// go out through `publish` (on the worker thread). cancelRecognition stops the recognition in
// progress and those queued before it; their calls answer with empty text.
//
// Ownership: `worker` must outlive the dispatcher's use of these methods.
#pragma once

#include <functional>

#include "base/json.h"

namespace korvane::api {
class Dispatcher;
}

namespace korvane::documents {

class OcrWorker;

void registerOcrMethods(api::Dispatcher& dispatcher, OcrWorker& worker,
                        std::function<void(const Json& event)> publish);

}  // namespace korvane::documents
