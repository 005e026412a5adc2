// Real chunk files through GStreamer, read back by ffprobe and decoded by ffmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "recordings/audio.hpp"
#include "support/temp_home.hpp"

namespace lumora_test {
namespace {

namespace fs = std::filesystem;
using namespace app_lib::recordings;
using namespace app_lib::recordings::audio;

constexpr std::uint64_t kT0 = 1'750'000'000'000;

// Collects standard output only; a caller that wants the error stream adds 2>&1. A command that
// exits with an error gets "(failed)" appended, so its output is neither empty nor valid JSON.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char block[4096];
  for (std::size_t n; (n = fread(block, 1, sizeof block, p)) > 0;) out.append(block, n);
  if (pclose(p) != 0) out += "\n(failed)";
  return out;
}

nlohmann::json probe(const fs::path& file) {
  auto out =
      run("ffprobe -v error -select_streams a:0 -show_entries "
          "stream=codec_name,sample_rate,channels:format=duration,format_name -of json '" +
          file.string() + "'");
  // Parses without exceptions: bad output gives a discarded value, for which is_object() is false.
  return nlohmann::json::parse(out, nullptr, false);
}

// Feeds `seconds` of a sine at the rate, in 1024-frame buffers, the left channel louder.
void sine(Recording& r, double rate, std::uint32_t channels, double seconds, double& phase) {
  std::vector<float> buffer(1024 * channels);
  auto total = static_cast<std::size_t>(seconds * rate);
  // The last buffer may be short: 1.5 seconds at 44100 Hz are 66150 frames, sent as 64 full
  // buffers and one of 614.
  for (std::size_t done = 0; done < total; done += 1024) {
    std::size_t n = std::min<std::size_t>(1024, total - done);
    // The phase belongs to the caller and carries on from one call to the next, so the tone does
    // not jump between chunks.
    for (std::size_t i = 0; i < n; ++i, phase += 2 * M_PI * 440 / rate)
      for (std::uint32_t c = 0; c < channels; ++c)
        buffer[i * channels + c] = static_cast<float>(std::sin(phase) * (c == 0 ? 0.5 : 0.1));
    r.append(app_lib::speech::AudioBuffer{buffer.data(), n, channels, rate});
  }
}

TEST(AacChunks, FfprobeReadsMonoAacOfTheListedLength) {
  struct Case {
    double rate;
    std::uint32_t channels;
    int file_rate;
  } cases[] = {{44100, 1, 44100}, {48000, 2, 48000}, {96000, 1, 48000},
               {96000, 2, 48000}, {48001, 1, 24000}, {22000, 1, 22050}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.channels));
    // Every case uses the same recording id, so each needs a home of its own.
    lumora::testing::TempHome home;
    const std::string id = "rec-20250301-091500";
    auto started = Recording::start(home.root / "recordings", id, kT0, c.rate);
    ASSERT_TRUE(started) << started.error();
    auto& r = *started.value();
    double phase = 0;
    sine(r, c.rate, c.channels, 1.5, phase);
    // Closes the first chunk and opens the second. The length expected below follows the audio
    // that was fed, 1500 ms, and not the clock time passed here.
    r.rotate(kT0 + kChunkPeriodMs);
    sine(r, c.rate, c.channels, 1.0, phase);
    r.finish();
    auto meta = read_meta(home.root / "recordings" / id);
    ASSERT_TRUE(meta);
    ASSERT_EQ(meta->chunks.size(), 2u);
    EXPECT_NEAR(static_cast<double>(meta->chunks[0].duration_ms), 1500, 25);
    // Chunks join without a gap: the second starts where the first one ends.
    EXPECT_EQ(meta->chunks[1].start_ms, meta->chunks[0].duration_ms);
    for (const auto& chunk : meta->chunks) {
      fs::path file = home.root / "recordings" / id / chunk.file;
      auto p = probe(file);
      ASSERT_TRUE(p.is_object()) << chunk.file;
      ASSERT_EQ(p["streams"].size(), 1u);
      EXPECT_EQ(p["streams"][0]["codec_name"], "aac");
      // Stereo input is mixed down to one channel.
      EXPECT_EQ(p["streams"][0]["channels"], 1);
      EXPECT_EQ(p["streams"][0]["sample_rate"], std::to_string(c.file_rate));
      // ffprobe lists several names for this container, so the test looks for one of them within
      // the text.
      EXPECT_NE(p["format"]["format_name"].get<std::string>().find("mp4"), std::string::npos);
      double seconds = std::stod(p["format"]["duration"].get<std::string>());
      // Within an AAC frame or two of what was written.
      EXPECT_NEAR(seconds * 1000, static_cast<double>(chunk.duration_ms), 50) << chunk.file;
      // Decodes the whole file and throws the result away; with only errors printed, no output
      // means that every frame could be decoded.
      EXPECT_EQ(run("ffmpeg -v error -i '" + file.string() + "' -f null - 2>&1"), "");
    }
  }
}

}  // namespace
}  // namespace lumora_test
