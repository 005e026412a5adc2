/*
 * Exercises the application shell without a real window system. Most tests build an App on a test
 * platform, call its commands under a window's label and inspect the answers or the scripts that
 * reached fake windows. Others cover the parts beneath it: a responder that answers once, the
 * runtime's queues and timers, and the folders derived from environment variables. The folder
 * tests change the environment of the whole process.
 */
#include "shell/app.hpp"

#include <gtest/gtest.h>

#include <map>

#include "shell/testing/test_platform.hpp"

namespace {

using shell::json;
using shell::testing::FakeWindow;

// A plugin that adds its name to a shared list on init and offers one operation, ping, whose
// answer contains that name, so a test can tell which plugin was reached.
struct RecordingPlugin : shell::Plugin {
  RecordingPlugin(std::string n, std::vector<std::string>* order)
      : name_(std::move(n)), order_(order) {
    // The handler captures this, so it is valid only while the plugin object stays where it is.
    table_ = {
        {"ping", shell::Runs::AtOnce,
         [this](shell::App&, shell::Invoke& call) { call.responder->json("pong from " + name_); },
         shell::Grant::ByDefault}};
  }
  std::string name() const override { return name_; }
  shell::Status init(shell::App&) override {
    order_->push_back(name_);
    return {};
  }
  const std::vector<shell::Operation>& operations() const override { return table_; }
  std::string name_;
  std::vector<shell::Operation> table_;
  std::vector<std::string>* order_;
};

// The orb window gets the core defaults alone, and main also gets the store's. Nothing is granted
// for the other plugins, which the refusals below depend on.
shell::Context context() {
  shell::Context c;
  c.info = {"Test", "1.2.3", "com.example.test", "", ""};
  shell::Capability companion{"companion", "", {"orb"}, {"core:default"}};
  shell::Capability main{"main", "", {"main"}, {"core:default", "store:default"}};
  c.capabilities = {companion, main};
  return c;
}

struct Built {
  std::unique_ptr<shell::App> app;
  shell::testing::TestPlatform* platform;
  std::vector<std::string> order;
};

std::unique_ptr<Built> build() {
  // The plugins keep a pointer to order, so Built lives on the heap and is handed over by pointer;
  // its address must not change.
  auto b = std::make_unique<Built>();
  shell::Builder builder;
  for (const char* n : {"fs", "persisted-scope", "opener", "store", "dialog", "updater",
                        "global-shortcut", "notification"})
    builder.plugin(std::make_unique<RecordingPlugin>(n, &b->order));
  auto made = shell::testing::make_test_app(std::move(builder), context());
  b->app = std::move(made.app);
  b->platform = made.platform;
  return b;
}

TEST(Builder, PluginsInitialiseInRegistrationOrder) {
  auto b = build();
  // The names are in no alphabetical order, so a shell that sorted its plugins would fail here.
  EXPECT_EQ(b->order,
            (std::vector<std::string>{"fs", "persisted-scope", "opener", "store", "dialog",
                                      "updater", "global-shortcut", "notification"}));
}

TEST(Capabilities, PluginOperationsAreGatedByTheCallersLabel) {
  auto b = build();
  auto& app = *b->app;
  // Calls a command as if the page in the window with this label had sent it.
  auto ask = [&](const std::string& cmd, const std::string& label, json args = json::object()) {
    return shell::testing::call(app, *b->platform, cmd, std::move(args), label);
  };
  EXPECT_EQ(ask("plugin:store|ping", "main").value(), "pong from store");
  auto refused = ask("plugin:store|ping", "orb");
  ASSERT_TRUE(refused.is_error());
  EXPECT_NE(refused.error().find("not allowed"), std::string::npos);
  // No capability lists this label, so it has no grants at all.
  EXPECT_TRUE(ask("plugin:store|ping", "stranger").is_error());
  EXPECT_TRUE(ask("plugin:fs|ping", "main").is_error());  // fs:default is not granted
  EXPECT_EQ(ask("plugin:app|version", "orb").value(), "1.2.3");
  EXPECT_EQ(ask("plugin:app|identifier", "main").value(), "com.example.test");
  // Dragging is not in the core default set.
  EXPECT_TRUE(ask("plugin:window|start_dragging", "orb").is_error());
  // An unknown plugin is reported as such before any permission is looked at.
  EXPECT_EQ(ask("plugin:nope|x", "main").error(), "plugin nope not found");
  // main holds store:default, but an operation that the plugin doesn't have belongs to no granted
  // set, so the answer is a refusal and not "not found".
  EXPECT_EQ(ask("plugin:store|missing", "main").error(),
            "store.missing not allowed. "
            "Permissions associated with this command: store:allow-missing");
  // The application's own commands are not gated; with no handler they are simply not found.
  EXPECT_EQ(ask("settings_defaults", "orb").error(), "Command settings_defaults not found");
}

TEST(WindowState, ThePageReadsItsOwnWindowOrANamedOne) {
  auto b = build();
  auto& app = *b->app;
  shell::WindowConfig m, o;
  m.label = "main";
  o.label = "orb";
  // The cast holds because the test platform creates FakeWindow objects; it gives access to the
  // fullscreen flag that the test sets by hand.
  auto& main = static_cast<FakeWindow&>(*app.build_window({m, {}, {}}).value());
  app.build_window({o, {}, {}});
  auto ask = [&](const std::string& cmd, const std::string& label, json args = json::object()) {
    return shell::testing::call(app, *b->platform, cmd, std::move(args), label);
  };
  EXPECT_EQ(ask("plugin:window|is_fullscreen", "main").value(), false);
  main.fullscreen = true;
  EXPECT_EQ(ask("plugin:window|is_fullscreen", "main").value(), true);
  EXPECT_EQ(ask("plugin:window|is_fullscreen", "orb").value(), false);
  // A label in the arguments takes precedence over the caller's own window.
  EXPECT_EQ(ask("plugin:window|is_fullscreen", "orb", {{"label", "main"}}).value(), true);
  EXPECT_EQ(ask("plugin:window|is_fullscreen", "main", {{"label", "nobody"}}).error(),
            "window not found");
}

TEST(Events, EmitReachesEveryWindowAndListenersEmitToOnlyOne) {
  auto b = build();
  auto& app = *b->app;
  shell::WindowConfig a, o;
  a.label = "main";
  o.label = "orb";
  auto& main = static_cast<FakeWindow&>(*app.build_window({a, {}, {}}).value());
  auto& orb = static_cast<FakeWindow&>(*app.build_window({o, {}, {}}).value());
  std::vector<json> heard;
  auto id = app.listen("vessa://chat", [&](const json& p) { heard.push_back(p); });
  // U+2028 was a line end inside JavaScript strings before ES2019, and "</script>" can close a
  // script element, so this payload is a hard case for text that is run as script.
  app.emit("vessa://chat", {{"text", "hi \u2028 </script>"}});
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_EQ(main.scripts().size(), 1u);
  EXPECT_EQ(orb.scripts().size(), 1u);
  // Payloads travel as ASCII-only script text.
  EXPECT_NE(main.scripts()[0].find("\\u2028"), std::string::npos);
  // The return value tells whether a window with that label exists; the last call of this kind
  // below names none.
  EXPECT_TRUE(app.emit_to("orb", "vessa://home", json::object()));
  EXPECT_EQ(main.scripts().size(), 1u);
  EXPECT_EQ(orb.scripts().size(), 2u);
  EXPECT_FALSE(app.emit_to("nobody", "x", nullptr));
  app.unlisten(id);
  app.emit("vessa://chat", nullptr);
  // Still one, since the listener was removed before the second emit.
  EXPECT_EQ(heard.size(), 1u);
}

TEST(Channels, MessagesFromAnotherThreadKeepTheirOrder) {
  auto b = build();
  auto& app = *b->app;
  shell::WindowConfig c;
  c.label = "main";
  auto& main = static_cast<FakeWindow&>(*app.build_window({c, {}, {}}).value());
  shell::Channel channel(&app, "main", 9);
  std::thread sender([&] {
    for (int i = 0; i < 1000; ++i) channel.send({{"seq", i}});
  });
  // The sender is joined before the drain, so all 1000 messages have been sent by the time this
  // thread works through them.
  sender.join();
  b->platform->drain();
  auto scripts = main.scripts();
  ASSERT_EQ(scripts.size(), 1000u);
  // Compares the full script text at each position, so a lost, doubled or swapped message shows up
  // at its index.
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(scripts[i], "window.__LUMORA_IPC__&&window.__LUMORA_IPC__.channel(9,{\"seq\":" +
                              std::to_string(i) + "})");
}

TEST(Responder, AnswersExactlyOnceAndNeverLeavesACallWaiting) {
  std::vector<shell::Answer> answers;
  {
    // Only the first of the three answers may arrive. The end of the block then destroys the
    // responder, which must not add another one.
    auto r = std::make_shared<shell::Responder>([&](shell::Answer a) { answers.push_back(a); });
    r->json(1);
    r->error("late");
    r->null();
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].value, 1);
  answers.clear();
  {
    // Destroyed without an answer, it has to send an error itself, or the page would wait for
    // ever.
    shell::Responder forgotten([&](shell::Answer a) { answers.push_back(a); });
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].kind, shell::Answer::Kind::Error);
}

TEST(Runtime, TasksTimersBlockingAndNetworkWorkRun) {
  shell::Runtime rt(2, 2, 2);
  // Atomic because the three tasks may add to it from different threads.
  std::atomic<int> done{0};
  rt.spawn([&] { ++done; });
  rt.spawn_blocking([&] { ++done; });
  rt.spawn_network([&] { ++done; });
  auto start = std::chrono::steady_clock::now();
  std::atomic<bool> fired{false};
  rt.after(std::chrono::milliseconds(50), [&] { fired = true; });
  // Polls until the timer fires but gives up after two seconds, so a broken timer fails the test
  // instead of hanging it.
  while (!fired && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(fired);
  // The clock was read before the timer was set, so at least the full 50 ms must have passed once
  // it has fired.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  rt.shutdown();
  // Read after shutdown, so the check also requires that shutdown lets work already handed in
  // finish.
  EXPECT_EQ(done, 3);
}

TEST(Paths, XdgFoldersJoinedWithTheIdentifier) {
  setenv("XDG_DATA_HOME", "/tmp/x-data", 1);
  setenv("XDG_CONFIG_HOME", "/tmp/x-config", 1);
  // A relative path is not valid in an XDG variable, so the cache folder falls back to .cache
  // under HOME.
  setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/student", 1);
  auto p = shell::Paths::for_identifier("com.example.test");
  EXPECT_EQ(p.data_dir, "/tmp/x-data/com.example.test");
  EXPECT_EQ(p.config_dir, "/tmp/x-config/com.example.test");
  EXPECT_EQ(p.cache_dir, "/home/student/.cache/com.example.test");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_CACHE_HOME");
}

// Without HOME nothing is placed under it: the folders would land at the root of the disk.
TEST(Paths, WithoutAHomeOnlyTheFoldersTheVariablesNameAreKnown) {
  const char* kVars[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                         "XDG_DOCUMENTS_DIR"};
  std::map<std::string, std::string> before;
  // The values are copied into strings because the pointers from getenv may not survive the setenv
  // and unsetenv calls below. A variable that was unset gets no entry.
  for (const char* v : kVars)
    if (const char* value = std::getenv(v)) before[v] = value;
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    const char *data, *config, *cache, *documents;  // "": unknown
  };
  // An empty or relative HOME counts as none, but folders named by their own variable are still
  // known. In the last row XDG_DOCUMENTS_DIR equals the home apart from its trailing slash, and
  // the documents folder is unknown.
  const Case cases[] = {
      {"no variables at all", {}, "", "", "", ""},
      {"an empty HOME", {{"HOME", ""}}, "", "", "", ""},
      {"a relative HOME", {{"HOME", "student"}}, "", "", "", ""},
      {"the data folder named",
       {{"XDG_DATA_HOME", "/srv/data"}, {"XDG_DOCUMENTS_DIR", "/srv/docs"}},
       "/srv/data/id",
       "",
       "",
       "/srv/docs"},
      {"a home",
       {{"HOME", "/home/s"}},
       "/home/s/.local/share/id",
       "/home/s/.config/id",
       "/home/s/.cache/id",
       "/home/s/Documents"},
      {"documents switched off by naming the home",
       {{"HOME", "/home/s"}, {"XDG_DOCUMENTS_DIR", "/home/s/"}},
       "/home/s/.local/share/id",
       "/home/s/.config/id",
       "/home/s/.cache/id",
       ""},
  };
  for (const auto& c : cases) {
    // Clears what the previous row set, so that each row sees its own variables and no others.
    for (const char* v : kVars) unsetenv(v);
    for (const auto& [k, v] : c.env) setenv(k.c_str(), v.c_str(), 1);
    auto p = shell::Paths::for_identifier("id");
    EXPECT_EQ(p.data_dir, c.data) << c.name;
    EXPECT_EQ(p.config_dir, c.config) << c.name;
    EXPECT_EQ(p.cache_dir, c.cache) << c.name;
    EXPECT_EQ(p.document_dir, c.documents) << c.name;
  }
  // Clears everything before restoring, so a variable that was unset at the start ends up unset
  // again.
  for (const char* v : kVars) unsetenv(v);
  for (const auto& [k, v] : before) setenv(k.c_str(), v.c_str(), 1);
}

}  // namespace
