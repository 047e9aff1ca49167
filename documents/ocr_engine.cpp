#include "documents/ocr_engine.h"

#include <dlfcn.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <zlib.h>

#include <future>
#include <vector>

namespace korvane::documents {
namespace {

constexpr const char* kMrzWhitelist = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<";

Error cancelledError() {
  return makeError("ocr_cancelled", "text recognition cancelled");
}

Error engineError(std::string what) {
  return makeError("ocr_engine", std::move(what));
}

// The model is a few megabytes compressed and about four times that inflated.
Result<std::string> gunzip(std::string_view gz) {
  z_stream zs{};
  if (inflateInit2(&zs, 15 + 16) != Z_OK) return engineError("model: inflate init failed");
  std::string out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  zs.avail_in = static_cast<uInt>(gz.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    std::size_t done = out.size();
    out.resize(done + (std::max<std::size_t>(gz.size(), 1u << 20)));
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + done);
    zs.avail_out = static_cast<uInt>(out.size() - done);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(out.size() - zs.avail_out);
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return engineError("model: corrupt compressed data");
  return out;
}

// What the monitor's callbacks need; reached through the monitor's cancel_this.
struct MonitorContext {
  const OcrProgress* progress;
  const std::function<bool()>* cancelled;
  int last_percent = -1;
};

bool onCancelPoll(void* data, int /*words*/) {
  auto* context = static_cast<MonitorContext*>(data);
  return *context->cancelled && (*context->cancelled)();
}

bool onProgress(tesseract::ETEXT_DESC* monitor, int, int, int, int) {
  auto* context = static_cast<MonitorContext*>(monitor->cancel_this);
  int percent = std::clamp<int>(monitor->progress, 0, 100);
  if (percent != context->last_percent && *context->progress) {
    context->last_percent = percent;
    (*context->progress)(percent);
  }
  return true;
}

// Debian's Tesseract spreads each recognition over OpenMP threads. On the two-core machines the
// program targets that costs about four times the processor time and is slower in wall time too
// (the threads spin waiting for each other while the interface and other programs want the
// cores), so recognitions run on the calling thread alone. Looked up at run time: a Tesseract
// built without OpenMP has no such function and needs nothing.
void keepRecognitionOnOneThread() {
  using SetLevels = void (*)(int);
  static const auto set_levels =
      reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
  if (set_levels) set_levels(0);
}

}  // namespace

std::optional<OcrMode> ocrModeFromName(std::string_view name) {
  if (name == "general") return OcrMode::general;
  if (name == "mrz") return OcrMode::mrz;
  return std::nullopt;
}

struct OcrEngine::Impl {
  tesseract::TessBaseAPI api;
};

OcrEngine::OcrEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OcrEngine::~OcrEngine() {
  if (impl_) impl_->api.End();
}

Result<std::unique_ptr<OcrEngine>> OcrEngine::create() {
  auto model = gunzip(kEngTrainedDataGz);
  if (!model) return model.error();
  auto impl = std::make_unique<Impl>();
  // Tesseract's diagnostics ("Estimating resolution as ...") would otherwise land on stderr
  // of every program that links the core.
  const std::vector<std::string> names = {"debug_file"};
  const std::vector<std::string> values = {"/dev/null"};
  if (impl->api.Init(model->data(), static_cast<int>(model->size()), "eng",
                     tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false, nullptr) != 0) {
    return engineError("Tesseract could not load the English model");
  }
  return std::unique_ptr<OcrEngine>(new OcrEngine(std::move(impl)));
}

Result<std::string> OcrEngine::recognize(const Pix* image, OcrMode mode,
                                         const OcrProgress& progress,
                                         const std::function<bool()>& cancelled) {
  if (!image || pixGetWidth(image) < 1 || pixGetHeight(image) < 1) return std::string();
  if (cancelled && cancelled()) return cancelledError();
  keepRecognitionOnOneThread();
  auto& api = impl_->api;
  bool mrz = mode == OcrMode::mrz;
  api.SetVariable("tessedit_char_whitelist", mrz ? kMrzWhitelist : "");
  api.SetPageSegMode(mrz ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
  api.SetImage(const_cast<Pix*>(image));

  MonitorContext context{&progress, &cancelled};
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = onCancelPoll;
  monitor.cancel_this = &context;
  monitor.progress_callback2 = onProgress;
  int rc = api.Recognize(&monitor);
  if (cancelled && cancelled()) {
    api.Clear();
    return cancelledError();
  }
  if (rc != 0) {
    api.Clear();
    return engineError("Tesseract recognition failed");
  }
  std::unique_ptr<char[]> text(api.GetUTF8Text());
  api.Clear();
  if (progress && context.last_percent != 100) progress(100);
  return std::string(text ? text.get() : "");
}

Status LocalRecognizer::warmUp() {
  if (engine_) return {};
  auto engine = OcrEngine::create();
  if (!engine) return engine.error();
  engine_ = std::move(*engine);
  return {};
}

Result<std::string> LocalRecognizer::recognize(const Pix* image, OcrMode mode,
                                               const OcrProgress& progress) {
  if (Status ready = warmUp(); !ready) return ready.error();
  return engine_->recognize(image, mode, progress, {});
}

// A job's view of the worker's engine: created on first use, answering "cancelled" once the
// job's epoch is overtaken by a cancellation.
class OcrWorker::JobRecognizer final : public Recognizer {
 public:
  JobRecognizer(OcrWorker& worker, std::uint64_t epoch) : worker_(worker), epoch_(epoch) {}

  Result<std::string> recognize(const Pix* image, OcrMode mode,
                                const OcrProgress& progress) override {
    std::function<bool()> cancelled = [this] { return worker_.isCancelled(epoch_); };
    auto ready = engine();
    if (!ready) return ready.error();
    return worker_.engine_->recognize(image, mode, progress, cancelled);
  }

  Status engine() {
    if (worker_.isCancelled(epoch_)) return cancelledError();
    if (worker_.engine_) return {};
    auto engine = OcrEngine::create();
    if (!engine) return engine.error();
    worker_.engine_ = std::move(*engine);
    return {};
  }

 private:
  OcrWorker& worker_;
  std::uint64_t epoch_;
};

OcrWorker::OcrWorker() : thread_([this] { loop(); }) {}

OcrWorker::~OcrWorker() {
  stop();
}

void OcrWorker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      queue_.push_back({std::move(job), epoch_});
      wake_.notify_one();
      return;
    }
  }
  // The thread is gone or going: the job runs here, and its recognitions answer "cancelled"
  // without touching the engine.
  JobRecognizer recognizer(*this, 0);
  job(recognizer);
}

Result<std::string> OcrWorker::recognize(const Pix* image, OcrMode mode, OcrProgress progress) {
  std::promise<Result<std::string>> answer;
  auto future = answer.get_future();
  post([&](Recognizer& recognizer) {
    answer.set_value(recognizer.recognize(image, mode, progress));
  });
  return future.get();
}

Status OcrWorker::warmUp() {
  std::promise<Status> answer;
  auto future = answer.get_future();
  post([&](Recognizer& recognizer) {
    answer.set_value(static_cast<JobRecognizer&>(recognizer).engine());
  });
  return future.get();
}

void OcrWorker::cancelRecognition() {
  std::lock_guard lock(mutex_);
  ++epoch_;
}

bool OcrWorker::isCancelled(std::uint64_t epoch) {
  std::lock_guard lock(mutex_);
  return stopping_ || epoch != epoch_;
}

void OcrWorker::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    ++epoch_;
    wake_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
}

void OcrWorker::loop() {
  for (;;) {
    Queued next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) break;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    JobRecognizer recognizer(*this, next.epoch);
    next.job(recognizer);
  }
  engine_.reset();
}

}  // namespace korvane::documents
