/*
 * Drives a Recording through start, append, rotate and finish with encoders that keep their
 * samples in memory, then compares the chunk list read back from meta.json. The fake encoders and
 * the test share one Files object, so a test can make opens or writes fail and later look at what
 * reached each chunk. Time goes into start and rotate as plain milliseconds, so no test waits for
 * a chunk period. Which ids are live is state outside the Recording object, so the fixture clears
 * its id after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "recordings/audio.hpp"
#include "support/log_capture.hpp"
#include "support/temp_home.hpp"

namespace lumora_test {
namespace {

namespace fs = std::filesystem;
using namespace app_lib::recordings;
using namespace app_lib::recordings::audio;
using app_lib::speech::AudioBuffer;

constexpr std::uint64_t kT0 = 1'750'000'000'000;
const std::string kId = "rec-20250301-091500";

// What the fake encoders wrote, by file name; a write fails from the chosen count on.
struct Files {
  // Lives in the map and not in the encoder, so it can still be read after the encoder is
  // destroyed.
  struct File {
    double rate = 0;
    std::vector<float> samples;
    bool closed = false;
  };
  // A std::map entry stays where it is when others are added, so a test may hold a reference to
  // one across appends.
  std::map<std::string, File> by_name;
  std::vector<std::string> opened;
  int refuse_opens = 0;                   // the next opens that fail
  std::optional<std::size_t> fail_write;  // writes that succeed in the open file before it fails
  // Runs at the start of an open, before a refusal is counted and before the chunk's file exists.
  std::function<void()> on_open;
};

class FakeEncoder : public Encoder {
 public:
  // Keeps a reference, so the Files object must outlive the encoder; as a fixture member it
  // outlives the recordings local to a test.
  FakeEncoder(Files& files, std::string name) : files_(files), name_(std::move(name)) {}
  bool write(const float* s, std::size_t n) override {
    // Writes are counted per encoder, and only while fail_write is set. With fail_write = 1 the
    // first write passes (0 >= 1 is false) and the second fails (1 >= 1); a new chunk counts from
    // 0 again.
    if (files_.fail_write && writes_++ >= *files_.fail_write) return false;
    auto& f = files_.by_name[name_];
    f.samples.insert(f.samples.end(), s, s + n);
    return true;
  }
  void close() override { files_.by_name[name_].closed = true; }

 private:
  Files& files_;
  std::string name_;
  std::size_t writes_ = 0;
};

Encoders fake(Files& files) {
  return [&files](const fs::path& path, double rate) -> std::unique_ptr<Encoder> {
    if (files.on_open) files.on_open();
    // The comma operator counts the refusal down first, then returns null. A refused open makes no
    // file and is not added to opened.
    if (files.refuse_opens > 0) return --files.refuse_opens, nullptr;
    std::string name = path.filename().string();
    std::ofstream(path) << "";  // the real encoder makes the file
    files.by_name[name].rate = rate;
    files.opened.push_back(name);
    return std::make_unique<FakeEncoder>(files, name);
  };
}

// The samples sit in a local vector, so the buffer handed to append is valid only during that
// call.
void feed(Recording& r, double rate, std::uint32_t channels, std::size_t frames,
          float value = 0.5f) {
  std::vector<float> samples(frames * channels, value);
  r.append(AudioBuffer{samples.data(), frames, channels, rate});
}

class Recorder : public ::testing::Test {
 protected:
  void TearDown() override { mark_inactive(kId); }
  // A failed start marks the test as failed but does not stop it; the caller then gets null.
  std::unique_ptr<Recording> start(double rate = 48000) {
    auto r = Recording::start(root, kId, kT0, rate, {fake(files), kChunkPeriodMs});
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? std::move(r.value()) : nullptr;
  }
  fs::path folder() const { return root / kId; }
  // An unreadable list becomes one with the id "none", so a comparison fails with a visible
  // difference.
  Meta meta() const { return read_meta(folder()).value_or(Meta{"none", 0, {}}); }

  lumora::testing::TempHome home;
  // Built from home, so it must stay declared after it: members are initialised in the order of
  // declaration.
  fs::path root = home.root / "data" / "recordings";
  Files files;
};

// The factors fit the input rate divided by 48000 and rounded up: 176400 / 48000 = 3.675 gives 4,
// and 48001, just over one, already gives 2 and so 24000.5 out.
TEST(Decimation, FactorsAndOutputRates) {
  struct Case {
    double in;
    std::uint64_t factor;
    double out;
  } cases[] = {{44100, 1, 44100},  {48000, 1, 48000},  {88200, 2, 44100},  {96000, 2, 48000},
               {144000, 3, 48000}, {176400, 4, 44100}, {192000, 4, 48000}, {48001, 2, 24000.5}};
  for (const auto& c : cases) {
    auto d = decimation(c.in);
    EXPECT_EQ(d.factor, c.factor) << c.in;
    EXPECT_DOUBLE_EQ(d.output_rate, c.out) << c.in;
  }
  // 14,400,000 frames / 48000 per second = 300 s.
  EXPECT_EQ(duration_ms(14'400'000, 48000), 300'000u);
  EXPECT_EQ(duration_ms(1, 2000), 1u);  // half a millisecond rounds away from zero
  EXPECT_EQ(standard_rate(24000.5), 24000);
  EXPECT_EQ(standard_rate(22000), 22050);
  EXPECT_EQ(standard_rate(44100), 44100);
}

TEST_F(Recorder, StartsWithAnEmptyListAndIsLive) {
  auto r = start();
  // The list is on disk as soon as start returns, but the chunk being written is not in it yet.
  EXPECT_EQ(meta(), (Meta{kId, kT0, {}}));
  EXPECT_TRUE(is_active(kId));
  EXPECT_EQ(files.opened, std::vector<std::string>{"chunk-000.m4a"});
}

TEST_F(Recorder, MeansOfFactorSamplesCarryAcrossBuffers) {
  auto r = start(144000);  // factor 3
  std::vector<float> ramp(1024);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
  r->append(AudioBuffer{ramp.data(), 1024, 1, 144000});
  auto& f = files.by_name["chunk-000.m4a"];
  EXPECT_DOUBLE_EQ(f.rate, 48000);
  // 1024 = 3 * 341 + 1, so 341 means come out and the last sample, 1023, waits for the next
  // buffer.
  ASSERT_EQ(f.samples.size(), 341u);
  EXPECT_FLOAT_EQ(f.samples[0], 1.0f);  // mean of 0, 1, 2
  r->append(AudioBuffer{ramp.data(), 1024, 1, 144000});
  // The waiting sample and 1024 new ones make 1025 = 3 * 341 + 2: another 341 means, with two
  // samples left waiting.
  ASSERT_EQ(f.samples.size(), 682u);
  EXPECT_FLOAT_EQ(f.samples[341], (1023.0f + 0 + 1) / 3);  // the carried sample joins the next two
}

TEST_F(Recorder, OnlyTheFirstChannelIsRecorded) {
  auto r = start(96000);
  std::vector<float> stereo;
  // At 96000 the factor is 2, so 8 frames give 4 samples. Mixing both channels would give (0.25 -
  // 1) / 2 = -0.375 instead of 0.25.
  for (int i = 0; i < 8; ++i) stereo.insert(stereo.end(), {0.25f, -1.0f});
  r->append(AudioBuffer{stereo.data(), 8, 2, 96000});
  EXPECT_EQ(files.by_name["chunk-000.m4a"].samples, std::vector<float>(4, 0.25f));
}

TEST_F(Recorder, RotatesOnTheClockAndListsFinishedChunksByTheirFrames) {
  auto r = start();
  feed(*r, 48000, 1, 48000 * 2);  // 2 s of audio
  // The limit is exact: one millisecond short of the period changes nothing, the full period
  // rotates.
  r->rotate(kT0 + kChunkPeriodMs - 1);
  EXPECT_EQ(files.opened.size(), 1u);
  r->rotate(kT0 + kChunkPeriodMs);
  EXPECT_EQ(files.opened.size(), 2u);
  EXPECT_TRUE(files.by_name["chunk-000.m4a"].closed);
  // The duration comes from the frames, 96000 / 48000 = 2 s, although the chunk was open for a
  // whole period.
  EXPECT_EQ(meta().chunks, (std::vector<Chunk>{{"chunk-000.m4a", 0, 2000}}));
  feed(*r, 48000, 1, 24000);
  r->finish();
  // Nothing was lost, so the second chunk follows the first's audio, not the wall clock.
  EXPECT_EQ(meta().chunks,
            (std::vector<Chunk>{{"chunk-000.m4a", 0, 2000}, {"chunk-001.m4a", 2000, 500}}));
  EXPECT_FALSE(is_active(kId));
}

TEST_F(Recorder, AFailedRotationKeepsTheChunkAndTriesAPeriodLater) {
  auto r = start();
  files.refuse_opens = 1;
  r->rotate(kT0 + kChunkPeriodMs);
  feed(*r, 48000, 1, 4800);
  // No open is refused any more here, so a single opened file proves that rotate did not even try
  // again before the next period.
  r->rotate(kT0 + kChunkPeriodMs + 250);
  EXPECT_EQ(files.opened.size(), 1u);
  EXPECT_EQ(files.by_name["chunk-000.m4a"].samples.size(), 4800u);
  r->rotate(kT0 + 2 * kChunkPeriodMs);
  EXPECT_EQ(files.opened.size(), 2u);
  EXPECT_FALSE(r->take_audio_stopped());
}

TEST_F(Recorder, AFailedWriteIsReportedOnceAndTheNextChunkSavesAgainWhereTheClockSays) {
  auto r = start();
  // One write succeeds, so the first chunk ends up with 4800 / 48000 = 100 ms.
  files.fail_write = 1;
  feed(*r, 48000, 1, 4800);
  feed(*r, 48000, 1, 4800);  // fails
  feed(*r, 48000, 1, 4800);  // the failed chunk takes no more
  EXPECT_TRUE(r->take_audio_stopped());
  // Taking the report also clears it.
  EXPECT_FALSE(r->take_audio_stopped());
  files.fail_write.reset();
  r->rotate(kT0 + kChunkPeriodMs);
  feed(*r, 48000, 1, 4800);
  r->finish();
  // The player's timeline matches the transcript's wall clock after the lost audio.
  EXPECT_EQ(meta().chunks, (std::vector<Chunk>{{"chunk-000.m4a", 0, 100},
                                               {"chunk-001.m4a", kChunkPeriodMs, 100}}));
}

TEST_F(Recorder, ANewInputRateOpensTheNextChunkAtThatRateWithoutLosingAudio) {
  auto r = start(48000);
  feed(*r, 48000, 1, 4800);
  // The open chunk runs at 48000 and cannot take these samples. They must be held until the next
  // rotate and then go first into the new chunk: 4410 held + 4410 fed later = 8820 samples, or 200
  // ms.
  feed(*r, 44100, 1, 4410, 0.25f);  // the device changed
  EXPECT_FALSE(r->take_audio_stopped());
  r->rotate(kT0 + 250);  // the next tick, long before the period
  ASSERT_EQ(files.opened.size(), 2u);
  EXPECT_DOUBLE_EQ(files.by_name["chunk-001.m4a"].rate, 44100);
  feed(*r, 44100, 1, 4410, 0.25f);
  EXPECT_EQ(files.by_name["chunk-001.m4a"].samples, std::vector<float>(8820, 0.25f));
  // Later chunks keep the new rate.
  r->rotate(kT0 + 250 + kChunkPeriodMs);
  EXPECT_DOUBLE_EQ(files.by_name["chunk-002.m4a"].rate, 44100);
  // The third chunk was opened but got no audio, so it does not appear in the list below.
  r->finish();
  EXPECT_FALSE(r->take_audio_stopped());
  EXPECT_EQ(meta().chunks,
            (std::vector<Chunk>{{"chunk-000.m4a", 0, 100}, {"chunk-001.m4a", 100, 200}}));
}

TEST_F(Recorder, AFolderInUseIsNeverTakenOverButAnEmptyOneIsReused) {
  fs::create_directories(folder());
  std::ofstream(folder() / "meta.json") << "{}";
  // Either a meta.json or a chunk file is enough to refuse the folder, and the refusal must leave
  // the old content as it was.
  auto refused = Recording::start(root, kId, kT0, 48000, {fake(files), kChunkPeriodMs});
  EXPECT_EQ(refused.error(), "exists");
  EXPECT_EQ(std::ifstream(folder() / "meta.json").get(), '{');
  fs::remove(folder() / "meta.json");
  std::ofstream(folder() / "chunk-000.m4a") << "old";
  EXPECT_EQ(Recording::start(root, kId, kT0, 48000, {fake(files), kChunkPeriodMs}).error(),
            "exists");
  fs::remove(folder() / "chunk-000.m4a");
  // The temporary recording ends with this statement; without audio it removes its folder and is
  // no longer live.
  EXPECT_TRUE(start());
  EXPECT_EQ(Recording::start(root, "rec-1", kT0, 48000, {fake(files), kChunkPeriodMs}).error(),
            "bad_id");
}

TEST_F(Recorder, AFirstChunkThatCannotOpenLeavesNothingBehind) {
  files.refuse_opens = 1;
  EXPECT_EQ(Recording::start(root, kId, kT0, 48000, {fake(files), kChunkPeriodMs}).error(), "file");
  // The folder is made before the first chunk opens, so a failed open has to take it away again.
  EXPECT_FALSE(fs::exists(folder()));
  EXPECT_FALSE(is_active(kId));
}

TEST_F(Recorder, ARecordingWithoutAudioRemovesItsFolder) {
  auto r = start();
  r->rotate(kT0 + 500);
  r->finish();
  EXPECT_FALSE(fs::exists(folder()));
  EXPECT_FALSE(is_active(kId));
  r->finish();  // no further effect
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(Recorder, DroppingAnUnfinishedRecordingFinishesIt) {
  {
    auto r = start();
    // 480 frames are 10 ms, enough for the folder to be kept.
    feed(*r, 48000, 1, 480);
  }
  EXPECT_EQ(meta().chunks, (std::vector<Chunk>{{"chunk-000.m4a", 0, 10}}));
  EXPECT_TRUE(files.by_name["chunk-000.m4a"].closed);
  EXPECT_FALSE(is_active(kId));
}

TEST_F(Recorder, AStartRacingADeleteOrASweepKeepsItsFolder) {
  // While the first chunk opens the folder exists, without meta.json; it must already be live.
  std::optional<shell::Status> deleted;
  // Differs from the expected 0, so the test also fails if the callback never ran.
  std::uint32_t swept = 99;
  files.on_open = [&] {
    if (deleted) return;
    deleted = delete_in(root, kId);
    swept = sweep_in(root, 0, kT0 + 86'400'000ull * 100);
  };
  auto r = start();
  ASSERT_TRUE(r);
  EXPECT_EQ(deleted->error(), "recording_in_progress");
  EXPECT_EQ(swept, 0u);
  EXPECT_TRUE(fs::exists(folder() / "meta.json"));
}

TEST_F(Recorder, AFinalListThatCannotBeSavedIsReportedAndLogged) {
  lumora::testing::LogLines logs;
  auto r = start();
  feed(*r, 48000, 1, 480);
  // The file has to go first, as a folder cannot be made below a regular file. A rename cannot put
  // a file over a folder, so saving the list then fails.
  fs::remove(folder() / "meta.json");
  fs::create_directories(folder() / "meta.json" / "in-the-way");
  r->finish();
  // Uses the same report as a failed write.
  EXPECT_TRUE(r->take_audio_stopped());
  EXPECT_TRUE(logs.has("could not be listed"));
}

}  // namespace
}  // namespace lumora_test
