// The desktop layer for real: pocketsphinx with Debian's model, audio through GStreamer from a
// file or a generated wave, and the session driven by its own watchdog period.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "speech/linux/platform.hpp"
#include "speech/session.hpp"

namespace lumora_test {
namespace {

using namespace app_lib::speech;
using shell::json;

// Raw samples without a header, so the input has to supply the format itself: 16000 Hz and one
// channel, as the first test checks.
constexpr const char* kGoForward = "/usr/share/pocketsphinx/test/data/goforward.raw";

// The session owns its sink and destroys it at the end, so the events go into a vector shared with
// the fixture, which can still be read then.
struct Sink : Events {
  std::shared_ptr<std::vector<json>> sent;
  bool send(const SpeechEvent& e) override {
    sent->push_back(e.to_json());
    return true;
  }
};

// The test's thread is the main thread: the recogniser and the audio threads post to it.
class Desktop : public ::testing::Test {
 protected:
  void TearDown() override {
    // The session holds the function from post(), which points at this fixture, so it has to go
    // before the queue and the lock do.
    session_slot().reset();
    RECORDING_LIVE = false;
  }

  // The returned function may be called from any thread; it only queues the work, which then runs
  // on the test's thread in run_until.
  Post post() {
    return [this](std::function<void()> work) {
      {
        std::lock_guard lock(lock_);
        queue_.push_back(std::move(work));
      }
      wake_.notify_all();
      return true;
    };
  }

  // Opens a session on the real desktop platform with only the audio source replaced. Returns 0
  // when opening fails, so callers check for that before going on.
  std::uint64_t start(const std::string& source) {
    platform_ = linux::desktop_platform();
    // Captured by value, because platform_ keeps this function after the argument is gone.
    platform_.audio = [source] { return linux::gstreamer_input(source); };
    auto events = std::make_unique<Sink>();
    events->sent = sent_;
    auto opened = open(platform_, OpenRequest{post(), "main", candidate_locales(std::nullopt),
                                              std::nullopt, std::move(events), true});
    EXPECT_TRUE(opened.started) << code(opened.error);
    if (!opened.started) return 0;
    EXPECT_EQ(opened.started->locale, "en-US");
    return opened.started->session;
  }

  // Runs posted work, and the watchdog's tick every period, until `done` or the limit.
  bool run_until(std::uint64_t id, const std::function<bool()>& done,
                 std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    auto next_tick = std::chrono::steady_clock::now() + kTickPeriod;
    for (;;) {
      std::deque<std::function<void()>> work;
      {
        std::unique_lock lock(lock_);
        // Wakes for new work, the next tick or the deadline, whichever is first. The condition
        // also covers work queued before the wait began.
        wake_.wait_until(lock, std::min(next_tick, deadline), [this] { return !queue_.empty(); });
        // Takes the whole queue under the lock and runs it after release. Work that posts again
        // would otherwise deadlock on lock_, which is not recursive.
        work.swap(queue_);
      }
      for (auto& w : work) w();
      if (std::chrono::steady_clock::now() >= next_tick) {
        tick(id);
        // Counts from the planned time, not from now, so a late round does not shift the ticks
        // after it.
        next_tick += kTickPeriod;
      }
      // Asked before the deadline is checked, so a result that arrives in the last round still
      // counts.
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
    }
  }

  // Looks at the last event only, so anything sent after the end makes this false again.
  bool ended() const { return !sent_->empty() && sent_->back()["kind"] == "ended"; }

  std::vector<json> segments() const {
    std::vector<json> out;
    for (const auto& m : *sent_)
      if (m["kind"] == "segment") out.push_back(m);
    return out;
  }

  Platform platform_;
  std::shared_ptr<std::vector<json>> sent_ = std::make_shared<std::vector<json>>();
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
};

TEST_F(Desktop, TheModelIsTheOnlyRecogniserAndAFileHasItsOwnFormat) {
  EXPECT_TRUE(linux::pocketsphinx_recognizer("en-US"));
  EXPECT_FALSE(linux::pocketsphinx_recognizer("en-AU"));
  auto file = linux::gstreamer_input(std::string("file:") + kGoForward);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->format().rate, 16000);
  EXPECT_EQ(file->format().channels, 1u);
  // A well-formed source whose file is missing still gives an input, with a rate of 0. A malformed
  // source, as in the list below, gives none.
  auto missing = linux::gstreamer_input("file:/nonexistent/speech.wav");
  EXPECT_EQ(missing->format().rate, 0);
  auto tone = linux::gstreamer_input("test:sine@96000/2");
  EXPECT_EQ(tone->format().rate, 96000);
  EXPECT_EQ(tone->format().channels, 2u);
  for (const char* bad : {"", "mic", "test:sine", "test:sine@x/1", "test:sine@16000/1:", "file:"})
    EXPECT_FALSE(linux::gstreamer_input(bad)) << bad;
}

TEST_F(Desktop, RecordedSpeechBecomesAFinalSegmentThatSaysForward) {
  auto id = start(std::string("file:") + kGoForward);
  ASSERT_NE(id, 0u);
  // Looks for one word in a final segment, since the rest of what the model hears may vary.
  auto heard = [this] {
    for (const auto& s : segments())
      if (s["final"] == true && s["text"].get<std::string>().find("forward") != std::string::npos)
        return true;
    return false;
  };
  ASSERT_TRUE(run_until(id, heard, std::chrono::seconds(20))) << json(*sent_).dump();
  for (const auto& s : segments()) {
    // A segment's id begins with its session's number and a dash, which keeps ids of different
    // sessions apart.
    EXPECT_EQ(s["id"].get<std::string>().rfind(std::to_string(id) + "-", 0), 0u);
    // The end time is optional; without one the start is compared with itself and passes.
    EXPECT_GE(s.value("endedAt", s["startedAt"].get<std::uint64_t>()), s["startedAt"]);
  }
  stop(id);
  ASSERT_TRUE(run_until(
      id, [this] { return ended(); }, std::chrono::seconds(3)));
}

TEST_F(Desktop, SilenceGivesNoSegmentsAndStopsAtOnce) {
  auto id = start("test:silence@16000/1");
  ASSERT_NE(id, 0u);
  // The condition is never true, so this runs the session for the full 2.5 seconds.
  run_until(
      id, [] { return false; }, std::chrono::milliseconds(2500));
  EXPECT_TRUE(segments().empty()) << json(*sent_).dump();
  stop(id);
  // Checked without running the queue: with no speech pending, the end is sent inside stop()
  // itself.
  EXPECT_TRUE(ended());
  EXPECT_EQ(sent_->size(), 1u);
}

TEST_F(Desktop, ALostPipelineInterruptsThenClosesTheTextThenEnds) {
  auto id = start("test:sine@16000/1:20");  // about 1.3 s of audio, then the stream ends
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(run_until(
      id, [this] { return ended(); }, std::chrono::seconds(10)));
  // Finds the first error; segments sent before it may be partial or final.
  std::size_t error = 0;
  while (error < sent_->size() && (*sent_)[error]["kind"] != "error") ++error;
  ASSERT_LT(error, sent_->size()) << json(*sent_).dump();
  EXPECT_EQ((*sent_)[error]["error"], "interrupted");
  // The bound leaves out the last event, already known to be the end. All between it and the error
  // must be final segments, so no text stays open.
  for (std::size_t i = error + 1; i + 1 < sent_->size(); ++i) {
    EXPECT_EQ((*sent_)[i]["kind"], "segment");
    EXPECT_EQ((*sent_)[i]["final"], true);
  }
  // Nobody called stop(); the lost input alone frees the slot.
  EXPECT_FALSE(session_slot());
}

}  // namespace
}  // namespace lumora_test
