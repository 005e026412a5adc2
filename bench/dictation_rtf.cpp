// Real-time factor of on-device recognition: decoding time over audio length, for 16-bit 16 kHz
// mono recordings fed as fast as the recogniser takes them, in the tap's 1024-frame buffers.
// Usage: lumora_dictation_bench [file.raw ...] (default: the recogniser's own test recording).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "speech/linux/platform.hpp"

using namespace app_lib::speech;

namespace {

std::vector<float> read_raw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto lo = static_cast<unsigned char>(bytes[2 * i]);
    auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    out[i] = static_cast<std::int16_t>(lo | (hi << 8)) / 32768.0f;
  }
  return out;
}

// Decodes once; the seconds from the first buffer to the final result, and its text.
double decode(Recognizer& recognizer, const std::vector<float>& audio, std::string& text) {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  auto start = std::chrono::steady_clock::now();
  auto task = recognizer.start_task([&](const Outcome& o) {
    if (!o.final && !o.error) return;
    std::lock_guard guard(lock);
    text = o.text.value_or(o.error ? "(error " + o.error->first + ")" : "");
    finished = true;
    done.notify_all();
  });
  for (std::size_t at = 0; at < audio.size(); at += 1024) {
    std::size_t n = std::min<std::size_t>(1024, audio.size() - at);
    task->append(AudioBuffer{audio.data() + at, n, 1, 16000});
  }
  task->end_audio();
  std::unique_lock guard(lock);
  done.wait(guard, [&] { return finished; });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
  if (files.empty()) files.emplace_back("/usr/share/pocketsphinx/test/data/goforward.raw");
  auto recognizer = linux::pocketsphinx_recognizer("en-US");
  if (!recognizer) {
    std::fprintf(stderr, "the US English speech model is not installed\n");
    return 1;
  }
  std::string text;
  // The first run also loads the model.
  auto first = read_raw(files.front());
  double load = decode(*recognizer, first, text);
  std::printf("first run, model load included: %.3f s\n", load);
  constexpr int kRuns = 5;
  for (const auto& file : files) {
    auto audio = read_raw(file);
    double seconds = audio.size() / 16000.0;
    double best = 1e9, total = 0;
    for (int r = 0; r < kRuns; ++r) {
      double t = decode(*recognizer, audio, text);
      best = std::min(best, t);
      total += t;
    }
    std::printf("%s: %.2f s of audio, real-time factor %.3f (best %.3f) over %d runs: \"%s\"\n",
                file.c_str(), seconds, total / kRuns / seconds, best / seconds, kRuns,
                text.c_str());
  }
  return 0;
}
