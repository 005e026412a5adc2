/*
 * Drives whole dictation sessions through a World of fakes whose clock the tests move by hand. A
 * start fills the one session slot and opens a recogniser task; partials, finals and errors are
 * then injected by task number, and ticks apply the time limits. What the session reports is read
 * back as JSON strings from s.sent(), so order is checked as well as content. A normal end sends
 * ended as the last message and empties the slot.
 */
#include <gtest/gtest.h>

#include "src/speech/fakes.hpp"

namespace lumora_test::speech {
namespace {

std::string seg(const std::string& id, const std::string& text, bool final, std::uint64_t start,
                std::optional<std::uint64_t> end = std::nullopt) {
  return SpeechEvent::of({id, text, final, start, end}).to_json().dump();
}
const std::string kEnded = R"({"kind":"ended"})";
std::string err(const char* c) { return std::string(R"({"kind":"error","error":")") + c + "\"}"; }

class Dictation : public ::testing::Test {
 protected:
  World w;
};

TEST_F(Dictation, StartAnswersTheFirstLocaleWithARecogniser) {
  auto s = w.start();
  ASSERT_TRUE(s.opened.started);
  // The id is the clock at the start. It reaches the caller in the answer, not on the channel,
  // which stays empty.
  EXPECT_EQ(s.opened.started->to_json().dump(), R"({"session":1700000000000,"locale":"en-US"})");
  EXPECT_TRUE(w.audio->running);
  EXPECT_EQ(w.recognizer->tasks.size(), 1u);
  EXPECT_TRUE(s.sent().empty());

  // The requested locale wins when it has a recogniser; without one the search moves on to en-AU,
  // the first fallback. Each of these plain starts also replaces the plain session before it.
  w.locales = {"de-DE", "en-AU", "en-US"};
  auto german = w.start(std::nullopt, true, "main", "de-DE");
  EXPECT_EQ(german.opened.started->locale, "de-DE");
  w.locales = {"en-AU", "en-US"};
  auto fallback = w.start(std::nullopt, true, "main", "de-DE");
  EXPECT_EQ(fallback.opened.started->locale, "en-AU");
}

TEST_F(Dictation, FailedStartsLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(World&)> arrange;
    SpeechError want;
  } cases[] = {
      {"no recogniser", [](World& w) { w.locales.clear(); }, SpeechError::OnDeviceUnavailable},
      {"recogniser unavailable", [](World& w) { w.recognizer->usable = false; },
       SpeechError::OnDeviceUnavailable},
      {"no sample rate",
       [](World& w) {
         w.audio->format = {0, 1};
       },
       SpeechError::AudioEngine},
      {"no channel",
       [](World& w) {
         w.audio->format = {48000, 0};
       },
       SpeechError::AudioEngine},
      {"engine does not start", [](World& w) { w.audio->fail_start = true; },
       SpeechError::AudioEngine},
  };
  // Each row breaks one condition of the start. Whichever it is, the slot must be empty and the
  // audio untapped afterwards, or the next start would meet a session that never ran.
  for (const auto& c : cases) {
    World world;
    c.arrange(world);
    auto s = world.start();
    EXPECT_FALSE(s.opened.started) << c.name;
    EXPECT_EQ(code(s.opened.error), code(c.want)) << c.name;
    EXPECT_FALSE(session_slot()) << c.name;
    EXPECT_FALSE(world.audio->tapped) << c.name;
    EXPECT_TRUE(s.sent().empty()) << c.name;
  }
}

TEST_F(Dictation, PartialsAndTheFinalReachTheChannelAndTheNextTaskStarts) {
  auto s = w.start();
  std::string id = std::to_string(s.id());
  w.now += 100;
  w.partial(0, "hello");
  w.now += 100;
  w.partial(0, "hello there");
  // The repeat changes no text, so four reports give three messages.
  w.partial(0, "hello there");
  w.now += 100;
  w.final_(0, "hello there.");
  EXPECT_EQ(s.sent(), (std::vector<std::string>{
                          seg(id + "-0-0", "hello", false, s.id() + 100),
                          seg(id + "-0-0", "hello there", false, s.id() + 100),
                          seg(id + "-0-0", "hello there.", true, s.id() + 100, s.id() + 300),
                      }));
  ASSERT_EQ(w.recognizer->tasks.size(), 2u);  // a final result starts the next task at once
  // Each task counts its segments from 0, so the task number in the id keeps 1-0 apart from 0-0.
  // The clock has not moved since the final, hence a start at 300.
  w.partial(1, "next");
  EXPECT_EQ(s.sent().back(), seg(id + "-1-0", "next", false, s.id() + 300));
}

TEST_F(Dictation, StopWithoutTextEndsAtOnceAndWithTextWaitsForTheFinal) {
  auto quiet = w.start();
  stop(quiet.id());
  EXPECT_EQ(quiet.sent(), std::vector<std::string>{kEnded});
  EXPECT_FALSE(session_slot());
  EXPECT_FALSE(w.audio->running);
  EXPECT_TRUE(w.recognizer->tasks[0]->cancelled);

  w.now += 10;
  auto s = w.start();
  std::string id = std::to_string(s.id());
  // The fake recogniser keeps the tasks of both sessions, so this session's first task is number 1
  // there but 0 in its segment ids.
  w.partial(1, "pending words");
  stop(s.id());
  // Ending the task, unlike cancelling it, leaves it free to deliver its final, so the partial is
  // still the one message sent.
  EXPECT_TRUE(w.recognizer->tasks[1]->ended);
  EXPECT_EQ(s.sent().size(), 1u);
  w.final_(1, "pending words.");  // the last task's final ends the stopping session at once
  EXPECT_EQ(s.sent(), (std::vector<std::string>{
                          seg(id + "-0-0", "pending words", false, s.id()),
                          seg(id + "-0-0", "pending words.", true, s.id(), s.id()), kEnded}));
  EXPECT_FALSE(session_slot());
}

TEST_F(Dictation, AStopWithoutAFinalEndsAtTheFirstTickAfter1500ms) {
  auto s = w.start();
  w.partial(0, "never finished");
  stop(s.id());
  // 1499 ms after the stop is still within the wait. One more makes 1500, and the tick then makes
  // the pending text final and ends the session.
  w.tick_after(1499, s.id());
  EXPECT_EQ(s.sent().size(), 1u);
  w.tick_after(1, s.id());
  ASSERT_EQ(s.sent().size(), 3u);
  EXPECT_NE(s.sent()[1].find(R"("final":true)"), std::string::npos);
  EXPECT_EQ(s.sent()[2], kEnded);
}

TEST_F(Dictation, StopOfASessionThatIsNotLiveChangesNothing) {
  auto s = w.start();
  // A stop whose id is not that of the live session is ignored, so a late one cannot end a
  // successor.
  stop(s.id() + 1);
  EXPECT_TRUE(s.sent().empty());
  EXPECT_TRUE(session_slot());
}

// A stop that arrives while another session operation holds the slot runs after it.
TEST_F(Dictation, AStopDuringTheStartStillEndsTheSession) {
  std::uint64_t id = w.now;  // the clock does not move, so the id is the start's time
  // The hook runs inside the start, while the start holds the slot and before it has returned an
  // id. The stop is put off until drain, so the caller still gets its started answer.
  w.audio->on_start = [id] { stop(id); };
  auto s = w.start();
  ASSERT_TRUE(s.opened.started);
  EXPECT_TRUE(s.sent().empty());
  w.drain();
  EXPECT_EQ(s.sent(), std::vector<std::string>{kEnded});
  EXPECT_FALSE(session_slot());
}

TEST_F(Dictation, APageGoingAwayDuringTheStartStillEndsTheSession) {
  w.audio->on_start = [] { end_if_owned_by("main", true); };
  auto s = w.start();
  w.drain();
  EXPECT_EQ(s.sent(), std::vector<std::string>{kEnded});
  EXPECT_FALSE(session_slot());
}

// The session ends only if the label is its owner's and the flag is set; either alone leaves it
// running. Open text is made final before ended, and no error is sent.
TEST_F(Dictation, TheOwnerWebViewEndsTheSessionWithEndedOnly) {
  struct Case {
    std::string label;
    bool flag;
    bool ends;
  } cases[] = {{"main", false, false}, {"vessa-popover", true, false}, {"main", true, true}};
  for (const auto& c : cases) {
    World world;
    auto s = world.start();
    world.partial(0, "some words");
    end_if_owned_by(c.label, c.flag);
    world.drain();
    EXPECT_EQ(!session_slot(), c.ends) << c.label << c.flag;
    if (c.ends) {
      std::string id = std::to_string(s.id());
      EXPECT_EQ(s.sent(), (std::vector<std::string>{
                              seg(id + "-0-0", "some words", false, s.id()),
                              seg(id + "-0-0", "some words", true, s.id(), s.id()), kEnded}));
    }
  }
}

// Two seconds without new text end task 0 and start task 1. Both can report for a while, so
// messages need not follow the order of speech: "second" arrives before the final of the first
// thought, and the ids tell them apart.
TEST_F(Dictation, APauseRotatesTheTaskAndTheOldSegmentKeepsItsNumber) {
  auto s = w.start();
  std::string id = std::to_string(s.id());
  w.feed(1024);
  w.partial(0, "first thought");
  w.tick_after(1999, s.id());
  EXPECT_EQ(w.recognizer->tasks.size(), 1u);
  w.tick_after(1, s.id());
  ASSERT_EQ(w.recognizer->tasks.size(), 2u);
  EXPECT_TRUE(w.recognizer->tasks[0]->ended);
  w.feed(1024);
  w.feed(1024);
  EXPECT_EQ(w.recognizer->tasks[0]->frames, 1024u);  // each buffer reaches exactly one task
  EXPECT_EQ(w.recognizer->tasks[1]->frames, 2048u);
  w.partial(1, "second");
  w.final_(0, "first thought.");
  EXPECT_EQ(s.sent()[1], seg(id + "-1-0", "second", false, w.now));
  EXPECT_EQ(s.sent()[2], seg(id + "-0-0", "first thought.", true, s.id(), w.now));
  EXPECT_EQ(w.recognizer->tasks.size(), 2u);  // an older task finishing starts nothing
}

// The 3000 ms run from the rotation, not from the last words: 2999 after it the task is left
// alone, and one more millisecond cancels it and makes its last text final.
TEST_F(Dictation, AnEndedTaskWithoutItsFinalIsClosedAfter3000ms) {
  auto s = w.start();
  w.partial(0, "left hanging");
  w.tick_after(2000, s.id());  // rotates
  w.tick_after(2999, s.id());
  EXPECT_FALSE(w.recognizer->tasks[0]->cancelled);
  w.tick_after(1, s.id());
  EXPECT_TRUE(w.recognizer->tasks[0]->cancelled);
  EXPECT_NE(s.sent().back().find(R"("text":"left hanging","final":true)"), std::string::npos);
  w.final_(0, "too late");  // a removed task's reports are dropped
  EXPECT_EQ(s.sent().back().find("too late"), std::string::npos);
}

TEST_F(Dictation, ContinuousSpeechRotatesAt55Seconds) {
  auto s = w.start();
  for (int i = 1; i <= 219; ++i) {
    // Each round changes the text, so the two-second pause is never reached and only the age of
    // the task can rotate it. 219 rounds of 250 make 54 750 ms, and the next tick reaches 55 000.
    w.partial(w.recognizer->tasks.size() - 1, "word " + std::to_string(i));
    w.tick_after(250, s.id());
  }
  EXPECT_EQ(w.recognizer->tasks.size(), 1u);  // 54 750 ms
  w.partial(0, "still going");
  w.tick_after(250, s.id());
  EXPECT_EQ(w.recognizer->tasks.size(), 2u);
  // A silent task is rotated too, and cancelled since it holds nothing.
  w.tick_after(55000, s.id());
  EXPECT_EQ(w.recognizer->tasks.size(), 3u);
  EXPECT_TRUE(w.recognizer->tasks[1]->cancelled);
}

TEST_F(Dictation, AnInputThatStopsRunningInterruptsWithTheTextSoFar) {
  auto s = w.start();
  std::string id = std::to_string(s.id());
  w.partial(0, "unplugged mid");
  // Nothing is called when the input stops; the next tick finds out. Here the error goes out
  // before the text is closed, the reverse of the order for a recogniser error.
  w.audio->running = false;
  w.tick_after(250, s.id());
  EXPECT_EQ(s.sent(), (std::vector<std::string>{
                          seg(id + "-0-0", "unplugged mid", false, s.id()), err("interrupted"),
                          seg(id + "-0-0", "unplugged mid", true, s.id(), s.id()), kEnded}));
  EXPECT_FALSE(session_slot());
}

TEST_F(Dictation, AChannelThatFailsEndsTheSessionAtTheNextTick) {
  auto s = w.start();
  s.log->fail_after = 0;
  // The failed send does not end the session on the spot. It keeps the slot until the tick, which
  // also stops the audio.
  w.partial(0, "nobody listening");
  EXPECT_TRUE(session_slot());
  w.tick_after(250, s.id());
  EXPECT_FALSE(session_slot());
  EXPECT_FALSE(w.audio->running);
}

TEST_F(Dictation, ErrorsCloseTheTextAndActByClass) {
  struct Case {
    const char* domain;
    int code;
    const char* ends_with;  // nullptr: the session goes on with a new task
  } cases[] = {
      {"kAFAssistantErrorDomain", 1110, nullptr},
      {"kAFAssistantErrorDomain", 1101, "audio_engine"},
      {"kLSRErrorDomain", 201, "on_device_unavailable"},
      {"kAFAssistantErrorDomain", 1700, "on_device_unavailable"},
      {"somewhere", 5, nullptr},  // a restart within the budget
  };
  for (const auto& c : cases) {
    World world;
    auto s = world.start();
    std::string id = std::to_string(s.id());
    world.partial(0, "said so far");
    // The text is closed first, whatever the class. A class that lets the session go on then
    // starts a second task without telling the listener; the others send their error and ended.
    world.error(0, c.domain, c.code);
    ASSERT_GE(s.sent().size(), 2u);
    EXPECT_EQ(s.sent()[1], seg(id + "-0-0", "said so far", true, s.id(), s.id())) << c.code;
    if (!c.ends_with) {
      EXPECT_EQ(s.sent().size(), 2u) << c.code;
      EXPECT_EQ(world.recognizer->tasks.size(), 2u) << c.code;
    } else {
      EXPECT_EQ(s.sent(),
                (std::vector<std::string>{s.sent()[0], s.sent()[1], err(c.ends_with), kEnded}))
          << c.code;
      EXPECT_FALSE(session_slot());
    }
  }
}

TEST_F(Dictation, TheSixthUnclassifiedErrorInTwentySecondsEndsTheSession) {
  for (bool heard : {true, false}) {
    World world;
    auto s = world.start();
    if (heard) world.partial(0, "something");
    // Each error comes from the newest task and starts another, so one task becomes six. With the
    // sixth error below, all fall within 4000 ms, one more than the budget of five restarts
    // allows.
    for (std::size_t n = 0; n < 5; ++n) {
      world.now += 1000;
      world.error(n, "somewhere", 1);
    }
    EXPECT_EQ(world.recognizer->tasks.size(), 6u);
    EXPECT_TRUE(session_slot());
    world.error(5, "somewhere", 1);
    EXPECT_FALSE(session_slot());
    // Text heard once, in the first of the six tasks, still decides the code: the session
    // remembers it across restarts. With no text at all, recognition counts as unavailable.
    EXPECT_EQ(s.sent().end()[-2], err(heard ? "unknown" : "on_device_unavailable"));
    EXPECT_EQ(s.sent().back(), kEnded);
  }
}

TEST_F(Dictation, ErrorsOfAnOlderTaskOrWhileStoppingOnlyCloseItsText) {
  auto s = w.start();
  w.partial(0, "older");
  w.tick_after(2000, s.id());  // task 0 ended, task 1 live
  // This class ends the session when the newest task reports it. From a task already rotated out
  // it only closes "older".
  w.error(0, "kLSRErrorDomain", 201);
  EXPECT_TRUE(session_slot());
  EXPECT_EQ(w.recognizer->tasks.size(), 2u);
  w.partial(1, "newer");
  stop(s.id());
  w.error(1, "kAFAssistantErrorDomain", 1101);  // the last task: the session ends, no error
  EXPECT_EQ(s.sent().back(), kEnded);
  EXPECT_EQ(std::count_if(s.sent().begin(), s.sent().end(),
                          [](const std::string& m) { return m.find("\"error\"") != m.npos; }),
            0);
}

// A live recording refuses both kinds of start, and a live plain dictation refuses a recording. A
// plain start replaces a plain session, and the rows with a stopping session let the new start
// through.
TEST_F(Dictation, ANewStartFollowsTheReplacementRules) {
  struct Case {
    const char* name;
    bool old_records, old_stopping, new_records;
    std::optional<SpeechError> refused;
  } cases[] = {
      {"recording live, plain start", true, false, false, SpeechError::RecordingInProgress},
      {"recording live, recording start", true, false, true, SpeechError::RecordingInProgress},
      {"plain live, recording start", false, false, true, SpeechError::MicrophoneBusy},
      {"plain live, plain start", false, false, false, std::nullopt},
      {"recording stopping, plain start", true, true, false, std::nullopt},
      {"plain stopping, recording start", false, true, true, std::nullopt},
  };
  for (const auto& c : cases) {
    World world;
    world.with_recorder();
    auto old = world.start(c.old_records ? std::optional<std::string>("rec-20250301-091500")
                                         : std::nullopt);
    world.partial(0, "old words");
    // The old words still wait for their final, so the stopping session keeps the slot and there
    // is something to replace.
    if (c.old_stopping) stop(old.id());
    world.now += 5;
    auto next = world.start(c.new_records ? std::optional<std::string>("rec-20250301-091505")
                                          : std::nullopt);
    if (c.refused) {
      EXPECT_FALSE(next.opened.started) << c.name;
      EXPECT_EQ(code(next.opened.error), code(*c.refused)) << c.name;
      EXPECT_EQ(old.sent().size(), 1u) << c.name;
      continue;
    }
    ASSERT_TRUE(next.opened.started) << c.name;
    std::string id = std::to_string(old.id());
    EXPECT_EQ(old.sent(), (std::vector<std::string>{
                              seg(id + "-0-0", "old words", false, old.id()), err("interrupted"),
                              seg(id + "-0-0", "old words", true, old.id(), old.id()), kEnded}))
        << c.name;
    // The flag follows the session that now holds the slot; a replaced recording must not leave it
    // set, or later plain starts would be refused.
    EXPECT_EQ(RECORDING_LIVE.load(), c.new_records) << c.name;
  }
}

TEST_F(Dictation, AReplacementHappensEvenWhenTheNewStartFails) {
  auto old = w.start();
  w.audio->fail_start = true;
  w.now += 5;
  // The old session is ended before the new engine is known to run, so a failed start leaves no
  // session at all.
  auto next = w.start();
  EXPECT_FALSE(next.opened.started);
  EXPECT_EQ(old.sent(), (std::vector<std::string>{err("interrupted"), kEnded}));
  EXPECT_FALSE(session_slot());
}

TEST_F(Dictation, ARecordingDictationKeepsItsAudioAndReportsAChunkThatStopped) {
  w.with_recorder();
  auto s = w.start("rec-20250301-091500");
  ASSERT_TRUE(s.opened.started);
  EXPECT_EQ(s.opened.started->audio_started_at, w.now);
  EXPECT_EQ(w.recording_started,
            std::vector<std::string>{"rec-20250301-091500@" + std::to_string(w.now) + "/" +
                                     std::to_string(48000.0)});
  EXPECT_TRUE(RECORDING_LIVE);
  w.feed(1024);
  EXPECT_EQ(w.recording->frames, 1024u);
  w.recording->stopped = true;
  // Both ticks ask the recording to rotate, but the listener is told just once that the audio
  // stopped.
  w.tick_after(250, s.id());
  w.tick_after(250, s.id());
  EXPECT_EQ(w.recording->rotations.size(), 2u);
  EXPECT_EQ(s.sent(), std::vector<std::string>{R"({"kind":"audio_stopped"})"});
  stop(s.id());
  EXPECT_EQ(w.recording->finished, 1);
  EXPECT_FALSE(RECORDING_LIVE);
}

TEST_F(Dictation, AFinalChunkListThatCouldNotBeSavedIsReportedBeforeTheEnd) {
  w.with_recorder();
  auto s = w.start("rec-20250301-091500");
  ASSERT_TRUE(s.opened.started);
  // The failure comes to light only when the stop finishes the recording. The notice must still
  // precede ended, which is the last message.
  w.recording->list_fails = true;
  stop(s.id());
  EXPECT_EQ(s.sent(), (std::vector<std::string>{R"({"kind":"audio_stopped"})", kEnded}));
}

TEST_F(Dictation, RecordingsThatCannotStartOrKeepNoAudio) {
  // No recorder in this build, or one that fails: the start fails.
  auto none = w.start("rec-20250301-091500");
  EXPECT_EQ(code(none.opened.error), "recording_unavailable");
  w.with_recorder(false);
  auto failed = w.start("rec-20250301-091500");
  EXPECT_EQ(code(failed.opened.error), "recording_unavailable");
  EXPECT_FALSE(w.audio->tapped);
  // Without keeping audio nothing is recorded, yet it counts as a recording dictation.
  w.recording_started.clear();
  // The false means that no audio is kept. The answer still carries an audio start time and the
  // flag is still set, so the plain start below is refused.
  auto transcript = w.start("rec-20250301-091500", false);
  ASSERT_TRUE(transcript.opened.started);
  EXPECT_EQ(transcript.opened.started->audio_started_at, w.now);
  EXPECT_TRUE(w.recording_started.empty());
  EXPECT_TRUE(RECORDING_LIVE);
  EXPECT_EQ(code(w.start().opened.error), "recording_in_progress");
}

// The order of the calls matters as much as the answer: a refused speech grant ends the check
// before the microphone is looked at, and only an undetermined grant is asked for. A question left
// unanswered counts as refused.
TEST(Grants, SpeechIsAskedBeforeTheMicrophone) {
  using G = Grant;
  struct Case {
    G speech;
    std::optional<G> speech_answer;
    bool media;
    G mic;
    std::optional<bool> mic_answer;
    bool granted;
    std::vector<std::string> calls;
  } cases[] = {
      {G::Authorized, {}, true, G::Authorized, {}, true, {"speech", "microphone"}},
      {G::NotDetermined,
       G::Authorized,
       true,
       G::NotDetermined,
       true,
       true,
       {"speech", "ask_speech", "microphone", "ask_microphone"}},
      {G::NotDetermined, std::nullopt, true, G::Authorized, {}, false, {"speech", "ask_speech"}},
      {G::NotDetermined, G::Denied, true, G::Authorized, {}, false, {"speech", "ask_speech"}},
      {G::Denied, {}, true, G::Authorized, {}, false, {"speech"}},
      {G::Restricted, {}, true, G::Authorized, {}, false, {"speech"}},
      {G::Authorized, {}, false, G::Authorized, {}, false, {"speech"}},
      {G::Authorized, {}, true, G::Restricted, {}, false, {"speech", "microphone"}},
      {G::Authorized, {}, true, G::Denied, {}, false, {"speech", "microphone"}},
      {G::Authorized,
       {},
       true,
       G::NotDetermined,
       false,
       false,
       {"speech", "microphone", "ask_microphone"}},
      {G::Authorized,
       {},
       true,
       G::NotDetermined,
       std::nullopt,
       false,
       {"speech", "microphone", "ask_microphone"}},
  };
  for (const auto& c : cases) {
    FakePermissions p;
    p.speech_grant = c.speech;
    p.speech_answer = c.speech_answer;
    p.audio_media = c.media;
    p.mic_grant = c.mic;
    p.mic_answer = c.mic_answer;
    // An empty result means that everything was granted; otherwise it holds the error.
    auto refused = ensure_grants(p, std::chrono::seconds(1));
    EXPECT_EQ(!refused, c.granted);
    if (refused) EXPECT_EQ(code(*refused), "permission_denied");
    EXPECT_EQ(p.calls, c.calls);
  }
}

}  // namespace
}  // namespace lumora_test::speech
