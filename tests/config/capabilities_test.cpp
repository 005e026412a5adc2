// Which window may call which plugin operation, with the application's real capabilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "config/capabilities.hpp"
#include "shell/core/core.hpp"
#include "shell/plugins/fixture.hpp"
#include "shell/plugins/global_shortcut/global_shortcut.hpp"
#include "shell/plugins/notification/notification.hpp"
#include "shell/plugins/updater/updater.hpp"

namespace {

using namespace plugin_test;

// Who is expected to hold an operation: Both means the main window and the two vessa windows,
// MainOnly the main window alone, Neither no window.
enum Gate { Both, MainOnly, Neither };

// Sends each operation from four window labels and compares the outcome with the row's gate. For
// example, start_dragging is MainOnly, so the call from "vessa-orb" must be refused and the one
// from "main" must not be.
TEST(Capabilities, EachWindowReachesOnlyItsOperations) {
  TempHome home;
  // Gives the rows that load or read settings.json a real file to name.
  write(home.data / "settings.json", "{}");
  Built b = build();
  const struct {
    const char* name;
    json args;
    Gate gate;
  } rows[] = {
      {"plugin:app|version", json::object(), Both},
      {"plugin:event|listen", {{"event", "vessa://chat"}}, Both},
      {"plugin:event|emit_to", {{"target", "main"}, {"event", "vessa://intent"}}, Both},
      {"plugin:window|current_monitor", json::object(), Both},
      {"plugin:window|internal_toggle_maximize", json::object(), Both},
      {"plugin:window|start_dragging", json::object(), MainOnly},
      {"plugin:store|load", {{"path", "settings.json"}}, MainOnly},
      {"plugin:dialog|open", json::object(), MainOnly},
      {"plugin:dialog|save", json::object(), MainOnly},
      {"plugin:fs|read_text_file", {{"path", (home.data / "settings.json").string()}}, MainOnly},
      {"plugin:fs|watch", json::object(), MainOnly},
      {"plugin:opener|open_url", {{"url", "https://canvas.quenby.edu.au/"}}, MainOnly},
      // granted to no window
      {"plugin:window|show", json::object(), Neither},
      {"plugin:window|hide", json::object(), Neither},
      {"plugin:window|set_focus", json::object(), Neither},
      {"plugin:window|set_position", json::object(), Neither},
      {"plugin:window|close", json::object(), Neither},
      {"plugin:dialog|message", json::object(), Neither},
      {"plugin:dialog|ask", json::object(), Neither},
      {"plugin:fs|copy_file", json::object(), Neither},
      {"plugin:fs|truncate", json::object(), Neither},
      {"plugin:fs|read", json::object(), Neither},
      {"plugin:fs|seek", json::object(), Neither},
      {"plugin:opener|open_path", json::object(), Neither},
      {"plugin:opener|reveal_item_in_dir", json::object(), Neither},
  };
  for (const auto& row : rows) {
    for (const char* label : {"main", "vessa-orb", "vessa-popover", "elsewhere"}) {
      // "elsewhere" is a label that no capability lists, so it must be refused even the operations
      // marked Both.
      bool granted = std::string(label) == "main"        ? row.gate != Neither
                     : std::string(label) == "elsewhere" ? false
                                                         : row.gate == Both;
      auto r = op(b, row.name, row.args, label);
      // Only the wording of a permission refusal counts. Many rows send empty arguments, so a
      // granted call may still fail for another reason, and that failure shows it got past the
      // permission check.
      bool refused =
          r.is_error() && r.error().find(" not allowed. Permissions") != std::string::npos;
      // Compares both directions at once: a refusal where the gate grants fails the test, and so
      // does a call let through where it does not.
      EXPECT_EQ(refused, !granted) << row.name << " from " << label << ": " << r.error();
    }
  }
}

// Asks the application for its decision by permission name without running an operation, which
// covers permissions whose operations would have effects, such as installing an update.
TEST(Capabilities, UpdatesNotificationsAndShortcutsByLabel) {
  TempHome home;
  Built b = build();
  const struct {
    const char* permission;
    // The expected answer for the main window. The updater rows show that the combined
    // download-and-install is granted while its two separate steps are not.
    bool main;
  } rows[] = {
      {"updater:allow-check", true},        {"updater:allow-download-and-install", true},
      {"updater:allow-download", false},    {"updater:allow-install", false},
      {"notification:allow-notify", false}, {"global-shortcut:allow-register", false},
      {"core:tray:allow-set-icon", true},   {"core:path:allow-resolve-directory", true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(b.app().allowed("main", row.permission), row.main) << row.permission;
    // The popover's expectation is derived, not listed: it holds "core:default" alone, so the rows
    // with the "core:" prefix must be allowed and the others refused. "updater:allow-check" is
    // thus true for main and false for the popover.
    bool core = std::string(row.permission).rfind("core:", 0) == 0;
    EXPECT_EQ(b.app().allowed("vessa-popover", row.permission), core) << row.permission;
  }
}

// The capability files must give the windows what the app granted when the sets were code.
TEST(Capabilities, TheFilesGiveEachWindowItsSetAndScopes) {
  auto caps = app_lib::config::capabilities();
  // Fatal on purpose, because the code below indexes the first two entries.
  ASSERT_EQ(caps.size(), 2u);
  const auto& companion = caps[0];
  EXPECT_EQ(companion.identifier, "companion-windows");
  // Vectors are compared whole, so the order of the labels counts as well as their presence.
  EXPECT_EQ(companion.windows, (std::vector<std::string>{"vessa-orb", "vessa-popover"}));
  EXPECT_EQ(companion.permissions, std::vector<std::string>{"core:default"});
  EXPECT_TRUE(companion.scopes.empty());

  const auto& main = caps[1];
  EXPECT_EQ(main.identifier, "main-window");
  EXPECT_EQ(main.windows, std::vector<std::string>{"main"});
  // An exact count, so a permission added to or removed from the capability file must be changed
  // here too. It is fatal because front(), [1] and back() below need a list that is long enough.
  ASSERT_EQ(main.permissions.size(), 37u);
  EXPECT_EQ(main.permissions.front(), "core:default");
  EXPECT_EQ(main.permissions[1], "core:window:allow-start-dragging");
  EXPECT_EQ(main.permissions.back(), "updater:allow-download-and-install");
  // Samples from the middle of the list, one for each of five plugins; together with the count and
  // the fixed ends they stand in for spelling out the whole list.
  for (const char* p : {"dialog:allow-open", "fs:allow-watch", "opener:allow-open-url",
                        "store:allow-save", "updater:allow-check"})
    EXPECT_NE(std::find(main.permissions.begin(), main.permissions.end(), p),
              main.permissions.end())
        << p;

  // The university sites are filled in from the table, in place and in its order.
  std::vector<std::string> urls;
  for (const auto& e : main.scopes["opener"]["allow"]) urls.push_back(e["url"]);
  // The whole list is compared, so an extra, missing, repeated or moved address fails. A site
  // added to the table needs its entry here at the matching place.
  EXPECT_EQ(urls, (std::vector<std::string>{
                      "https://canvas.quenby.edu.au/*",
                      "https://canvas.uts.edu.au/*",
                      "https://canvas.anu.edu.au/*",
                      "https://canvas.lms.unimelb.edu.au/*",
                      "https://myuni.adelaide.edu.au/*",
                      "https://canvas.qut.edu.au/*",
                      "https://canvas.newcastle.edu.au/*",
                      "https://leo.acu.edu.au/*",
                      "https://echo360.net.au/*",
                      "https://platform.claude.com/*",
                      "https://console.anthropic.com/*",
                      "https://platform.openai.com/*",
                      "https://aistudio.google.com/*",
                      "https://console.x.ai/*",
                      "https://timetable.quenby.edu.au/*",
                      "https://mytimetable.uts.edu.au/*",
                      "https://mytimetable.anu.edu.au/*",
                      "https://maps.apple.com/*",
                      "mailto:*",
                  }));

  const json& fs = main.scopes["fs"];
  // The allow list is checked by its size and first entry only, whereas the deny list below is
  // compared in full, entry by entry.
  EXPECT_EQ(fs["allow"].size(), 6u);
  EXPECT_EQ(fs["allow"][0]["path"], "$APPDATA");
  std::vector<std::string> denied;
  for (const auto& e : fs["deny"]) denied.push_back(e["path"]);
  // Most files appear twice because the pattern ending in ".*" needs a further suffix: it covers a
  // name such as "ai.json.bak" but not "ai.json" itself. The folders are paired in the same way,
  // once for the folder and once for what lies below it.
  EXPECT_EQ(
      denied,
      (std::vector<std::string>{
          "$APPDATA/calendar-hosts.json", "$APPDATA/calendar-hosts.json.*", "$APPDATA/vessa.json",
          "$APPDATA/vessa.json.*", "$APPDATA/vessa-capture-*.png", "$APPDATA/persisted-scope.json",
          "$APPDATA/persisted-scope.json.*", "$APPDATA/ai.json", "$APPDATA/ai.json.*",
          "$APPDATA/recordings", "$APPDATA/recordings/**", "$APPDATA/voice", "$APPDATA/voice/**"}));
}

// A permission the capabilities name but no table declares would grant nothing, silently.
TEST(Capabilities, EveryPermissionNamedIsDeclaredByAnOperationTable) {
  // Collects the core modules first and the plugins after them; the loop below relies on that
  // order to tell the two apart by index. A plugin whose permissions a capability names must be
  // added to this list, or the last check fails.
  auto tables = shell::core::modules();
  const std::size_t core = tables.size();  // "core:default" stands for all of these
  tables.push_back(shell::plugins::fs::make());
  tables.push_back(shell::plugins::persisted_scope::make());
  // The stub opener reports success without opening anything.
  tables.push_back(
      shell::plugins::opener::make([](const std::string&) { return shell::Status(); }));
  tables.push_back(shell::plugins::store::make());
  tables.push_back(shell::plugins::dialog::make(std::make_unique<ScriptedDialogs>(), nullptr));
  tables.push_back(std::make_unique<shell::plugins::Updater>());
  tables.push_back(std::make_unique<shell::plugins::GlobalShortcut>());
  tables.push_back(std::make_unique<shell::plugins::Notifications>());

  // Seeded by hand because the loop adds a ":default" name for plugins only, not for the core
  // modules.
  std::set<std::string> declared = {"core:default"};
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const auto& t = tables[i];
    // A fresh set for each table, so two tables may share an operation name but one table may not
    // list it twice; insert() reports a repeat through `second`.
    std::set<std::string> names;
    for (const auto& row : t->operations())
      EXPECT_TRUE(names.insert(row.name).second) << t->name() << " lists " << row.name << " twice";
    for (const auto& p : t->permissions()) declared.insert(p);
    // Each plugin's default set is named after the plugin, so a table called "store" makes
    // "store:default" a declared name.
    if (i >= core) declared.insert(t->name() + ":default");
  }
  // Checks one direction only: a declared permission that no capability names is fine.
  for (const auto& cap : app_lib::config::capabilities())
    for (const auto& p : cap.permissions)
      EXPECT_TRUE(declared.count(p))
          << cap.identifier << " names " << p << ", which no table declares";
}

}  // namespace
