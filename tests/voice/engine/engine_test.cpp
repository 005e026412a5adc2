// The engine on the real runtime library with the stand-in model, which echoes what it was
// given: the ids, the style row and the speed.
#include "voice/engine/engine.hpp"

#include <gtest/gtest.h>

#include "pack_fixture.hpp"
#include "voice/g2p/vocab.hpp"

namespace app_lib::voice::engine {
namespace {

namespace fs = std::filesystem;
using voice_test::install_pack;
using voice_test::TempFolder;
using voice_test::voice_file;
using voice_test::voice_value;
using voice_test::write_all;

// Each test gets a temporary data folder with a freshly written pack. The library choice is reset
// both before and after, so one picked by a test does not carry over to the next.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_library({});
    install_pack(data.path);
  }
  void TearDown() override { use_library({}); }

  Engine loaded() {
    auto e = Engine::load(data.path);
    // EXPECT is used because gtest's ASSERT macros return void and cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(e) << e.error();
    return std::move(e.value());
  }
  fs::path voices() const { return pack_folder(data.path) / "voices"; }

  TempFolder data;
};

// The model's output split back into what it was given.
struct Echo {
  std::vector<float> ids;
  std::vector<float> style;
  float speed = 0;
};
// The output is laid out as the ids, then the style row, then one speed value. The ids argument
// counts the zero at each end as well, and out must hold at least ids + 1 values.
Echo split(const std::vector<float>& out, std::size_t ids) {
  Echo e;
  e.ids.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(ids));
  e.style.assign(out.begin() + static_cast<std::ptrdiff_t>(ids), out.end() - 1);
  e.speed = out.back();
  return e;
}

TEST_F(EngineTest, LoadFailuresSayWhy) {
  struct Case {
    const char* name;
    fs::path library;
    std::string model;  // written over the pack's model; empty removes it
    std::string error_start;
  };
  // An empty library path selects the default runtime, so the last two cases fail because of the
  // model. Their expected text stops at the bracket, since what follows is the loader's own
  // detail.
  const Case cases[] = {
      {"no library", "/nonexistent/libonnxruntime.so.1", voice_test::echo_model(),
       "Vessa's voice could not load (the ONNX Runtime library is not installed)"},
      {"a runtime too old", LUMORA_OLD_RUNTIME, voice_test::echo_model(),
       "Vessa's voice could not load (ONNX Runtime 1.12.0 is too old; the voice needs API "
       "version 23 or later)"},
      {"not the runtime", LUMORA_NOT_RUNTIME, voice_test::echo_model(),
       "Vessa's voice could not load (that library is not ONNX Runtime)"},
      {"damaged model", {}, "this is no model", "Vessa's voice could not load ("},
      {"no model", {}, "", "Vessa's voice could not load ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    use_library(c.library);
    // The model is rewritten or removed in each pass, so no case depends on what the one before it
    // left.
    const fs::path model = pack_folder(data.path) / "model.onnx";
    if (c.model.empty())
      fs::remove(model);
    else
      write_all(model, c.model);
    auto e = Engine::load(data.path);
    ASSERT_FALSE(e);
    // rfind with position 0 can match just at the start, which makes this a "starts with" check.
    EXPECT_EQ(e.error().rfind(c.error_start, 0), 0u) << e.error();
    EXPECT_EQ(e.error().back(), ')');
  }
  // A library that appears later is found by the next attempt.
  use_library({});
  write_all(pack_folder(data.path) / "model.onnx", voice_test::echo_model());
  EXPECT_TRUE(Engine::load(data.path));
}

// Follows one word from the dictionary to the model's inputs. For n ids the model receives n + 2,
// with a zero at each end, and the style row is number n, counted without those zeros.
TEST_F(EngineTest, SpeaksAFixedSentenceThroughTheModel) {
  Engine engine = loaded();
  auto out = engine.speak("hello", "af_heart", 1.0f);
  ASSERT_TRUE(out) << out.error();
  const std::vector<std::int64_t> ids = g2p::ids("həlˈO");
  ASSERT_EQ(out.value().size(), ids.size() + 2 + 256 + 1);
  Echo e = split(out.value(), ids.size() + 2);
  std::vector<float> want_ids{0};
  for (auto id : ids) want_ids.push_back(static_cast<float>(id));
  want_ids.push_back(0);
  EXPECT_EQ(e.ids, want_ids);
  // af_heart is voice 1 in the fixture, and row n starts at index n * 256 of its file.
  for (std::size_t c = 0; c < 256; ++c)
    ASSERT_EQ(e.style[c], voice_value(1, ids.size() * 256 + c)) << c;
  EXPECT_FLOAT_EQ(e.speed, 1.0f);
  EXPECT_EQ(engine.runs(), 1u);
}

// Blank text is a success with no samples, not an error, and it returns before any voice file is
// read or the model is run.
TEST_F(EngineTest, NothingSayableRunsNothing) {
  Engine engine = loaded();
  for (const char* text : {"", "   "}) {
    auto out = engine.speak(text, "vessa", 1.0f);
    ASSERT_TRUE(out) << out.error();
    EXPECT_TRUE(out.value().empty());
  }
  EXPECT_EQ(engine.runs(), 0u);
  EXPECT_EQ(engine.voice_reads(), 0u);
}

TEST_F(EngineTest, LongInputKeepsTheFirst508Ids) {
  Engine engine = loaded();
  std::string text;
  // The fixture's dictionary gives these words five and six symbols, so 120 repeats go far past
  // the limit.
  for (int i = 0; i < 120; ++i) text += "hello world ";
  auto out = engine.speak(text, "af_heart", 1.0f);
  ASSERT_TRUE(out) << out.error();
  // 508 kept ids plus the two zeros make 510. The style row follows the 508, and a full voice file
  // has 510 rows (522240 / 4 / 256), so the row exists.
  EXPECT_EQ(engine.last_run().ids.size(), 510u);
  EXPECT_EQ(engine.last_run().style_row, 508u);
  ASSERT_EQ(out.value().size(), 510u + 256 + 1);
  // Index 510 is the first value after the ids, which is column 0 of the style row.
  EXPECT_EQ(out.value()[510], voice_value(1, 508 * 256));
}

// The persona's speed is raised by 5 percent, so 1.0 becomes 1.05, and 2.0 would become 2.1 but
// stops at 1.6. Other voices keep the speed they are given within the limits, and 0.5 is lifted to
// 0.6.
TEST_F(EngineTest, SpeedIsScaledForThePersonaAndClamped) {
  Engine engine = loaded();
  struct Case {
    const char* voice;
    float given, used;
  } cases[] = {{"vessa", 1.0f, 1.05f},
               {"vessa", 2.0f, 1.6f},
               {"af_heart", 0.5f, 0.6f},
               {"bm_george", 1.2f, 1.2f}};
  for (const auto& c : cases) {
    auto out = engine.speak("hello", c.voice, c.given);
    ASSERT_TRUE(out) << out.error();
    EXPECT_FLOAT_EQ(out.value().back(), c.used) << c.voice << " " << c.given;
  }
}

// A full file is 522240 bytes. Four fewer lose one float and the file is refused, while three
// extra bytes make no whole float and are tolerated.
TEST_F(EngineTest, VoiceFileSizes) {
  struct Case {
    std::size_t bytes;
    bool works;
  } cases[] = {{522'236, false}, {522'240, true}, {522'243, true}, {0, false}};
  for (const auto& c : cases) {
    write_all(voices() / "am_michael.bin", voice_file(5, c.bytes));
    // A new engine for each size starts with nothing read from the earlier file.
    Engine engine = loaded();
    auto out = engine.speak("hello", "am_michael", 1.0f);
    if (c.works) {
      EXPECT_TRUE(out) << c.bytes << ": " << out.error();
    } else {
      ASSERT_FALSE(out) << c.bytes;
      EXPECT_EQ(out.error(), "The voice file is damaged.");
    }
  }
  // A missing file reports the system's reason, unlike a file that is present but too short.
  fs::remove(voices() / "am_michael.bin");
  Engine engine = loaded();
  auto out = engine.speak("hello", "am_michael", 1.0f);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), "Couldn't read the voice (No such file or directory)");
}

// The first persona sentence reads three files, and the second leaves the count at 3, so the blend
// is kept by the engine.
TEST_F(EngineTest, PersonaBlendsThreeVoicesOnce) {
  Engine engine = loaded();
  auto first = engine.speak("hello", "vessa", 1.0f);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(engine.voice_reads(), 3u);
  const std::size_t n = engine.last_run().style_row;
  // Isabella, Emma and Heart are the pack's voices 3, 2 and 1.
  for (std::size_t c = 0; c < 256; ++c) {
    std::size_t i = n * 256 + c;
    // The comparison is exact and float addition depends on order, so the terms are added in the
    // order Isabella, Emma, Heart, starting from zero. Changing the order here or in the engine
    // could alter the last bit.
    float want = 0.0f;
    want += 0.45f * voice_value(3, i);
    want += 0.30f * voice_value(2, i);
    want += 0.25f * voice_value(1, i);
    // The style values start after the n ids and the two zeros, hence n + 2 + c.
    ASSERT_EQ(first.value()[n + 2 + c], want) << c;
  }
  ASSERT_TRUE(engine.speak("world", "vessa", 1.0f));
  EXPECT_EQ(engine.voice_reads(), 3u);
}

// Emma's file is cut to 1000 bytes. A failed read counts too, and Heart comes after Emma and is
// not reached, so two attempts make 2 * 2 = 4 reads.
TEST_F(EngineTest, ADamagedBlendVoiceFailsEveryPersonaSentence) {
  write_all(voices() / "bf_emma.bin", voice_file(2, 1000));
  Engine engine = loaded();
  for (int i = 0; i < 2; ++i) {
    auto out = engine.speak("hello", "vessa", 1.0f);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "The voice file is damaged.");
  }
  // Nothing was cached: each attempt read Isabella and Emma again.
  EXPECT_EQ(engine.voice_reads(), 4u);
  EXPECT_EQ(engine.runs(), 0u);
}

// The argument true stands for bf_emma's accent and false for am_michael's. A phonemiser is
// created when a voice first needs it, and loading the second keeps the first.
TEST_F(EngineTest, EachAccentLoadsItsOwnPhonemiser) {
  Engine engine = loaded();
  ASSERT_TRUE(engine.speak("hello", "bf_emma", 1.0f));
  EXPECT_TRUE(engine.phonemiser_loaded(true));
  EXPECT_FALSE(engine.phonemiser_loaded(false));
  ASSERT_TRUE(engine.speak("hello", "am_michael", 1.0f));
  EXPECT_TRUE(engine.phonemiser_loaded(true));
  EXPECT_TRUE(engine.phonemiser_loaded(false));
}

// The engine loads without the file because dictionaries are read at the first sentence. The
// failure is not remembered: the same engine speaks once the file is back.
TEST_F(EngineTest, AMissingDictionaryLeavesTheAccentToTryAgain) {
  fs::remove(pack_folder(data.path) / "us_silver.json");
  Engine engine = loaded();
  auto out = engine.speak("hello", "af_heart", 1.0f);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), "Couldn't read Vessa's dictionary (No such file or directory)");
  EXPECT_FALSE(engine.phonemiser_loaded(false));
  write_all(pack_folder(data.path) / "us_silver.json", voice_test::kSilver);
  EXPECT_TRUE(engine.speak("hello", "af_heart", 1.0f));
}

// An id must match a listed voice exactly, including case, before it becomes part of a path.
// "vessa" works in speak but is refused here, because it is a blend with no file of its own.
TEST_F(EngineTest, OnlyListedVoicesBecomeFileNames) {
  Engine engine = loaded();
  for (const char* id : {"../../model", "Vessa", "vessa"}) {
    auto read = engine.read_voice(id);
    ASSERT_FALSE(read) << id;
    EXPECT_EQ(read.error(), "That voice is not one of Vessa's.");
  }
}

// Two inputs are broken in different ways: Emma is missing and Heart is too short. The error is
// Emma's, which shows that reading follows the blend's order and ends at the first failure.
TEST_F(EngineTest, BlendInputsStopAtTheFirstFailedRead) {
  fs::remove(voices() / "bf_emma.bin");
  write_all(voices() / "af_heart.bin", voice_file(1, 10));
  Engine engine = loaded();
  auto inputs = engine.blend_inputs();
  ASSERT_FALSE(inputs);
  EXPECT_EQ(inputs.error(), "Couldn't read the voice (No such file or directory)");
  // Reinstalling rewrites all the voice files, and the same engine then succeeds.
  install_pack(data.path);
  inputs = engine.blend_inputs();
  ASSERT_TRUE(inputs) << inputs.error();
  ASSERT_EQ(inputs.value().size(), 3u);
  EXPECT_EQ(inputs.value()[0].second, 0.45f);
  EXPECT_EQ(inputs.value()[1].first[0], voice_value(2, 0));
}

TEST(VoiceConversions, DecodingAndBytes) {
  EXPECT_TRUE(decode_floats("").empty());
  // The length is given because the bytes include zeros, which would otherwise end the string. The
  // first four are 1.0 in little-endian order, and the other three make no whole float and are
  // dropped.
  const std::string seven("\x00\x00\x80\x3f\x01\x02\x03", 7);
  EXPECT_EQ(decode_floats(seven), std::vector<float>{1.0f});
  const std::vector<float> samples{0.0f, -2.5f, 1e-3f};
  auto bytes = to_bytes(samples);
  ASSERT_EQ(bytes.size(), 12u);
  // Index 7 is the last byte of the second float, which holds the sign and top exponent bits in
  // little-endian order.
  EXPECT_EQ(bytes[4 + 3], 0xc0);  // -2.5 is 0xc0200000
  EXPECT_EQ(decode_floats(std::string(bytes.begin(), bytes.end())), samples);
}

}  // namespace
}  // namespace app_lib::voice::engine
