// The voice engine's real-time factor on 1, 4 and 8 runtime threads, and the time from a
// voice_speak call to its samples, on the stand-in tone model the build writes (the real model
// cannot be had here). Usage: lumora_voice_engine_bench [model.onnx]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "lib.hpp"
#include "shell/testing/test_platform.hpp"
#include "voice/engine/engine.hpp"
#include "voice/pack.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using app_lib::voice::engine::Engine;

namespace {

const char* const kSentences[] = {
    "The lecture on cell signalling covered how hormones bind to receptors.",
    "I have read chapter six, and we should record the lab results before Friday.",
    "The quiz is worth fifteen percent of the unit, so don't leave the revision to the last "
    "minute!",
    "Hello world.",
};

void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A pack in the data folder: the model, voices of the real size and a few dictionary words. The
// model is padded to the real model's size by a field the runtime skips, so the pack is complete.
void install(const fs::path& data, const std::string& model) {
  const fs::path pack = app_lib::voice::engine::pack_folder(data);
  std::string padded = model;
  const std::uint64_t total = 325'532'232;
  auto varint = [](std::uint64_t v) {
    std::string out;
    do {
      unsigned char b = v & 0x7f;
      v >>= 7;
      if (v) b |= 0x80;
      out.push_back(static_cast<char>(b));
    } while (v);
    return out;
  };
  const std::string tag = varint((1000u << 3) | 2);
  std::uint64_t length = total - model.size() - tag.size() - 5;
  write(pack / "model.onnx", model + tag + varint(length));
  fs::resize_file(pack / "model.onnx", total);
  std::string voice(522'240, '\0');
  for (std::size_t i = 0; i * 4 < voice.size(); ++i) {
    float v = static_cast<float>(i % 256) / 2560.0f;
    std::memcpy(&voice[i * 4], &v, 4);
  }
  for (const char* id : {"af_heart", "bf_emma", "bf_isabella", "bm_george", "am_michael"})
    write(pack / "voices" / (std::string(id) + ".bin"), voice);
  for (const char* l : {"us_gold.json", "us_silver.json", "gb_gold.json", "gb_silver.json"})
    write(pack / l, R"({"hello": "həlˈO", "world": "wˈɜɹld"})");
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path model_path = argc > 1 ? fs::path(argv[1]) : fs::path(LUMORA_BENCH_MODEL);
  std::ifstream in(model_path, std::ios::binary);
  const std::string model((std::istreambuf_iterator<char>(in)), {});
  if (model.empty()) {
    std::fprintf(stderr, "no model at %s\n", model_path.c_str());
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "lumora-voice-bench.XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  ::setenv("HOME", root.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  auto made =
      shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
  const fs::path data = made.app->paths().data_dir;
  install(data, model);

  std::printf("voice engine on %s (%zu bytes)\n", model_path.filename().c_str(), model.size());
  std::printf("%-8s %-8s %12s %12s %8s\n", "threads", "voice", "audio ms", "synth ms", "RTF");
  for (int threads : {1, 4, 8}) {
    auto engine = Engine::load(data, threads);
    if (!engine) {
      std::fprintf(stderr, "%s\n", engine.error().c_str());
      return 1;
    }
    for (const char* voice : {"vessa", "af_heart"}) {
      (void)engine.value().speak("Hello world.", voice, 1.0f);  // phonemiser and style loads
      double audio = 0, synth = 0;
      for (int round = 0; round < 5; ++round) {
        for (const char* sentence : kSentences) {
          auto start = Clock::now();
          auto samples = engine.value().speak(sentence, voice, 1.0f);
          synth += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
          if (!samples) {
            std::fprintf(stderr, "%s\n", samples.error().c_str());
            return 1;
          }
          audio += 1000.0 * static_cast<double>(samples.value().size()) / 24000.0;
        }
      }
      std::printf("%-8d %-8s %12.0f %12.1f %8.4f\n", threads, voice, audio, synth, synth / audio);
    }
  }

  // From the call to its answer, which carries the sentence's samples: the first call loads the
  // engine, the ones after it only synthesise.
  std::printf("\nvoice_speak to its samples (engine threads: the default)\n");
  for (int i = 0; i < 4; ++i) {
    auto start = Clock::now();
    auto r = shell::testing::call(*made.app, *made.platform, "voice_speak",
                                  shell::json{{"text", kSentences[i % 4]}, {"voice", "vessa"}},
                                  "main", std::chrono::seconds(60));
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!r.answered || r.is_error()) {
      std::fprintf(stderr, "voice_speak: %s\n", r.error().c_str());
      return 1;
    }
    std::printf("  %s call: %.1f ms, %zu samples\n", i == 0 ? "first" : "next ", ms,
                r.answer.bytes.size() / 4);
  }
  made.app.reset();
  fs::remove_all(root);
  return 0;
}
