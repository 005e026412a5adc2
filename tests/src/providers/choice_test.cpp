/*
 * Drives the provider commands end to end against a fake keychain and a temporary data folder,
 * then compares their JSON answers. Each fixture helper sends one command through run. A success
 * answers with the whole status object and a failure with a plain string, so a test can compare
 * either one directly with what the helper returns. Keys live in the keychain while the selection
 * and the pinned models live in ai.json, which is why many tests look at both stores. Calls within
 * a test build on each other's state, so their order matters.
 */
#include "providers/choice.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <unistd.h>

#include "support/fakes.hpp"

namespace app_lib::providers {
namespace {

using testing_support::Call;
using testing_support::Keychain;
using testing_support::TempDir;

// A file that cannot be opened reads as an empty string, because the stream then yields no
// characters.
std::string read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the text is there for the next
// reader. An existing file is replaced, but a missing parent folder is not created.
void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// GoogleTest builds a new fixture for each test, so the keychain entries and the folder of one
// test do not reach the next.
class ChoiceTest : public ::testing::Test {
 protected:
  Keychain keychain;
  TempDir dir;
  // Built from the two members above it, so it has to stay declared after them.
  Env env{keychain.secrets, dir.path() / "data"};

  // Expects the command to have answered by the time it returns. The name given to the call is the
  // one that turns up in argument errors, hence the "for command `command`" text expected further
  // down.
  json run(void (*command)(shell::Invoke&, const Env&), json args) {
    Call call("command", std::move(args));
    command(call.invoke(), env);
    EXPECT_TRUE(call.answered());
    return call.value();
  }
  json status() { return run(&ai_providers_status, json::object()); }
  json set_key(const std::string& p, const std::string& key = "sk-key") {
    return run(&ai_key_set, {{"provider", p}, {"key", key}});
  }
  json clear_key(const std::string& p) { return run(&ai_key_clear, {{"provider", p}}); }
  json select(const std::string& p) { return run(&ai_provider_select, {{"provider", p}}); }
  // Takes the model as json so that a test can also pass null, which removes the pin.
  json pin(const std::string& p, json model) {
    return run(&ai_model_select, {{"provider", p}, {"model", model}});
  }
};

// The expected entry for one provider in the "providers" array; a null model means that nothing is
// pinned.
json state(const char* id, bool has_key, json model = nullptr) {
  return {{"id", id}, {"hasKey", has_key}, {"model", model}};
}

TEST_F(ChoiceTest, NoKeysAndNoFile) {
  // The array has a fixed order that later tests index by number: 0 anthropic, 1 openai, 2 gemini,
  // 3 xai.
  EXPECT_EQ(status(), (json{{"active", nullptr},
                            {"selected", nullptr},
                            {"providers",
                             {state("anthropic", false), state("openai", false),
                              state("gemini", false), state("xai", false)}}}));
  // Asking for the status must not create the file.
  EXPECT_FALSE(std::filesystem::exists(env.data_dir / "ai.json"));
}

TEST_F(ChoiceTest, TheFirstKeySelectsItsProviderAndLaterOnesDoNot) {
  // Whitespace around a key is trimmed before it is stored, so the two leading spaces and the
  // newline are gone from the keychain entry below.
  auto s = set_key("gemini", "  AIza-key\n");
  EXPECT_EQ(s["selected"], "gemini");
  EXPECT_EQ(s["active"], "gemini");
  EXPECT_EQ(keychain.state->items.at("gemini_api_key"), "AIza-key");
  s = set_key("openai");
  EXPECT_EQ(s["selected"], "gemini");
  EXPECT_EQ(s["providers"][1], state("openai", true));
  // Compares the exact bytes: two-space indent, "selected" before "models", and no newline at the
  // end.
  EXPECT_EQ(read(env.data_dir / "ai.json"), "{\n  \"selected\": \"gemini\",\n  \"models\": {}\n}");
}

TEST_F(ChoiceTest, SelectedWithoutKeyFallsBackToTheFirstProviderWithOne) {
  set_key("anthropic");
  // A provider may be selected before it has a key. "selected" records the wish, while "active" is
  // the provider that can be used now, here anthropic.
  auto s = select("xai");
  EXPECT_EQ(s["selected"], "xai");
  EXPECT_EQ(s["active"], "anthropic");
  // Once the selected provider gets its key, "active" follows without another select.
  s = set_key("xai");
  EXPECT_EQ(s["active"], "xai");
}

TEST_F(ChoiceTest, ClearingTheSelectedKeyKeepsTheChoice) {
  set_key("openai");
  set_key("xai");
  pin("openai", "gpt-5");
  // Clearing removes just the keychain entry. The selection and the pinned gpt-5 stay, and
  // "active" moves to xai, the one provider that still has a key.
  auto s = clear_key("openai");
  EXPECT_EQ(s["selected"], "openai");
  EXPECT_EQ(s["active"], "xai");
  EXPECT_EQ(s["providers"][1], state("openai", false, "gpt-5"));
  s = clear_key("xai");
  EXPECT_EQ(s["active"], nullptr);
  EXPECT_EQ(s["selected"], "openai");
  // Clearing a key that was never stored is no failure.
  EXPECT_EQ(clear_key("gemini")["selected"], "openai");
}

TEST_F(ChoiceTest, PinsAndUnpinsModels) {
  pin("xai", " grok-4 ");
  pin("anthropic", "claude-opus-5");
  // Pinning does not select, so "selected" stays null. Anthropic is written before xai although it
  // was pinned later, so the file does not follow the order of the calls.
  EXPECT_EQ(read(env.data_dir / "ai.json"),
            "{\n  \"selected\": null,\n  \"models\": {\n    \"anthropic\": \"claude-opus-5\",\n"
            "    \"xai\": \"grok-4\"\n  }\n}");
  // A model that is blank after trimming unpins, just as null does on the next line.
  EXPECT_EQ(pin("xai", "   ")["providers"][3], state("xai", false));
  EXPECT_EQ(pin("anthropic", nullptr)["providers"][0], state("anthropic", false));
  EXPECT_EQ(load_choice(env.data_dir), Choice{});
}

TEST_F(ChoiceTest, RefusesBadInputBeforeTouchingAnything) {
  // Gives the file some content first, so that the comparison at the end can notice a change.
  pin("openai", "gpt-5");
  std::string before = read(env.data_dir / "ai.json");
  // Taken after the pin, whose own answer reports which providers have keys; from here on the
  // counter must stand still.
  int reads = keychain.state->reads;
  EXPECT_EQ(pin("openai", "gpt 5"), "That is not a model id");
  EXPECT_EQ(pin("openai", std::string(101, 'g')), "That is not a model id");
  // Provider ids are matched exactly. Unlike keys and model ids they are not trimmed, so " xai" is
  // refused.
  EXPECT_EQ(pin("OpenAI", "gpt-5"), "Unknown AI provider");
  EXPECT_EQ(select(" xai"), "Unknown AI provider");
  EXPECT_EQ(set_key("grok"), "Unknown AI provider");
  EXPECT_EQ(clear_key(""), "Unknown AI provider");
  EXPECT_EQ(run(&ai_model_select, {{"provider", "xai"}, {"model", 4}}),
            "invalid args `model` for command `command`: invalid type: integer `4`, expected a "
            "string");
  EXPECT_EQ(read(env.data_dir / "ai.json"), before);
  EXPECT_EQ(keychain.state->reads, reads);
  EXPECT_EQ(keychain.state->writes + keychain.state->removes, 0);
}

TEST_F(ChoiceTest, AKeyThatWouldBreakAHeaderIsNotStored) {
  // The control characters sit inside the text, where trimming does not reach them. Both hex
  // escapes end after two digits because the k that follows is not a hex digit.
  for (const char* key : {"sk-one\nx-evil: 1", "sk\r\nx", "sk\x01key", "sk\x7fkey"}) {
    EXPECT_EQ(set_key("anthropic", key),
              "That key has a line break or another control character in it");
  }
  EXPECT_TRUE(keychain.state->items.empty());
  EXPECT_FALSE(std::filesystem::exists(env.data_dir / "ai.json"));
  EXPECT_EQ(set_key("anthropic", "   "), "Secret value must not be empty");
  EXPECT_EQ(set_key("anthropic", std::string(513, 'k')),
            "Secret value is too long (max 512 bytes)");
}

TEST_F(ChoiceTest, KeychainFailuresAnswerTheirOwnText) {
  keychain.state->fail_write = "Couldn't access platform secure storage: locked";
  EXPECT_EQ(set_key("openai"), "Couldn't access platform secure storage: locked");
  // The key is stored before the selection is saved, so a failed keychain write leaves no file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(env.data_dir / "ai.json"));
  keychain.state->fail_remove = "Platform secure storage failure: gone";
  EXPECT_EQ(clear_key("openai"), "Platform secure storage failure: gone");
  keychain.state->fail_read = "Platform secure storage failure: no";
  EXPECT_EQ(status(), "Platform secure storage failure: no");
  // Select answers with the full status, which needs the keys to be read, so a failing read
  // becomes its answer too.
  EXPECT_EQ(select("openai"), "Platform secure storage failure: no");
}

TEST_F(ChoiceTest, WriteFailures) {
  // With an empty data folder the key can be stored but the selection that follows cannot be
  // saved.
  Env nowhere{keychain.secrets, {}};
  Call call("ai_key_set", {{"provider", "xai"}, {"key", "k"}});
  ai_key_set(call.invoke(), nowhere);
  EXPECT_EQ(call.value(), "No app data folder");
  EXPECT_EQ(keychain.state->items.at("xai_api_key"), "k");  // the key stays stored

  std::filesystem::create_directories(env.data_dir);
  // Without the write bit the folder can be entered, but no file can be created in it. Root is not
  // held back by this, hence the user check below.
  std::filesystem::permissions(
      env.data_dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::geteuid() != 0) EXPECT_EQ(select("xai"), "Permission denied");
  write(dir.path() / "file", "");
  // This path leads through a regular file, so the folder cannot be created, whoever runs the
  // test.
  Env under_file{keychain.secrets, dir.path() / "file" / "data"};
  Call blocked("ai_provider_select", {{"provider", "xai"}});
  ai_provider_select(blocked.invoke(), under_file);
  EXPECT_EQ(blocked.value(), "Not a directory");
}

TEST_F(ChoiceTest, ReadingTheFile) {
  std::filesystem::create_directories(env.data_dir);
  auto file = env.data_dir / "ai.json";
  Choice both{Provider::Gemini, {{Provider::Gemini, "gemini-2.5-pro"}}};
  struct Case {
    std::string text;
    Choice want;
  };
  // Field order and unknown fields do not matter, and missing fields take their defaults. A wrong
  // type or an unknown provider discards the whole file: with "models":{"xai":7} the valid
  // selection of xai is lost as well. A malformed model id costs just its own entry, so
  // "models/grok" is dropped while the gpt-5 pin beside it is kept.
  std::vector<Case> cases = {
      {R"({"selected":"gemini","models":{"gemini":"gemini-2.5-pro"}})", both},
      {R"({"models":{"gemini":"gemini-2.5-pro"},"selected":"gemini","extra":[1]})", both},
      {R"({"selected":"openai"})", Choice{Provider::OpenAI, {}}},
      {R"({})", Choice{}},
      {R"({"selected":null,"models":{"xai":"models/grok","openai":"gpt-5"}})",
       Choice{std::nullopt, {{Provider::OpenAI, "gpt-5"}}}},
      {R"({"selected":"gemini","models":{"mistral":"m"}})", Choice{}},
      {R"({"selected":"Gemini"})", Choice{}},
      {R"({"selected":3})", Choice{}},
      {R"({"selected":"xai","models":{"xai":7}})", Choice{}},
      {R"({"selected":"xai","models":null})", Choice{}},
      {R"({"selected":"xai","models":[]})", Choice{}},
      {R"(["xai"])", Choice{}},
      {"{\"selected\":\"xai\"", Choice{}},
      {"", Choice{}},
      {"\xff\xfe", Choice{}},
  };
  for (const auto& c : cases) {
    write(file, c.text);
    EXPECT_EQ(load_choice(env.data_dir), c.want) << c.text;
  }
  std::filesystem::remove(file);
  EXPECT_EQ(load_choice(env.data_dir), Choice{});
  // A damaged file is replaced by the next write.
  write(file, "{broken");
  select("xai");
  EXPECT_EQ(read(file), "{\n  \"selected\": \"xai\",\n  \"models\": {}\n}");
}

// Each thread pins models for its own provider, but all of them rewrite the same file. If one
// write were based on stale content, another provider's entry would go missing or fall back to an
// older number.
TEST_F(ChoiceTest, ConcurrentWritersLoseNoChange) {
  std::vector<std::thread> threads;
  for (Provider p : kProviders) {
    threads.emplace_back([this, p] {
      for (int i = 0; i < 40; ++i) {
        Call call("ai_model_select", {{"provider", p.id()}, {"model", "m-" + std::to_string(i)}});
        ai_model_select(call.invoke(), env);
      }
    });
  }
  for (auto& t : threads) t.join();
  Choice got = load_choice(env.data_dir);
  // Checked first because the loop below would pass over a missing entry without noticing.
  ASSERT_EQ(got.models.size(), 4u);
  for (const auto& [p, model] : got.models) EXPECT_EQ(model, "m-39");
}

}  // namespace
}  // namespace app_lib::providers
