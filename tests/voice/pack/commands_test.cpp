// The voice commands as a page calls them, through the real dispatcher, with the stand-in model
// padded to the real model's size so the pack counts as complete.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "../engine/pack_fixture.hpp"
#include "commands.hpp"
#include "config/app_config.hpp"
#include "lib.hpp"
#include "pack_server.hpp"
#include "shell/testing/test_platform.hpp"
#include "support/temp_home.hpp"
#include "voice/commands.hpp"
#include "voice/engine/engine.hpp"
#include "voice/pack.hpp"

namespace app_lib::voice {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::json;
using shell::testing::CallResult;

// Builds a whole app on a test platform for each test, over a temporary home, so a command travels
// the same route as one sent by a page. The engine slot, the library choice, the download sources
// and the synthesis hook are process-wide and outlive the app, so a test that changes one of them
// relies on SetUp and TearDown to put it back.
class VoiceCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared state is reset before the app is built, so nothing an earlier test left, such as
    // a loaded or broken engine or a fake download server, is seen by this one.
    engine::reset_slot_for_tests();
    engine::use_library({});
    pack::use_test_sources(pack::released_sources());
    auto made = shell::testing::make_test_app(make_builder(), config::generate_context());
    app = std::move(made.app);
    platform = made.platform;
    data = app->paths().data_dir;
  }
  void TearDown() override {
    // The hook goes first because it can hold references to locals of the test body, which are
    // gone by now. The app is destroyed before the slot is emptied.
    set_synthesis_hook_for_tests({});
    app.reset();
    engine::reset_slot_for_tests();
  }

  // Waits at most the given limit. A command still running then comes back with answered false
  // instead of failing the test, which the unload test depends on.
  CallResult call(const std::string& command, json args = json::object(),
                  std::chrono::milliseconds limit = 20s) {
    return shell::testing::call(*app, *platform, command, std::move(args), "main", limit);
  }
  CallResult speak(const std::string& text, const std::string& voice = "af_heart",
                   json speed = nullptr) {
    json args{{"text", text}, {"voice", voice}};
    // A null speed leaves the key out altogether. A test that wants an explicit null in the
    // payload must use call directly.
    if (!speed.is_null()) args["speed"] = speed;
    return call("voice_speak", std::move(args));
  }
  void install() { voice_test::install_pack(data, {.full_size_model = true}); }
  static std::vector<float> samples(const CallResult& r) {
    return engine::decode_floats(std::string(r.answer.bytes.begin(), r.answer.bytes.end()));
  }

  // Declared first so that it is destroyed last, after everything that may still use its folder.
  lumora::testing::TempHome home;
  std::unique_ptr<shell::App> app;
  // Borrowed from the test app and never deleted here.
  shell::testing::TestPlatform* platform = nullptr;
  fs::path data;
};

TEST_F(VoiceCommands, TheTableNamesEveryVoiceCommand) {
  using commands::Kind;
  // The kind decides how the dispatcher runs a command. voice_unload is listed as AtOnce even
  // though it may have to wait for a sentence, so that wait has to happen elsewhere.
  const std::pair<const char*, Kind> rows[] = {{"voice_status", Kind::AtOnce},
                                               {"voice_sentences", Kind::AtOnce},
                                               {"voice_speak", Kind::Task},
                                               {"voice_unload", Kind::AtOnce},
                                               {"voice_remove", Kind::Task},
                                               {"voice_download", Kind::Task},
                                               {"voice_download_cancel", Kind::AtOnce}};
  for (const auto& [name, kind] : rows) {
    const auto* row = commands::find(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->kind, kind) << name;
  }
}

TEST_F(VoiceCommands, StatusIsTheSameWithOrWithoutThePack) {
  const json voices = json::parse(R"json([
    {"id":"vessa","name":"Vessa","british":true},
    {"id":"af_heart","name":"Heart (American)","british":false},
    {"id":"bf_emma","name":"Emma (British)","british":true},
    {"id":"bf_isabella","name":"Isabella (British)","british":true},
    {"id":"bm_george","name":"George (British)","british":true},
    {"id":"am_michael","name":"Michael (American)","british":false}])json");
  // The order matters: the first round needs the empty folder, and the second installs the pack
  // into it.
  for (bool installed : {false, true}) {
    if (installed) install();
    auto r = call("voice_status");
    ASSERT_FALSE(r.is_error()) << r.error();
    const json want{
        {"ready", installed}, {"bytes", 340743432}, {"voices", voices}, {"sampleRate", 24000}};
    // Comparing the dumped text is stricter than comparing values, since 24000 and 24000.0 are
    // equal as JSON numbers but print differently.
    EXPECT_EQ(r.value().dump(), want.dump());
  }
}

TEST_F(VoiceCommands, WithoutThePackEveryCommandAnswersItsSentence) {
  // Sentences are joined up to 240 bytes, so two of 150 come back apart.
  const std::string kLong = std::string(149, 'a') + ".";
  struct Case {
    const char* command;
    json args;
    json value;         // the answer when it is a value
    const char* error;  // or the sentence
  };
  // "Vessa" with a capital gets the voice error although the pack is absent too, so the voice is
  // checked before the pack. The long pair would need 150 + 1 + 150 = 301 bytes joined, over the
  // 240 limit, while the short pair fits and stays one piece. Unload, remove and cancel succeed
  // with nothing to act on.
  const Case cases[] = {
      {"voice_speak",
       {{"text", "Hello there."}, {"voice", "vessa"}},
       nullptr,
       "Vessa's voice is not downloaded."},
      {"voice_speak",
       {{"text", "Hello."}, {"voice", "Vessa"}},
       nullptr,
       "That voice is not one of Vessa's."},
      {"voice_sentences", {{"text", "Short one. Two!"}}, json::array({"Short one. Two!"}), nullptr},
      {"voice_sentences", {{"text", kLong + " " + kLong}}, json::array({kLong, kLong}), nullptr},
      {"voice_unload", json::object(), nullptr, nullptr},
      {"voice_remove", json::object(), nullptr, nullptr},
      {"voice_download_cancel", json::object(), nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    auto r = call(c.command, c.args);
    ASSERT_TRUE(r.answered);
    // A null error marks a row that must succeed. Its value may itself be null, so the value
    // cannot serve as the test.
    if (c.error) {
      ASSERT_TRUE(r.is_error());
      EXPECT_EQ(r.error(), c.error);
    } else {
      ASSERT_FALSE(r.is_error()) << r.error();
      EXPECT_EQ(r.value(), c.value);
    }
  }
}

TEST_F(VoiceCommands, SpeakChecksItsArgumentsFirst) {
  // This is 2000 characters but 4000 bytes. It passes the length check and one more letter fails
  // it, so the limit counts characters, not bytes.
  const std::string accented = [] {
    std::string s;
    for (int i = 0; i < 2000; ++i) s += "é";
    return s;
  }();
  struct Case {
    std::string text, voice, error;
  };
  // Rows that reach "not downloaded" have passed the earlier checks. The 2001 spaces are refused
  // for length although there is nothing in them to say, and voice ids match exactly, including
  // case.
  const Case cases[] = {
      {std::string(2001, ' '), "vessa", "That is too long to say in one go."},
      {accented + "e", "vessa", "That is too long to say in one go."},
      {accented, "vessa", "Vessa's voice is not downloaded."},
      {std::string(2000, 'a'), "am_michael", "Vessa's voice is not downloaded."},
      {"Hi.", "VESSA", "That voice is not one of Vessa's."},
      {"Hi.", "../model", "That voice is not one of Vessa's."},
  };
  for (const auto& c : cases) {
    auto r = speak(c.text, c.voice);
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error(), c.error) << c.voice << " " << c.text.size();
  }
}

TEST_F(VoiceCommands, SpeaksASentenceAsRawSamples) {
  install();
  auto r = speak("Hello world.", "af_heart");
  ASSERT_FALSE(r.is_error()) << r.error();
  ASSERT_EQ(r.answer.kind, shell::Answer::Kind::Bytes);
  auto out = samples(r);
  ASSERT_GT(out.size(), 257u);
  EXPECT_EQ(out.front(), 0.0f);
  EXPECT_FLOAT_EQ(out.back(), 1.0f);
  // A speed given, and one given as null.
  EXPECT_FLOAT_EQ(samples(speak("Hello.", "af_heart", 1.25)).back(), 1.25f);
  EXPECT_FLOAT_EQ(samples(speak("Hello.", "vessa")).back(), 1.05f);
  auto null_speed =
      call("voice_speak", {{"text", "Hello."}, {"voice", "vessa"}, {"speed", nullptr}});
  EXPECT_FLOAT_EQ(samples(null_speed).back(), 1.05f);
  // Nothing to say is an empty body, not an error.
  auto nothing = speak("   ", "bf_emma");
  ASSERT_FALSE(nothing.is_error()) << nothing.error();
  EXPECT_TRUE(nothing.answer.bytes.empty());
}

TEST_F(VoiceCommands, AMissingLexiconIsNotDownloadedForEveryVoice) {
  install();
  fs::remove(engine::pack_folder(data) / "gb_gold.json");
  EXPECT_FALSE(call("voice_status").value()["ready"].get<bool>());
  // One absent British dictionary silences the American voices as well, because readiness is
  // judged for the pack as a whole and not per voice.
  for (const auto& v : engine::kVoices) {
    auto r = speak("Hello.", std::string(v.id));
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error(), "Vessa's voice is not downloaded.");
  }
}

TEST_F(VoiceCommands, RemoveEmptiesTheEngineAndDeletesThePack) {
  install();
  // Speaking first loads the engine. Without it the slot would be empty anyway and the check after
  // the removal would prove nothing.
  ASSERT_FALSE(speak("Hello.").is_error());
  auto r = call("voice_remove");
  ASSERT_FALSE(r.is_error()) << r.error();
  EXPECT_FALSE(fs::exists(engine::pack_folder(data)));
  EXPECT_FALSE(engine::ENGINE().hold().engine->has_value());
  EXPECT_EQ(speak("Hello.").error(), "Vessa's voice is not downloaded.");
  // Removing a pack that is already gone is a success, so the command can be repeated.
  EXPECT_FALSE(call("voice_remove").is_error());
}

TEST_F(VoiceCommands, UnloadWaitsForTheSentenceWithoutHoldingTheMainThread) {
  install();
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  // The hook runs inside the synthesis and parks it there: entered tells the test that the engine
  // is in use, and release lets it go on. Both flags are guarded by m because two threads touch
  // them.
  set_synthesis_hook_for_tests([&] {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  auto speaking = std::make_shared<CallResult>();
  std::thread caller;
  // The speak call is answered on the blocking pool; wait until it holds the engine.
  shell::Invoke inv;
  // The call is sent by hand because the call helper would wait for an answer that cannot come
  // until release is set.
  inv.command = "voice_speak";
  inv.label = "main";
  inv.payload = json{{"text", "Hello."}, {"voice", "af_heart"}};
  std::atomic<bool> spoke{false};
  inv.responder = std::make_shared<shell::Responder>([&](shell::Answer) { spoke = true; });
  app->handle_invoke(std::move(inv));
  // Pumping keeps the main loop running while the worker gets to the hook. A plain wait on cv here
  // would stop the loop.
  platform->pump_until(
      [&] {
        std::lock_guard lock(m);
        return entered;
      },
      10s);
  ASSERT_TRUE(entered);

  auto start = std::chrono::steady_clock::now();
  // The short limit is meant to run out. If unloading blocked the main thread, this line could not
  // return until the sentence ended, and the sentence is parked until further down.
  auto unload = call("voice_unload", json::object(), 300ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(unload.answered);  // it waits for the sentence, off the main thread
  // The main thread still answers other commands meanwhile.
  EXPECT_TRUE(call("voice_status", json::object(), 2s).answered);
  {
    // Setting the flag under the lock stops the worker from testing it, missing the notification
    // and then sleeping for good.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  platform->pump_until([&] { return spoke.load(); }, 10s);
  EXPECT_TRUE(spoke);
  // The unload sent earlier is still pending and finishes only after the sentence lets go of the
  // engine, so the slot is polled, not checked once.
  platform->pump_until([&] { return !engine::ENGINE().hold().engine->has_value(); }, 10s);
  EXPECT_FALSE(engine::ENGINE().hold().engine->has_value());
}

TEST_F(VoiceCommands, ASynthesisThatEndsAbnormallyLeavesTheVoiceBusy) {
  install();
  // A good sentence first puts a loaded engine in the slot, so there is one for the failing
  // synthesis to break.
  ASSERT_FALSE(speak("Hello.").is_error());
  set_synthesis_hook_for_tests([] { throw std::runtime_error("the engine fell over"); });
  auto r = speak("Hello.");
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), "the engine fell over");
  set_synthesis_hook_for_tests({});
  // Clearing the hook does not heal the engine: after an exception during synthesis the slot stays
  // marked as busy, and later calls are refused rather than run on a half-finished state.
  EXPECT_EQ(speak("Hello.").error(), "Vessa's voice is busy.");
  // Unload leaves the broken engine alone; remove still deletes the pack.
  EXPECT_FALSE(call("voice_unload").is_error());
  EXPECT_TRUE(engine::ENGINE().hold().engine->has_value());
  EXPECT_FALSE(call("voice_remove").is_error());
  EXPECT_FALSE(fs::exists(engine::pack_folder(data)));
  // Remove deletes the files but does not touch the broken engine, so the slot stays filled until
  // the fixture resets it.
  EXPECT_TRUE(engine::ENGINE().hold().engine->has_value());
}

TEST_F(VoiceCommands, AFailedLoadLeavesTheSlotEmptyForTheNextTry) {
  install();
  // The path is only used when an engine is loaded, so the failure appears in the next speak and
  // not here.
  engine::use_library("/nonexistent/libonnxruntime.so.1");
  auto r = speak("Hello.");
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), "Vessa's voice could not load (the ONNX Runtime library is not installed)");
  EXPECT_FALSE(engine::ENGINE().hold().engine->has_value());
  // An empty path goes back to the default library. The next speak succeeds only because the
  // failed load left no engine and no busy mark behind.
  engine::use_library({});
  EXPECT_FALSE(speak("Hello.").is_error());
}

TEST_F(VoiceCommands, DamagedPackFilesAreFetchedAgain) {
  install();
  const fs::path pack = engine::pack_folder(data);
  // The two files are damaged in different ways: this one is too short, which a size check can
  // notice, while the dictionary is bad only in its content.
  voice_test::write_all(pack / "voices/bf_emma.bin", voice_test::voice_file(2, 4000));
  voice_test::write_all(pack / "gb_gold.json", "{ this is not a dictionary");
  // A short voice file makes the pack incomplete at once.
  EXPECT_FALSE(call("voice_status").value()["ready"].get<bool>());
  EXPECT_EQ(speak("Hello.", "bf_emma").error(), "Vessa's voice is not downloaded.");

  // The repositories serve the two files; everything else is in place and is not asked for.
  voice_test::PackServer server;
  auto s = server.sources(pack::released_sources().files);
  std::map<std::string, std::string> bodies{{"voices/bf_emma.bin", voice_test::voice_file(2)},
                                            {"gb_gold.json", R"({"hello": "həlˈO"})"}};
  // The digests must describe the bodies served here, or the download would be checked against
  // those of the released files. Rows for other files keep theirs.
  for (auto& row : s.files)
    if (bodies.count(row.local)) row.digest = voice_test::sha256_hex(bodies[row.local]);
  server.serve_files(s, bodies);
  pack::use_test_sources(s);
  auto fetched = call("voice_download", {{"onEvent", {{"__channel__", 1}}}});
  ASSERT_FALSE(fetched.is_error()) << fetched.error();
  // Only the short voice file is requested. The dictionary on disk is still the damaged one, but
  // its presence is enough for both the download and the readiness check that follows.
  EXPECT_EQ(server.asked(),
            std::vector<std::string>{"models.test /repo/resolve/0123/voices/bf_emma.bin"});
  EXPECT_TRUE(call("voice_status").value()["ready"].get<bool>());

  // A dictionary that does not parse is only found when the voice reads it: it is removed, so
  // the pack is incomplete again and the next download fetches it.
  auto damaged = speak("Hello.", "bf_emma");
  ASSERT_TRUE(damaged.is_error());
  // Only the start is compared, since the rest is the parser's own wording.
  EXPECT_EQ(damaged.error().rfind("Vessa's dictionary is damaged (", 0), 0u) << damaged.error();
  EXPECT_FALSE(call("voice_status").value()["ready"].get<bool>());
  ASSERT_FALSE(call("voice_download", {{"onEvent", {{"__channel__", 1}}}}).is_error());
  // The failed speak deleted the dictionary, so this second download finds it absent and asks for
  // it last.
  EXPECT_EQ(server.asked().back(), "raw.test /data/gb_gold.json");
  auto spoken = speak("Hello.", "bf_emma");
  ASSERT_FALSE(spoken.is_error()) << spoken.error();
  EXPECT_FALSE(spoken.answer.bytes.empty());
}

}  // namespace
}  // namespace app_lib::voice
