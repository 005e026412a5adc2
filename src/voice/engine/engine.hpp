#pragma once
// The voice engine: one sentence of normalised text into samples with the voice model, its
// phonemisers, the voices' style vectors and the persona's blended voice.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/result.hpp"
#include "voice/engine/ort.hpp"
#include "voice/g2p/phonemiser.hpp"

namespace app_lib::voice::engine {

struct Voice {
  std::string_view id;
  std::string_view name;
  bool british;
};

/// The voices, in the order the student is offered them.
inline constexpr Voice kVoices[] = {
    {"vessa", "Vessa", true},
    {"af_heart", "Heart (American)", false},
    {"bf_emma", "Emma (British)", true},
    {"bf_isabella", "Isabella (British)", true},
    {"bm_george", "George (British)", true},
    {"am_michael", "Michael (American)", false},
};

/// The persona's own voice, a weighted sum of three others (the weights add up to one).
inline constexpr std::pair<std::string_view, float> kPersonaBlend[] = {
    {"bf_isabella", 0.45f},
    {"bf_emma", 0.30f},
    {"af_heart", 0.25f},
};

inline constexpr std::uint32_t kSampleRate = 24000;
inline constexpr std::size_t kStyleWidth = 256;
/// Rows of a voice file the engine needs: one per input length up to the model's limit.
inline constexpr std::size_t kVoiceFloats = 510 * kStyleWidth;
inline constexpr std::size_t kMaxTokens = 508;

/// Exactly one of the listed voice ids.
bool is_voice(std::string_view id);

/// The pack folder inside the application data folder.
std::filesystem::path pack_folder(const std::filesystem::path& data_dir);

/// Consecutive 4-byte groups as little-endian floats; a final short group is ignored.
std::vector<float> decode_floats(std::string_view bytes);

/// Each sample as 4 little-endian bytes, in order.
std::vector<std::uint8_t> to_bytes(std::span<const float> samples);

/// The speed the model is given: the persona speaks a little faster, and the model is kept
/// inside the range it was trained for.
float model_speed(std::string_view voice, float speed);

/// What the engine handed the model for the last sentence, for tests of the inputs.
struct LastRun {
  std::vector<std::int64_t> ids;
  std::size_t style_row = 0;
  float speed = 0;
};

class Engine {
 public:
  /// Opens the runtime and the pack's model; "Vessa's voice could not load (...)" on failure.
  /// The runtime's threads are the hardware's, from 2 to 8, unless a count is given.
  static shell::Result<Engine> load(const std::filesystem::path& data_dir, int threads = 0);

  /// One sentence of normalised text; no samples when nothing in it can be said.
  shell::Result<std::vector<float>> speak(std::string_view text, std::string_view voice,
                                          float speed);

  /// A listed voice's style vector from its file in the pack.
  shell::Result<std::vector<float>> read_voice(std::string_view voice) const;

  /// Each voice of the persona blend with its weight, in blend order; the first failed read.
  shell::Result<std::vector<std::pair<std::vector<float>, float>>> blend_inputs() const;

  /// The number of times the model ran, and what it was given last.
  std::size_t runs() const { return runs_; }
  const LastRun& last_run() const { return last_; }
  /// Voice files read so far.
  std::size_t voice_reads() const { return voice_reads_; }
  bool phonemiser_loaded(bool british) const { return phonemisers_[british ? 1 : 0].has_value(); }

 private:
  Engine(std::filesystem::path pack, Session session)
      : pack_(std::move(pack)), session_(std::move(session)) {}
  shell::Result<const std::vector<float>*> style(std::string_view voice);

  std::filesystem::path pack_;
  Session session_;
  std::optional<g2p::Phonemiser> phonemisers_[2];  // American, British
  std::unordered_map<std::string, std::vector<float>> styles_;
  std::size_t runs_ = 0;
  mutable std::size_t voice_reads_ = 0;
  LastRun last_;
};

/// The process-wide engine slot. A synthesis holds it for a whole sentence; after a holder
/// ended abnormally it stays broken and the engine is left alone.
class EngineSlot {
 public:
  struct Held {
    std::unique_lock<std::mutex> lock;
    std::optional<Engine>* engine;
    bool* broken;
  };
  Held hold() { return Held{std::unique_lock(lock_), &engine_, &broken_}; }

 private:
  std::mutex lock_;
  std::optional<Engine> engine_;
  bool broken_ = false;
};

EngineSlot& ENGINE();

/// Clears the slot and its broken mark; for tests that start each case afresh.
void reset_slot_for_tests();

}  // namespace app_lib::voice::engine
