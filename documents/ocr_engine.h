// On-device text recognition: the one Tesseract engine of the process and the worker thread that
// owns it.
//
// The engine reads English with the LSTM model only; the model ships inside the executable
// (gzip-compressed) and is given to Tesseract from memory, so nothing is read from a data folder
// and nothing is downloaded. Before every recognition the page segmentation and character
// whitelist are set for the requested mode, because one engine serves both modes.
//
// Ownership: OcrWorker owns its thread and, from the first job that needs it, the engine; both
// live until the worker is destroyed. A job borrows the image it recognises for the duration of
// the call only.
//
// Threads: Tesseract is not thread-safe, so only the worker thread touches the engine; jobs run
// one at a time in the order they were posted (two interface tabs queue rather than overlap).
// post(), recognize(), cancelRecognition() and stop() may be called from any thread except
// that recognize() must not be called from inside a job (it would wait for itself).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/result.h"

struct Pix;

namespace korvane::documents {

enum class OcrMode {
  general,  // automatic page segmentation, every character allowed
  mrz,      // one uniform block, only A–Z, 0–9 and "<"
};

// "general" or "mrz"; nullopt for anything else.
std::optional<OcrMode> ocrModeFromName(std::string_view name);

// Percent (0–100) of the recognition in progress, as Tesseract's monitor reports it. Called on
// the worker thread; must not block.
using OcrProgress = std::function<void(int percent)>;

// The gzip-compressed English LSTM model embedded at build time.
extern const std::string_view kEngTrainedDataGz;

// What a job may ask of the engine (the worker's engine, or a test's).
class Recognizer {
 public:
  virtual ~Recognizer() = default;
  // The engine's plain UTF-8 text for `image` (any depth Leptonica holds). An error when the
  // engine cannot be created or fails; code "ocr_cancelled" when the job was cancelled.
  virtual Result<std::string> recognize(const Pix* image, OcrMode mode,
                                        const OcrProgress& progress) = 0;
};

// One Tesseract instance. Not thread-safe: one thread at a time.
class OcrEngine {
 public:
  // Decompresses the embedded model and initialises Tesseract from memory.
  static Result<std::unique_ptr<OcrEngine>> create();
  ~OcrEngine();
  OcrEngine(const OcrEngine&) = delete;
  OcrEngine& operator=(const OcrEngine&) = delete;

  // `cancelled` is polled while words are recognised; when it answers true the recognition
  // stops and the error "ocr_cancelled" comes back.
  Result<std::string> recognize(const Pix* image, OcrMode mode, const OcrProgress& progress,
                                const std::function<bool()>& cancelled);

 private:
  struct Impl;
  explicit OcrEngine(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A Recognizer over an engine of its own, created on first use: for a program that recognises on
// one thread only (command-line tool, benchmarks). Not thread-safe.
class LocalRecognizer final : public Recognizer {
 public:
  Result<std::string> recognize(const Pix* image, OcrMode mode,
                                const OcrProgress& progress) override;
  Status warmUp();

 private:
  std::unique_ptr<OcrEngine> engine_;
};

class OcrWorker {
 public:
  // A job runs on the worker thread with a Recognizer bound to the worker's engine (created on
  // first use) and to the job's cancellation.
  using Job = std::function<void(Recognizer& recognizer)>;

  OcrWorker();
  ~OcrWorker();  // stop()
  OcrWorker(const OcrWorker&) = delete;
  OcrWorker& operator=(const OcrWorker&) = delete;

  // Queues a job behind those already posted. After stop() the job still runs, but every
  // recognition in it answers "ocr_cancelled", so callers waiting on it are always answered.
  void post(Job job);
  // Posts one recognition and waits for it.
  Result<std::string> recognize(const Pix* image, OcrMode mode, OcrProgress progress = {});
  // Creates the engine now if it does not exist yet and waits; its error if creation fails.
  Status warmUp();
  // Cancels the recognition in progress and every job posted before this call; later jobs run
  // normally.
  void cancelRecognition();
  // Cancels everything, runs what is queued (cancelled) and joins the thread. Idempotent.
  void stop();

 private:
  class JobRecognizer;
  struct Queued {
    Job job;
    std::uint64_t epoch;
  };
  void loop();
  bool isCancelled(std::uint64_t epoch);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Queued> queue_;
  std::uint64_t epoch_ = 0;  // bumped by every cancellation
  bool stopping_ = false;
  // Worker thread only; a failed creation is tried again by the next job that needs it.
  std::unique_ptr<OcrEngine> engine_;
  std::thread thread_;
};

}  // namespace korvane::documents
