/*
 * Lets a test play a whole dictation session on one thread, without devices. World plugs the fakes
 * into a Platform and start() opens a session on it. The test then supplies results with report(),
 * sound with feed() and time with tick_after(), and reads the events from the log. The session
 * owns its audio input, recording and event sink, so these keep their data in State or Log objects
 * shared with the test, which stay readable after the session is gone. Posted work waits in the
 * queue until drain() runs it.
 */
#pragma once
// Stand-ins for the system facilities of dictation: scripted recognition tasks, an audio input a
// test feeds by hand, a clock the test moves, and a main thread whose queue the test runs.
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "speech/platform.hpp"
#include "speech/session.hpp"

namespace lumora_test::speech {

using namespace app_lib::speech;

// Each permission has a grant, the status as it stands, and an answer, what a prompt would give.
// An empty answer stands for a prompt that got none. Prompts reply at once and ignore the time
// limit.
struct FakePermissions : Permissions {
  Grant speech_grant = Grant::Authorized;
  std::optional<Grant> speech_answer = Grant::Authorized;
  bool audio_media = true;
  Grant mic_grant = Grant::Authorized;
  std::optional<bool> mic_answer = true;
  // The order of checks and prompts; empty proves that neither permission was looked at.
  // has_audio_media leaves no entry.
  std::vector<std::string> calls;

  Grant speech() override { return calls.push_back("speech"), speech_grant; }
  std::optional<Grant> ask_speech(std::chrono::seconds) override {
    return calls.push_back("ask_speech"), speech_answer;
  }
  bool has_audio_media() override { return audio_media; }
  Grant microphone() override { return calls.push_back("microphone"), mic_grant; }
  std::optional<bool> ask_microphone(std::chrono::seconds) override {
    return calls.push_back("ask_microphone"), mic_answer;
  }
};

struct FakeTask : RecognitionTask {
  // The session's callback, set by start_task. A test may call it repeatedly, even after the task
  // has ended or been cancelled.
  Recognizer::Report report;
  std::size_t frames = 0;
  bool ended = false, cancelled = false;
  void append(const AudioBuffer& b) override { frames += b.frames; }
  void end_audio() override { ended = true; }
  void cancel() override { cancelled = true; }
};

struct FakeRecognizer : Recognizer {
  bool usable = true;
  // In order of starting, so index 0 is the first. Shared ownership keeps a task usable after the
  // session has dropped it.
  std::vector<std::shared_ptr<FakeTask>> tasks;
  bool available() override { return usable; }
  std::shared_ptr<RecognitionTask> start_task(Report report) override {
    auto t = std::make_shared<FakeTask>();
    t->report = std::move(report);
    tasks.push_back(t);
    return t;
  }
};

struct FakeAudio : AudioInput {
  struct State {
    AudioFormat format{48000, 1};
    bool fail_start = false;
    bool running = false;
    bool tapped = false;
    // Empty before a tap is installed and after it is removed; feed() then does nothing.
    Tap tap;
    std::function<void()> on_start;  // runs inside the start, while the session is opening
  };
  explicit FakeAudio(std::shared_ptr<State> s) : state(std::move(s)) {}
  std::shared_ptr<State> state;
  AudioFormat format() override { return state->format; }
  void install_tap(std::size_t, Tap tap) override {
    state->tap = std::move(tap);
    state->tapped = true;
  }
  void remove_tap() override {
    state->tap = nullptr;
    state->tapped = false;
  }
  shell::Status start() override {
    // Runs before the failure check and before running is set, so a test can act halfway through
    // opening, even in a start that then fails.
    if (state->on_start) state->on_start();
    if (state->fail_start) return shell::Status::failure("no input");
    state->running = true;
    return {};
  }
  void stop() override { state->running = false; }
  bool is_running() const override { return state->running; }
};

struct FakeRecording : Recording {
  struct State {
    std::size_t frames = 0;
    std::vector<std::uint64_t> rotations;
    bool stopped = false;
    int finished = 0;
    bool list_fails = false;  // the final list of chunks cannot be saved
  };
  explicit FakeRecording(std::shared_ptr<State> s) : state(std::move(s)) {}
  std::shared_ptr<State> state;
  void append(const AudioBuffer& b) override { state->frames += b.frames; }
  void rotate(std::uint64_t now) override { state->rotations.push_back(now); }
  // Reading clears the flag, so one stop is reported once.
  bool take_audio_stopped() override { return std::exchange(state->stopped, false); }
  // Counts its calls, so a test can tell one finish from two. A failed list raises the stopped
  // flag here, so the session learns of it only by asking after the finish.
  void finish() override {
    ++state->finished;
    if (state->list_fails) state->stopped = true;
  }
};

struct FakeEvents : Events {
  struct Log {
    std::vector<std::string> sent;  // compact JSON
    int fail_after = -1;            // sends that succeed before every later one fails
  };
  explicit FakeEvents(std::shared_ptr<Log> l) : log(std::move(l)) {}
  std::shared_ptr<Log> log;
  bool send(const SpeechEvent& e) override {
    // With 2, the first two sends are logged and the third returns false. It is not logged, so the
    // size stays at 2 and later ones fail too; −1 turns this off.
    if (log->fail_after >= 0 && static_cast<int>(log->sent.size()) >= log->fail_after) return false;
    log->sent.push_back(e.to_json().dump());
    return true;
  }
};

/// A dictation world with fakes: the test is the main thread.
struct World {
  // The functions set here point back at this World, so it must stay in place and outlive any
  // session opened on it.
  World() {
    platform.permissions = permissions;
    platform.recognizer = [this](const std::string& locale) -> std::shared_ptr<Recognizer> {
      // Every accepted locale gets the same recogniser, so task numbers run on across sessions.
      return locales.count(locale) ? recognizer : nullptr;
    };
    platform.audio = [this]() -> std::unique_ptr<AudioInput> {
      return std::make_unique<FakeAudio>(audio);
    };
    platform.now = [this] { return now; };
  }
  ~World() {
    // Done in the destructor's body, while the members the session's callbacks use still exist.
    session_slot().reset();
    RECORDING_LIVE = false;
  }

  void with_recorder(bool works = true) {
    platform.recording = [this, works](const std::filesystem::path&, const std::string& id,
                                       std::uint64_t at,
                                       double rate) -> std::unique_ptr<Recording> {
      // Logged even when the recorder then fails. An id of 2026-03-10-0900 at the initial clock
      // and rate reads 2026-03-10-0900@1700000000000/48000.000000.
      recording_started.push_back(id + "@" + std::to_string(at) + "/" + std::to_string(rate));
      if (!works) return nullptr;
      return std::make_unique<FakeRecording>(recording);
    };
  }

  struct Started_ {
    Opened opened;
    std::shared_ptr<FakeEvents::Log> log;
    // 0 means the session did not open.
    std::uint64_t id() const { return opened.started ? opened.started->session : 0; }
    const std::vector<std::string>& sent() const { return log->sent; }
  };

  Started_ start(std::optional<std::string> record = std::nullopt, bool keep_audio = true,
                 std::string label = "main", std::optional<std::string> locale = std::nullopt) {
    // Shared between the session's sink and the returned Started_, so events can be read after the
    // session ends.
    auto log = std::make_shared<FakeEvents::Log>();
    OpenRequest r{post(),
                  std::move(label),
                  candidate_locales(locale),
                  std::move(record),
                  std::make_unique<FakeEvents>(log),
                  keep_audio,
                  std::filesystem::path("/recordings")};
    return {open(platform, std::move(r)), log};
  }

  Post post() {
    return [this](std::function<void()> work) {
      queue.push_back(std::move(work));
      return true;
    };
  }

  void drain() {
    while (!queue.empty()) {
      auto work = std::move(queue.front());
      // Removed before it runs, so work may post more; the loop runs that too before drain()
      // returns.
      queue.pop_front();
      work();
    }
  }

  /// The recogniser reports for task n, and the main thread handles it.
  void report(std::size_t n, Outcome o) {
    // Tasks count from 0, and at() throws if the session has not started that many.
    recognizer->tasks.at(n)->report(o);
    drain();
  }
  void partial(std::size_t n, std::string text) { report(n, Outcome{std::move(text), false, {}}); }
  void final_(std::size_t n, std::string text) { report(n, Outcome{std::move(text), true, {}}); }
  void error(std::size_t n, std::string domain, int code) {
    // An error carries neither text nor the final mark, only its domain and code.
    report(n, Outcome{std::nullopt, false, std::make_pair(std::move(domain), code)});
  }

  /// Moves the clock on and ticks the session.
  void tick_after(std::uint64_t ms, std::uint64_t id) {
    // The clock moves before the tick, so the session sees the new time when it checks its limits.
    now += ms;
    tick(id);
    drain();
  }

  void feed(std::size_t frames) {
    // Silent samples that live only for this call, so a tap has to copy whatever it wants to keep.
    std::vector<float> zeros(frames);
    if (audio->tap) audio->tap(AudioBuffer{zeros.data(), frames, 1, audio->format.rate});
  }

  // Milliseconds, moved only by the test, so time stamps can be predicted exactly.
  std::uint64_t now = 1'700'000'000'000;
  std::set<std::string> locales{"en-US"};
  std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
  std::shared_ptr<FakeRecognizer> recognizer = std::make_shared<FakeRecognizer>();
  std::shared_ptr<FakeAudio::State> audio = std::make_shared<FakeAudio::State>();
  std::shared_ptr<FakeRecording::State> recording = std::make_shared<FakeRecording::State>();
  std::vector<std::string> recording_started;
  std::deque<std::function<void()>> queue;
  Platform platform;
};

}  // namespace lumora_test::speech
