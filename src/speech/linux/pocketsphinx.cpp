// One worker thread owns the decoder. Tasks are decoded one utterance each, oldest first: audio for
// a newer task waits until the older one has ended, so a rotation never needs a second decoder.
#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/log.hpp"
#include "speech/linux/platform.hpp"

namespace app_lib::speech::linux {
namespace {

constexpr const char* kModel = "/usr/share/pocketsphinx/model/en-us";
constexpr double kDecoderRate = 16000;

// Our failures, in the terms the session sorts errors by.
const std::pair<std::string, int> kModelMissing{"kLSRErrorDomain", 201};
const std::pair<std::string, int> kDecoderFailed{"pocketsphinx", 1};

// The error_code overloads make a missing or unreadable path count as not installed instead of
// throwing.
bool model_installed() {
  std::error_code ec;
  std::filesystem::path dir(kModel);
  return std::filesystem::is_directory(dir / "en-us", ec) &&
         std::filesystem::is_regular_file(dir / "en-us.lm.bin", ec) &&
         std::filesystem::is_regular_file(dir / "cmudict-en-us.dict", ec);
}

// Mono audio at any rate to 16-bit samples at the decoder's rate: a box average when going down,
// linear steps when going up.
class Resampler {
 public:
  // From 48000 Hz the ratio is 3 and every three inputs are averaged into one output. From 44100
  // Hz it is 2.75625, so outputs fall after inputs 3, 6, 9, 12 and 14. From 8000 Hz it is 0.5, and
  // each input after the first yields the midpoint to its predecessor and then itself. State lasts
  // between calls, so chunk borders leave no gap.
  void push(const std::vector<float>& in, double rate, std::vector<std::int16_t>& out) {
    // A new rate starts afresh and discards a partly collected average; none() has rate 0, so the
    // first chunk of a task comes through here too.
    if (rate != rate_) *this = Resampler(rate);
    for (float x : in) {
      if (ratio_ >= 1) {
        sum_ += x;
        ++count_;
        if (++position_ >= next_) {
          emit(sum_ / count_, out);
          sum_ = 0;
          count_ = 0;
          next_ += ratio_;
        }
      } else {
        while (next_ <= position_) {
          double frac = next_ - (position_ - 1);
          emit(previous_ + (x - previous_) * frac, out);
          next_ += ratio_;
        }
        previous_ = x;
        ++position_;
      }
    }
  }

 private:
  Resampler() = default;
  explicit Resampler(double rate)
      : rate_(rate), ratio_(rate / kDecoderRate), next_(rate >= kDecoderRate ? ratio_ : 0) {}
  static void emit(double v, std::vector<std::int16_t>& out) {
    // Clamping first keeps loud input from overflowing 16 bits: 1.0 becomes 32767 and anything
    // above it stays there.
    out.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767)));
  }

 public:
  static Resampler none() { return Resampler(); }

 private:
  double rate_ = 0;
  double ratio_ = 1;
  double next_ = 0;
  double position_ = 0;
  double sum_ = 0;
  double previous_ = 0;
  std::size_t count_ = 0;
};

struct Chunk {
  double rate;
  std::vector<float> mono;
};

class Engine;

// Holds one task's queue and flags, which the caller's threads and the worker share under the
// engine's lock. The methods only change that state and wake the worker; the decoding happens in
// Engine::run.
class Job final : public RecognitionTask {
 public:
  Job(Engine& engine, Recognizer::Report report) : engine_(engine), report_(std::move(report)) {}
  void append(const AudioBuffer& buffer) override;
  void end_audio() override;
  void cancel() override;

  Engine& engine_;
  Recognizer::Report report_;  // under the engine's lock; cleared by a cancel
  std::deque<Chunk> pending;
  bool ended = false;
  // Also set by Engine::drop after a failure, which makes append ignore further audio.
  bool cancelled = false;
};

class Engine {
 public:
  static Engine& get() {
    static Engine* engine = new Engine();  // lives as long as the process, with its thread
    return *engine;
  }

  std::shared_ptr<RecognitionTask> start(Recognizer::Report report) {
    auto job = std::make_shared<Job>(*this, std::move(report));
    {
      std::lock_guard lock(lock_);
      jobs_.push_back(job);
      // Checked under the lock, so simultaneous first starts cannot create two workers.
      if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
    return job;
  }

  // True until a load has failed; loading is first tried when the worker has a task to decode, so
  // true does not yet mean that the model loads.
  bool usable() {
    std::lock_guard lock(lock_);
    return !load_failed_;
  }

  std::mutex lock_;
  std::condition_variable wake_;

 private:
  Engine() = default;

  static bool has_work(const Job& job) {
    return job.cancelled || job.ended || !job.pending.empty();
  }

  // The callback is copied under the lock but called without it, so it can cancel the task or
  // start another without deadlocking.
  void report(Job& job, const Outcome& outcome) {
    Recognizer::Report to;
    {
      std::lock_guard lock(lock_);
      if (job.cancelled) return;
      to = job.report_;
    }
    if (to) to(outcome);
  }

  bool load() {
    if (decoder_) return true;
    if (load_failed_) return false;
    std::string hmm = std::string(kModel) + "/en-us";
    std::string lm = std::string(kModel) + "/en-us.lm.bin";
    std::string dict = std::string(kModel) + "/cmudict-en-us.dict";
    cmd_ln_t* config = model_installed() ? cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm",
                                                       hmm.c_str(), "-lm", lm.c_str(), "-dict",
                                                       dict.c_str(), "-logfn", "/dev/null", nullptr)
                                         : nullptr;
    if (config) decoder_ = ps_init(config);
    // ps_init keeps its own reference to the configuration, so ours is released whether or not it
    // succeeded.
    if (config) cmd_ln_free_r(config);
    if (!decoder_) {
      shell::log::target("app_lib::speech")->warn("the speech model could not be loaded");
      // Only the worker writes this flag, but usable() reads it from other threads.
      std::lock_guard lock(lock_);
      load_failed_ = true;
    }
    return decoder_ != nullptr;
  }

  void run() {
    for (;;) {
      std::shared_ptr<Job> job;
      std::deque<Chunk> chunks;
      bool cancelled = false, ending = false;
      {
        std::unique_lock lock(lock_);
        // Only the front task is looked at, so a newer one waits, even with audio queued, until
        // the front one ends, fails or is cancelled.
        wake_.wait(lock, [this] { return !jobs_.empty() && has_work(*jobs_.front()); });
        job = jobs_.front();
        cancelled = job->cancelled;
        // Taking the whole queue at once lets decoding run without the lock, so append is not held
        // up. The ended flag is read under the same lock, and append refuses audio after it, so
        // when ending is true these chunks are the last.
        chunks.swap(job->pending);
        ending = job->ended;
        if (cancelled || ending) jobs_.pop_front();
      }
      // A different task must not inherit the open utterance, the resampler's position or the last
      // reported text.
      if (job.get() != current_) {
        if (in_utterance_) ps_end_utt(decoder_);
        in_utterance_ = false;
        current_ = job.get();
        resampler_ = Resampler::none();
        last_.clear();
      }
      if (cancelled) {
        finish_utterance();
        continue;
      }
      if (!load()) {
        // The report has to precede drop(), which marks the task cancelled and clears its
        // callback.
        report(*job, Outcome{std::nullopt, false, kModelMissing});
        drop(job);
        continue;
      }
      if (!in_utterance_) {
        if (ps_start_utt(decoder_) < 0) {
          report(*job, Outcome{std::nullopt, false, kDecoderFailed});
          drop(job);
          continue;
        }
        in_utterance_ = true;
      }
      bool failed = false;
      for (auto& chunk : chunks) {
        pcm_.clear();
        resampler_.push(chunk.mono, chunk.rate, pcm_);
        // When going down in rate, a very short chunk may not complete a single output sample.
        if (pcm_.empty()) continue;
        // The two FALSE arguments ask for the search to run now and say that this is only part of
        // an utterance.
        if (ps_process_raw(decoder_, pcm_.data(), pcm_.size(), FALSE, FALSE) < 0) {
          failed = true;
          break;
        }
        const char* hyp = ps_get_hyp(decoder_, nullptr);
        std::string text = hyp ? hyp : "";
        // The hypothesis covers the whole utterance so far, so a report replaces the previous
        // text, and unchanged text is not sent again.
        if (text != last_) {
          last_ = text;
          report(*job, Outcome{text, false, std::nullopt});
        }
      }
      if (failed) {
        report(*job, Outcome{std::nullopt, false, kDecoderFailed});
        finish_utterance();
        drop(job);
        continue;
      }
      if (ending) {
        // The utterance is closed before the hypothesis is read, so that the final text includes
        // the decoder's last pass. A null hypothesis becomes an empty string, and the task still
        // gets its final report.
        ps_end_utt(decoder_);
        in_utterance_ = false;
        const char* hyp = ps_get_hyp(decoder_, nullptr);
        report(*job, Outcome{std::string(hyp ? hyp : ""), true, std::nullopt});
        // Forgotten because a later task may be allocated at the same address and would pass for
        // this one.
        current_ = nullptr;
      }
    }
  }

  void finish_utterance() {
    if (in_utterance_) ps_end_utt(decoder_);
    in_utterance_ = false;
    current_ = nullptr;
  }

  // A job that failed takes no more audio and is not decoded again.
  void drop(const std::shared_ptr<Job>& job) {
    std::lock_guard lock(lock_);
    job->cancelled = true;
    job->report_ = nullptr;
    job->pending.clear();
    // A task whose audio had ended was already taken off the queue by run(), so it may not be
    // found.
    auto it = std::find(jobs_.begin(), jobs_.end(), job);
    if (it != jobs_.end()) jobs_.erase(it);
  }

  std::deque<std::shared_ptr<Job>> jobs_;
  std::thread worker_;
  bool load_failed_ = false;
  // The worker's own.
  ps_decoder_t* decoder_ = nullptr;
  // Only compared, never dereferenced, as the task may be gone.
  const Job* current_ = nullptr;
  bool in_utterance_ = false;
  Resampler resampler_ = Resampler::none();
  std::vector<std::int16_t> pcm_;
  std::string last_;
};

// Mixes to mono by averaging, so stereo 0.5 and -0.1 give 0.2. The mix makes the copy that
// outlives the call, and it is done before taking the lock to keep the worker's wait short.
void Job::append(const AudioBuffer& buffer) {
  if (buffer.frames == 0 || buffer.channels == 0) return;
  std::vector<float> mono(buffer.frames);
  for (std::size_t f = 0; f < buffer.frames; ++f) {
    float sum = 0;
    for (std::uint32_t c = 0; c < buffer.channels; ++c)
      sum += buffer.samples[f * buffer.channels + c];
    mono[f] = sum / static_cast<float>(buffer.channels);
  }
  {
    std::lock_guard lock(engine_.lock_);
    if (ended || cancelled) return;
    pending.push_back(Chunk{buffer.rate, std::move(mono)});
  }
  engine_.wake_.notify_one();
}

void Job::end_audio() {
  {
    std::lock_guard lock(engine_.lock_);
    // The flag alone counts as work, so a task with no audio queued is still finished.
    ended = true;
  }
  engine_.wake_.notify_one();
}

// The task stays in the queue until it reaches the front, where the flag makes the worker remove
// it and close its utterance.
void Job::cancel() {
  {
    std::lock_guard lock(engine_.lock_);
    cancelled = true;
    report_ = nullptr;
    pending.clear();
  }
  engine_.wake_.notify_one();
}

class Sphinx final : public Recognizer {
 public:
  bool available() override { return Engine::get().usable(); }
  std::shared_ptr<RecognitionTask> start_task(Report report) override {
    return Engine::get().start(std::move(report));
  }
};

}  // namespace

std::shared_ptr<Recognizer> pocketsphinx_recognizer(const std::string& locale) {
  // The match is exact: "en-GB" and "en_US" both give null.
  if (locale != "en-US" || !model_installed()) return nullptr;
  return std::make_shared<Sphinx>();
}

}  // namespace app_lib::speech::linux
