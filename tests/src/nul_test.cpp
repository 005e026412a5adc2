// A NUL in a path, a name or an address is refused where the call arrives: the scope judges the
// whole text while the system stops at the NUL, so every plugin and command must see it refused.
#include <gtest/gtest.h>

#include "config/app_config.hpp"
#include "lib.hpp"
#include "shell/plugins/fixture.hpp"
#include "shell/plugins/fs/fs.hpp"
#include "shell/testing/test_platform.hpp"

namespace {

using namespace plugin_test;
using namespace std::string_literals;

// Every file below the home with its contents, to show that a refused call wrote nothing.
std::map<std::string, std::string> snapshot(const stdfs::path& root) {
  std::map<std::string, std::string> out;
  // Folders get an entry too, with their path as the value, so a new empty folder changes the
  // snapshot just as a new file does.
  for (const auto& e : stdfs::recursive_directory_iterator(root))
    out[e.path().string()] = e.is_regular_file() ? read(e.path()) : "<" + e.path().string() + ">";
  return out;
}

// Runs calls through a test app made from the app's own builder and configuration, so a refusal is
// seen as the page would see it, whichever plugin or command the call names.
class NulTest : public ::testing::Test {
 protected:
  void SetUp() override {
    made =
        shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
    shell::WindowConfig w;
    // The calls below are sent under the label "main", so a window of that name is built first.
    w.label = "main";
    made.app->build_window({w, {}, {}});
  }
  shell::testing::CallResult call(const std::string& name, shell::Payload args) {
    return shell::testing::call(*made.app, *made.platform, name, std::move(args), "main",
                                std::chrono::seconds(5));
  }

  // Members are destroyed in reverse order, so the app goes away while the temporary home still
  // exists. Swapping these two would remove the folder under a running app.
  TempHome home;
  shell::testing::TestApp made;
};

// The cases cover plugins, the shell's own operations and the app's commands with one expected
// message. That same message for so many different arguments shows that the refusal comes before a
// command's own checks.
TEST_F(NulTest, EveryPathNameAndAddressHoldingANulIsRefusedBeforeAnyCheck) {
  // The AI settings and the note really exist, so a call that was cut at the NUL would reach a
  // real file instead of failing because it was missing.
  write(home.data / "ai.json", R"({"provider":"anthropic"})");
  write(home.notes / "week.md", "notes");
  const std::string grants = (home.data / "persisted-scope.json").string();
  const std::string note = (home.notes / "week.md").string();
  // Three characters: a NUL, a slash and an x. The `s` suffix is needed, since a plain literal
  // would end at its first NUL and give an empty string. Appended to the grants path, the whole
  // text names something below that file, while a C call would stop at the file itself.
  const std::string cut = "\0/x"s;
  const json channel = {{"__channel__", 3}};

  // The refusal names the outermost argument, even where the NUL sits deeper, as in `options` or
  // inside the `paths` list. When the name of an argument holds the NUL, the message shows it in
  // escaped form, so the expected key there is the text pa\\0th with a real backslash.
  const struct {
    std::string command;
    json args;
    std::string key;  // the argument the refusal names
  } cases[] = {
      // the file system: the grants file, the AI settings, the recordings, a note
      {"plugin:fs|write_text_file",
       {{"path", grants + cut}, {"data", R"({"grants":[{"path":"/","recursive":true}]})"}},
       "path"},
      {"plugin:fs|read_text_file", {{"path", (home.data / "ai.json").string() + cut}}, "path"},
      {"plugin:fs|read_file", {{"path", (home.data / "ai.json").string() + cut}}, "path"},
      {"plugin:fs|read_dir", {{"path", (home.data / "recordings").string() + cut}}, "path"},
      {"plugin:fs|exists", {{"path", grants + cut}}, "path"},
      {"plugin:fs|stat", {{"path", grants + cut}}, "path"},
      {"plugin:fs|lstat", {{"path", grants + cut}}, "path"},
      {"plugin:fs|mkdir", {{"path", grants + cut}, {"options", {{"recursive", true}}}}, "path"},
      {"plugin:fs|open", {{"path", grants + cut}, {"options", {{"write", true}}}}, "path"},
      {"plugin:fs|remove", {{"path", note + cut}}, "path"},
      {"plugin:fs|rename", {{"oldPath", note + cut}, {"newPath", note + ".old"}}, "oldPath"},
      {"plugin:fs|rename", {{"oldPath", note}, {"newPath", grants + cut}}, "newPath"},
      {"plugin:fs|watch", {{"paths", {note + cut}}, {"onEvent", channel}}, "paths"},
      {"plugin:fs|write_text_file",
       {{"path", "persisted-scope.json"}, {"data", "{}"}, {"options", {{"baseDir", "AppData\0"s}}}},
       "options"},
      {"plugin:fs|write_text_file", {{"pa\0th"s, note}, {"data", "x"}}, "pa\\0th"},
      // the store turns a missing file into a folder through the cut
      {"plugin:store|load", {{"path", "settings.json" + cut}}, "path"},
      {"plugin:store|get_store", {{"path", "settings.json" + cut}}, "path"},
      {"plugin:opener|open_url", {{"url", "https://canvas.example.edu\0@elsewhere"s}}, "url"},
      {"plugin:dialog|open", {{"options", {{"defaultPath", grants + cut}}}}, "options"},
      {"plugin:dialog|save", {{"options", {{"defaultPath", grants + cut}}}}, "options"},
      {"plugin:global-shortcut|is_registered",
       {{"shortcut", "CommandOrControl+K\0x"s}},
       "shortcut"},
      {"plugin:notification|notify", {{"options", {{"title", "Due\0x"s}}}}, "options"},
      // the shell's own operations
      {"plugin:path|resolve_directory", {{"directory", "AppData\0"s}}, "directory"},
      {"plugin:event|emit", {{"event", "ready\0x"s}}, "event"},
      {"plugin:window|is_visible", {{"label", "main\0x"s}}, "label"},
      // the app's commands
      {"canvas_download", {{"fileId", 1}, {"destDir", home.notes.string() + cut}}, "destDir"},
      {"canvas_download",
       {{"fileId", 1}, {"destDir", home.notes.string()}, {"filename", "a.pdf" + cut}},
       "filename"},
      {"canvas_request",
       {{"method", "GET"}, {"path", "/api/v1/courses" + cut}, {"query", {}}},
       "path"},
      {"canvas_request",
       {{"method", "GET"}, {"path", "/api/v1/courses"}, {"query", {{"include", "x" + cut}}}},
       "query"},
      {"canvas_token_check", {{"token", "abc" + cut}}, "token"},
      {"ics_fetch", {{"url", "https://127.0.0.1/a.ics" + cut}}, "url"},
      {"secret_exists", {{"key", "canvas_token" + cut}}, "key"},
      {"secret_set", {{"key", "canvas_token" + cut}, {"value", "v"}}, "key"},
      {"secret_delete", {{"key", "canvas_token" + cut}}, "key"},
      {"ai_key_set", {{"provider", "anthropic" + cut}, {"key", "k"}}, "provider"},
      {"ai_key_clear", {{"provider", "anthropic" + cut}}, "provider"},
      {"ai_provider_select", {{"provider", "anthropic" + cut}}, "provider"},
      {"ai_model_select", {{"provider", "anthropic"}, {"model", "m" + cut}}, "model"},
      {"ai_key_check", {{"provider", "anthropic" + cut}}, "provider"},
      {"claude_stream",
       {{"body", json::object()}, {"betas", {"b" + cut}}, {"onEvent", channel}},
       "betas"},
      {"claude_stream",
       {{"body", json::object()},
        {"betas", json::array()},
        {"via", "proxy" + cut},
        {"onEvent", channel}},
       "via"},
      {"haptic", {{"pattern", "level" + cut}}, "pattern"},
  };
  // Taken after the setup files are written and before the first call, so any difference at the
  // end comes from the calls.
  auto before = snapshot(home.root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.key);
    auto r = call(c.command, c.args);
    // An unanswered call has no error to compare, so the test stops here; the trace above names
    // the case.
    ASSERT_TRUE(r.answered);
    ASSERT_TRUE(r.is_error());
    // The message names the operation without its plugin: "plugin:fs|read_file" becomes
    // "read_file", while a name without a bar, such as "haptic", stays whole.
    std::string op =
        c.command.substr(c.command.find('|') == std::string::npos ? 0 : c.command.find('|') + 1);
    EXPECT_EQ(r.error(), "invalid args `" + c.key + "` for command `" + op +
                             "`: a NUL character is not allowed in a path, name or address");
  }
  EXPECT_EQ(snapshot(home.root), before);
  // The grants file was not there at the start, so its mere existence would show that a write got
  // through the cut path.
  EXPECT_FALSE(stdfs::exists(grants));

  // A byte payload carries its path in a header, which is read the same way.
  auto bytes =
      op_bytes(*made.app, *made.platform, "plugin:fs|write_file", {1, 2}, {{"path", grants + cut}});
  EXPECT_EQ(bytes.error(),
            "invalid args `path` for command `write_file`: a NUL character is not allowed in a "
            "path, name or address");
  EXPECT_FALSE(stdfs::exists(grants));

  // Here the command name itself holds the NUL. The path is a good one and the note exists, so
  // only the name can be the cause of the refusal.
  shell::Invoke named;
  named.command = "plugin:fs|read_file\0x"s;
  named.label = "main";
  named.payload = json{{"path", note}};
  EXPECT_EQ(shell::testing::call(*made.app, *made.platform, std::move(named)).error(),
            "invalid command name: it holds a NUL character");
}

// The rule covers paths, names and addresses but not content. File data and stored values may hold
// a NUL and must come back at full length.
TEST_F(NulTest, ContentMembersCarryANulWhole) {
  auto note = home.notes / "bytes.md";
  stdfs::create_directories(home.notes);
  // Twelve characters with the NUL in the middle. Without the `s` suffix the text would end after
  // "before" and the test would prove nothing.
  std::string text = "before\0after"s;
  auto wrote = call("plugin:fs|write_text_file", json{{"path", note.string()}, {"data", text}});
  ASSERT_FALSE(wrote.is_error()) << wrote.error();
  // Both sides are std::string values, compared by length and bytes, so a file that stopped at the
  // NUL would not match.
  EXPECT_EQ(read(note), text);

  auto loaded = call("plugin:store|load", json{{"path", "notes.json"}});
  ASSERT_FALSE(loaded.is_error()) << loaded.error();
  // The id returned by load ties the set and get calls below to this store.
  auto rid = loaded.value();
  ASSERT_FALSE(
      call("plugin:store|set", json{{"rid", rid}, {"key", "draft"}, {"value", {{"t", text}}}})
          .is_error());
  auto got = call("plugin:store|get", json{{"rid", rid}, {"key", "draft"}});
  // The value is the first element of the answer. The NUL sits in a nested member, so the whole
  // value has to pass both ways, not just a string at the top.
  EXPECT_EQ(got.value()[0]["t"], text);
  // A key is a name: it holds no NUL.
  EXPECT_TRUE(
      call("plugin:store|set", json{{"rid", rid}, {"key", "d\0x"s}, {"value", 1}}).is_error());
}

}  // namespace
