#pragma once
// Voice packs made by the tests: the stand-in model the build wrote, synthetic voice files
// whose values name the voice, the row and the column, and small dictionaries.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "voice/engine/engine.hpp"

namespace voice_test {

namespace fs = std::filesystem;

inline constexpr std::uint64_t kModelSize = 325'532'232;
inline constexpr std::uint64_t kVoiceSize = 522'240;

inline const char* const kVoiceFiles[] = {"af_heart", "bf_emma", "bf_isabella", "bm_george",
                                          "am_michael"};

inline constexpr const char* kGold = R"({"hello": "həlˈO", "world": "wˈɜɹld", "cat": "kˈæt"})";
inline constexpr const char* kSilver = R"({"moss": "mˈɔs"})";

inline std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_all(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

/// The stand-in model: its output is the ids as floats, the style row, then the speed.
inline std::string echo_model() { return read_all(LUMORA_ECHO_MODEL); }

/// The value at index i of voice k's file: k, then the row in thousandths, then the column in
/// millionths, so a style row read back names where it came from.
inline float voice_value(int k, std::size_t i) {
  return static_cast<float>(k) + static_cast<float>(i / 256) / 1000.0f +
         static_cast<float>(i % 256) / 1e6f;
}

/// A voice file of `bytes` bytes for voice number k (1 for the first of `kVoiceFiles`).
inline std::string voice_file(int k, std::size_t bytes = kVoiceSize) {
  std::string out(bytes, '\0');
  for (std::size_t i = 0; i * 4 + 4 <= bytes; ++i) {
    float v = voice_value(k, i);
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
  }
  return out;
}

inline int voice_number(std::string_view id) {
  for (int k = 0; k < 5; ++k)
    if (id == kVoiceFiles[k]) return k + 1;
  return 0;
}

/// The model padded to the real model's exact size by a field the runtime skips; the padding
/// is a hole in the file, so it costs no disk.
inline void write_padded_model(const fs::path& path, std::uint64_t total = kModelSize) {
  std::string model = echo_model();
  auto varint = [](std::uint64_t v) {
    std::string out;
    do {
      unsigned char byte = v & 0x7f;
      v >>= 7;
      if (v) byte |= 0x80;
      out.push_back(static_cast<char>(byte));
    } while (v);
    return out;
  };
  const std::string tag = varint((1000u << 3) | 2);  // field 1000, length-delimited
  std::uint64_t length = total - model.size() - tag.size() - 1;
  while (model.size() + tag.size() + varint(length).size() + length > total) --length;
  while (model.size() + tag.size() + varint(length).size() + length < total) ++length;
  write_all(path, model + tag + varint(length));
  fs::resize_file(path, total);
}

struct PackOptions {
  /// The model at the real size, so the pack counts as complete.
  bool full_size_model = false;
  bool lexicons = true;
};

/// Writes a pack into the data folder's pack folder.
inline void install_pack(const fs::path& data_dir, PackOptions options = {}) {
  const fs::path pack = app_lib::voice::engine::pack_folder(data_dir);
  fs::create_directories(pack / "voices");
  if (options.full_size_model)
    write_padded_model(pack / "model.onnx");
  else
    write_all(pack / "model.onnx", echo_model());
  for (int k = 0; k < 5; ++k)
    write_all(pack / "voices" / (std::string(kVoiceFiles[k]) + ".bin"), voice_file(k + 1));
  if (!options.lexicons) return;
  for (const char* region : {"us", "gb"}) {
    write_all(pack / (std::string(region) + "_gold.json"), kGold);
    write_all(pack / (std::string(region) + "_silver.json"), kSilver);
  }
}

/// A folder of its own below the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "lumora-voice.XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  fs::path path;
};

}  // namespace voice_test
