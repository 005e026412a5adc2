/*
 * Turns one sentence of text into audio samples: the text becomes phonemes and then ids, the
 * number of ids picks a row of the voice's style table, and the model session runs on both.
 * Phonemisers and style tables are loaded on first use and kept inside the Engine, so missing pack
 * files can show up at a later sentence and not at load. Engine::load is the way to get an Engine,
 * whose constructor is private. Callers share one engine through ENGINE(), whose lock guards both
 * the engine and its broken mark.
 */
#include "voice/engine/engine.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "shell/log.hpp"
#include "voice/g2p/vocab.hpp"

namespace app_lib::voice::engine {
namespace fs = std::filesystem;
namespace {

std::shared_ptr<spdlog::logger> logger() { return shell::log::target("app_lib::voice::engine"); }

// The count is 0 when the hardware cannot be told, and 4 stands in for it; otherwise 1 core gives
// 2 threads, 6 give 6 and 32 give 8.
int intra_op_threads() {
  unsigned n = std::thread::hardware_concurrency();
  if (n == 0) return 4;
  return static_cast<int>(std::clamp(n, 2u, 8u));
}

shell::Result<std::string> read_file(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return shell::Result<std::string>::failure(std::generic_category().message(errno));
  std::string out;
  char buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  // fread answers 0 both at the end and on an error, so ferror tells them apart. errno is saved
  // before fclose, which may overwrite it.
  const int error = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (error) return shell::Result<std::string>::failure(std::generic_category().message(error));
  return out;
}

}  // namespace

bool is_voice(std::string_view id) {
  return std::any_of(std::begin(kVoices), std::end(kVoices),
                     [&](const Voice& v) { return v.id == id; });
}

fs::path pack_folder(const fs::path& data_dir) { return data_dir / "voice" / "kokoro-1.0"; }

std::vector<float> decode_floats(std::string_view bytes) {
  std::vector<float> out(bytes.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint32_t bits = 0;
    // Folding from the highest byte down makes the result independent of the host's byte order: 00
    // 00 80 3f builds 0x3f800000, which is 1.0.
    for (int b = 3; b >= 0; --b)
      bits = (bits << 8) | static_cast<unsigned char>(bytes[i * 4 + static_cast<std::size_t>(b)]);
    out[i] = std::bit_cast<float>(bits);
  }
  return out;
}

std::vector<std::uint8_t> to_bytes(std::span<const float> samples) {
  std::vector<std::uint8_t> out(samples.size() * 4);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The inverse of decode_floats: 1.0 is 0x3f800000 and goes out as 00 00 80 3f.
    auto bits = std::bit_cast<std::uint32_t>(samples[i]);
    for (int b = 0; b < 4; ++b) out[i * 4 + static_cast<std::size_t>(b)] = (bits >> (8 * b)) & 0xff;
  }
  return out;
}

float model_speed(std::string_view voice, float speed) {
  // The persona's factor comes before the limits, so 1.0 becomes 1.05 but 1.6 stays 1.6 instead of
  // reaching 1.68.
  if (voice == "vessa") speed *= 1.05f;
  return std::min(std::max(speed, 0.6f), 1.6f);
}

shell::Result<Engine> Engine::load(const fs::path& data_dir, int threads) {
  auto fail = [](const std::string& why) {
    return shell::Result<Engine>::failure("Vessa's voice could not load (" + why + ")");
  };
  fs::path pack = pack_folder(data_dir);
  auto ort = runtime();
  if (!ort) return fail(ort.error());
  auto session = Session::create(
      ort.value(), pack / "model.onnx",
      {.intra_op_threads = threads > 0 ? threads : intra_op_threads(), .optimisation_level = 3});
  if (!session) return fail(session.error());
  logger()->info("voice: engine loaded on ONNX Runtime {}", ort.value()->version());
  return Engine(std::move(pack), std::move(session.value()));
}

shell::Result<std::vector<float>> Engine::read_voice(std::string_view voice) const {
  using R = shell::Result<std::vector<float>>;
  // Only listed ids become file names, so no id reaches outside the pack's voices folder.
  if (!is_voice(voice) || voice == "vessa") return R::failure("That voice is not one of Vessa's.");
  const fs::path path = pack_ / "voices" / (std::string(voice) + ".bin");
  // Counted before the file is opened, so failed reads count too; the counter is mutable because
  // this method is const.
  ++voice_reads_;
  auto bytes = read_file(path);
  if (!bytes) return R::failure("Couldn't read the voice (" + bytes.error() + ")");
  std::vector<float> floats = decode_floats(bytes.value());
  // A short file cannot be in a complete pack (the pack checks each voice file's exact size),
  // so the download fetches it again; here it only refuses.
  if (floats.size() < kVoiceFloats) return R::failure("The voice file is damaged.");
  return floats;
}

shell::Result<std::vector<std::pair<std::vector<float>, float>>> Engine::blend_inputs() const {
  using R = shell::Result<std::vector<std::pair<std::vector<float>, float>>>;
  std::vector<std::pair<std::vector<float>, float>> out;
  for (const auto& [id, weight] : kPersonaBlend) {
    auto floats = read_voice(id);
    if (!floats) return R::failure(floats.error());
    out.emplace_back(std::move(floats.value()), weight);
  }
  return out;
}

// The returned pointer leads into styles_. An unordered_map keeps its values in place when it
// grows, so the pointer holds while the entry does. A failure is not stored, and the next call
// reads the files again.
shell::Result<const std::vector<float>*> Engine::style(std::string_view voice) {
  using R = shell::Result<const std::vector<float>*>;
  std::string key(voice);
  if (auto it = styles_.find(key); it != styles_.end()) return &it->second;
  std::vector<float> vector;
  if (voice == "vessa") {
    auto inputs = blend_inputs();
    if (!inputs) return R::failure(inputs.error());
    // The voices may differ in length, and the shortest one bounds the sum so that no index runs
    // past a vector.
    std::size_t length = inputs.value().front().first.size();
    for (const auto& [floats, weight] : inputs.value()) length = std::min(length, floats.size());
    // The sum starts from zeros: values 1, 2 and 4 in blend order give 0.45 + 0.60 + 1.00 = 2.05.
    vector.assign(length, 0.0f);
    for (const auto& [floats, weight] : inputs.value())
      for (std::size_t i = 0; i < length; ++i) vector[i] += weight * floats[i];
  } else {
    auto floats = read_voice(voice);
    if (!floats) return R::failure(floats.error());
    vector = std::move(floats.value());
  }
  return &styles_.emplace(std::move(key), std::move(vector)).first->second;
}

shell::Result<std::vector<float>> Engine::speak(std::string_view text, std::string_view voice,
                                                float speed) {
  using R = shell::Result<std::vector<float>>;
  if (!is_voice(voice)) return R::failure("That voice is not one of Vessa's.");
  const bool british = std::any_of(std::begin(kVoices), std::end(kVoices),
                                   [&](const Voice& v) { return v.id == voice && v.british; });
  // One phonemiser serves every voice of an accent. If loading fails the place stays empty, and
  // the next sentence tries again.
  auto& phonemiser = phonemisers_[british ? 1 : 0];
  if (!phonemiser) {
    auto loaded = g2p::Phonemiser::load(pack_, british);
    if (!loaded) return R::failure(loaded.error());
    phonemiser.emplace(std::move(loaded.value()));
  }

  std::vector<std::int64_t> ids = g2p::ids(phonemiser->phonemes(text).phonemes);
  // Nothing to say is a success without samples, answered before the style is read or the run is
  // counted.
  if (ids.empty()) return std::vector<float>{};
  // Ids past the limit are dropped; 508 ids and the two zeros around them make 510.
  if (ids.size() > kMaxTokens) ids.resize(kMaxTokens);
  const std::size_t n = ids.size();

  auto vector = style(voice);
  if (!vector) return R::failure(vector.error());
  const std::vector<float>& styles = *vector.value();
  // Row n covers the floats from n * 256 up to (n + 1) * 256, so 10 ids need at least 2816 floats
  // and start at 2560. The row is chosen by the ids without the added zeros.
  if ((n + 1) * kStyleWidth > styles.size()) return R::failure("The voice file is damaged.");
  std::span<const float> row(styles.data() + n * kStyleWidth, kStyleWidth);

  std::vector<std::int64_t> input;
  input.reserve(n + 2);
  // A zero goes on each side, so ids 5 and 9 are sent as 0, 5, 9, 0.
  input.push_back(0);
  input.insert(input.end(), ids.begin(), ids.end());
  input.push_back(0);
  const float given = model_speed(voice, speed);

  // The count and the inputs are recorded before the run, so a failed run shows up in them as
  // well.
  ++runs_;
  last_ = LastRun{input, n, given};
  auto outcome = session_.run(input, row, given);
  if (outcome.failure) {
    // Only a failure of the run itself gets the added wording; input and output failures pass on
    // their message as it is.
    if (outcome.failure->stage == RunFailure::Stage::Run)
      return R::failure("Vessa's voice failed (" + outcome.failure->message + ")");
    return R::failure(outcome.failure->message);
  }
  return std::move(outcome.samples);
}

EngineSlot& ENGINE() {
  // Built by the first call, which the language makes safe between threads, and shared by all
  // later ones.
  static EngineSlot slot;
  return slot;
}

void reset_slot_for_tests() {
  // The lock lives in held, so the engine and the mark are cleared together before another holder
  // can get in.
  auto held = ENGINE().hold();
  held.engine->reset();
  *held.broken = false;
}

}  // namespace app_lib::voice::engine
