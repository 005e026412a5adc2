#pragma once
// The chunked recorder: the microphone audio of a dictation written as mono AAC in files of
// about five minutes, so that a long lecture never depends on one huge file and every finished
// chunk plays while the lecture goes on.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "recordings.hpp"
#include "shell/result.hpp"
#include "speech/platform.hpp"

namespace app_lib::recordings::audio {

/// Writes one chunk file from mono float samples.
class Encoder {
 public:
  virtual ~Encoder() = default;
  /// False when the file takes no more audio.
  virtual bool write(const float* samples, std::size_t count) = 0;
  /// Completes the file so that it plays; nothing is written after it.
  virtual void close() = 0;
};

/// Creates the encoder of a chunk file at a sample rate; null when the file cannot be made.
using Encoders = std::function<std::unique_ptr<Encoder>(const fs::path&, double rate)>;

/// AAC at 48 kbit/s in MPEG-4 through GStreamer, resampled to the nearest rate AAC knows.
std::unique_ptr<Encoder> aac_file(const fs::path& path, double rate);
/// The AAC sample rate nearest to `rate`.
int standard_rate(double rate);

/// Inputs above 48 kHz are thinned by a whole factor, each output sample the mean of `factor`
/// input samples.
struct Decimation {
  std::uint64_t factor = 1;
  double output_rate = 0;
};
Decimation decimation(double input_rate);

/// Milliseconds of audio of `frames` frames at `rate`, to the nearest millisecond.
std::uint64_t duration_ms(std::uint64_t frames, double rate);

inline constexpr std::uint64_t kChunkPeriodMs = 300'000;

/// The chunk being written.
struct Open {
  std::string name;
  std::unique_ptr<Encoder> file;
  std::vector<float> scratch;  // reused for every write
  std::uint64_t frames = 0;    // output frames written
  double input_rate = 0;
  double output_rate = 0;
  std::uint64_t factor = 1;
  std::uint64_t pending = 0;  // input frames summed since the last output frame
  float sum = 0;
  bool failed = false;
};

/// Code: `file` when the encoder cannot make the file.
shell::Result<Open> open_chunk(const fs::path& folder, std::uint64_t index, double input_rate,
                               const Encoders& encoders);

/// The part of a recording that the audio thread reaches: the open chunk under its own lock.
class Sink {
 public:
  /// Converts and writes one tap buffer; audio thread.
  void append(const speech::AudioBuffer& buffer);
  /// Puts `next` in the slot and hands back the chunk that was there. Audio held back for a new
  /// input rate goes into `next` first when `next` takes that rate.
  std::optional<Open> swap(std::optional<Open> next);
  /// The input rate of audio held back since the tap's rate changed, waiting for a chunk.
  std::optional<double> rate_change();
  void raise_stopped() { stopped_.store(true); }
  bool take_stopped() { return stopped_.exchange(false); }

 private:
  void write(Open& chunk, const float* samples, std::size_t frames, std::size_t stride);
  void fail(Open& chunk);

  std::mutex lock_;
  std::optional<Open> slot_;
  std::atomic<bool> stopped_{false};
  std::optional<double> held_rate_;
  std::vector<float> held_;  // first channel only
  bool held_overflowed_ = false;
};

/// One recording, owned by the dictation session on the main thread.
class Recording final : public speech::Recording {
 public:
  struct Options {
    Encoders encoders = &aac_file;
    std::uint64_t period_ms = kChunkPeriodMs;
  };

  /// Codes: `bad_id`, `exists`, `folder`, `file`.
  static shell::Result<std::unique_ptr<Recording>> start(const fs::path& root,
                                                         const std::string& id,
                                                         std::uint64_t started_at,
                                                         double input_rate, Options options);
  static shell::Result<std::unique_ptr<Recording>> start(const fs::path& root,
                                                         const std::string& id,
                                                         std::uint64_t started_at,
                                                         double input_rate) {
    return start(root, id, started_at, input_rate, Options{});
  }
  ~Recording() override;

  void append(const speech::AudioBuffer& buffer) override { sink_.append(buffer); }
  /// Moves on to the next chunk when the current one is a period old, or at once when the
  /// input's rate changed, so that the next chunk takes the new rate.
  void rotate(std::uint64_t now) override;
  bool take_audio_stopped() override { return sink_.take_stopped(); }
  void finish() override;

  const std::vector<Chunk>& chunks() const { return chunks_; }
  const fs::path& folder() const { return folder_; }
  shell::Status write_meta();

 private:
  Recording() = default;
  // Where a chunk begins on the recording's timeline: right after the previous one, unless
  // audio before it was lost, when the wall clock at its opening says more than what was kept.
  struct Placement {
    std::uint64_t offset = 0;
    bool after_loss = false;
  };
  /// Finishes and lists a chunk; true when it lost audio.
  bool close(Open chunk, Placement at);

  std::string id_;
  fs::path folder_;
  Options options_;
  std::vector<Chunk> chunks_;
  Sink sink_;
  std::uint64_t started_at_ = 0;
  double input_rate_ = 0;
  std::uint64_t next_index_ = 1;
  std::uint64_t chunk_started_ = 0;
  Placement placement_;       // of the open chunk
  std::uint64_t end_ms_ = 0;  // where the last finished chunk ends
  bool finished_ = false;
};

}  // namespace app_lib::recordings::audio
