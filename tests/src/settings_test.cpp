/*
 * Checks how settings.json is laid over a table of defaults, and where the notes folder comes
 * from. The first tests call clean, defaults and load on paths inside a temporary home, comparing
 * the whole record with table_defaults plus the changes a case expects. The SettingsApp tests
 * build a real app instead, because there the documents folder follows from HOME and
 * user-dirs.dirs, which must be in place before the app is made. A last test looks up the
 * registered commands and their kinds.
 */
#include "settings.hpp"

#include <gtest/gtest.h>

#include "commands.hpp"
#include "config/app_config.hpp"
#include "lib.hpp"
#include "shell/testing/test_platform.hpp"
#include "support/temp_home.hpp"

namespace {

using app_lib::settings::Settings;
using lumora::testing::TempHome;
using shell::json;

// data_dir has to agree with "data/app/settings.json", the path under which the load tests write
// their file.
shell::Paths paths_in(const TempHome& home) {
  shell::Paths p;
  p.home_dir = home.root;
  p.data_dir = home.root / "data" / "app";
  p.document_dir = home.root / "Documents";
  return p;
}

// The order in which to_json must give the keys. Another test walks the same list to store a value
// for every key, so a new setting belongs here and in table_defaults.
const std::vector<std::string> kKeyOrder = {
    "vaultPath",    "vaultInclude",       "canvasBaseUrl", "quickModel",        "deepModel",
    "floatingOrb",  "vessaLook",          "vessaAccent",   "vessaNotify",       "vessaQuietFrom",
    "vessaQuietTo", "vessaCitation",      "vessaHome",     "vessaNoNotch",      "vessaPeek",
    "vessaSneak",   "canvasTokenExpires", "macWidgets",    "recordingAudioDays"};

// The notes folder is a parameter because it depends on the home of the test; null stands for
// having none.
json table_defaults(const json& vault) {
  return {{"vaultPath", vault},
          {"vaultInclude", ""},
          {"canvasBaseUrl", std::string(app_lib::settings::kDefaultCanvasBaseUrl)},
          {"quickModel", "claude-sonnet-5"},
          {"deepModel", "claude-opus-5"},
          {"floatingOrb", "on"},
          {"vessaLook", "ring"},
          {"vessaAccent", "navy"},
          {"vessaNotify", "on"},
          {"vessaQuietFrom", "22:00"},
          {"vessaQuietTo", "07:00"},
          {"vessaCitation", "apa"},
          {"vessaHome", "auto"},
          {"vessaNoNotch", "nothing"},
          {"vessaPeek", "hover"},
          {"vessaSneak", "on"},
          {"canvasTokenExpires", ""},
          {"macWidgets", "on"},
          {"recordingAudioDays", "14"}};
}

TEST(SettingsClean, OnlyStringsTrimmedWithOneLevelOfMatchingQuotes) {
  struct Case {
    json stored;
    std::optional<std::string> want;
  };
  // Trimming happens outside and again inside the quotes: "  '  teal  '  " becomes "'  teal  '",
  // then "  teal  ", then "teal". One pair is removed, so doubled quotes keep the inner pair. A
  // lone quote is not its own partner and stays, as do two quotes of different kinds. What ends up
  // blank counts as absent, and so does any value that is not a string: 14 is not read as "14".
  const Case cases[] = {
      {"on", "on"},
      {"  on\t\n", "on"},
      {"\xC2\xA0"
       "teal\xE3\x80\x80",
       "teal"},  // no-break and ideographic spaces
      {"  '  teal  '  ", "teal"},
      {"\"navy\"", "navy"},
      {"\"\"navy\"\"", "\"navy\""},
      {"\"navy'", "\"navy'"},
      {"\"", "\""},
      {"'", "'"},
      {"\"\"", std::nullopt},
      {"' \t '", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"a \"b\" c", "a \"b\" c"},
      {false, std::nullopt},
      {true, std::nullopt},
      {14, std::nullopt},
      {nullptr, std::nullopt},
      {json::array({"on"}), std::nullopt},
      {json{{"v", "on"}}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app_lib::settings::clean(c.stored), c.want) << c.stored.dump();
}

TEST(SettingsDefaults, TheTableInRecordOrderWithTheNotesFolderUnderDocuments) {
  TempHome home;
  auto paths = paths_in(home);
  auto answer = app_lib::settings::defaults(paths).to_json();
  // The order is read from the answer itself; the comparison further down, made through json, is
  // about the values.
  std::vector<std::string> order;
  for (const auto& [key, _] : answer.items()) order.push_back(key);
  EXPECT_EQ(order, kKeyOrder);
  EXPECT_EQ(json(answer), table_defaults((home.root / "Documents" / "Lumora").string()));

  // Without a documents folder there is nothing to put the notes folder under, so it is null and
  // not a relative "Lumora".
  paths.document_dir.clear();
  EXPECT_EQ(json(app_lib::settings::defaults(paths).to_json()), table_defaults(nullptr));

  // The byte FF is not valid UTF-8 and could not go into JSON as it is. It comes out as the
  // replacement character, the three bytes EF BF BD.
  paths.document_dir =
      "/srv/d\xFF"
      "ocs";
  EXPECT_EQ(*app_lib::settings::defaults(paths).vaultPath, "/srv/d\xEF\xBF\xBDocs/Lumora");
}

TEST(SettingsLoad, WhatTheFileHoldsLaidOverTheDefaults) {
  TempHome home;
  auto paths = paths_in(home);
  const std::string docs_vault = (home.root / "Documents" / "Lumora").string();
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no settings.json
    json want_changes;                // keys whose value differs from the defaults
  };
  // Damage to the file as a whole, such as broken JSON, a bad byte or extreme nesting, discards
  // all of it, even keys that could be read. A single unusable value costs its own key only: with
  // vessaNotify false, vessaAccent is still "teal". In the row that is not UTF-8 the literal is
  // split after \xFF because the "a" that follows would otherwise be taken as a further hex digit.
  const Case cases[] = {
      {"no file", std::nullopt, json::object()},
      {"an array", "[1, 2]", json::object()},
      {"a bare string", "\"vessaLook\"", json::object()},
      {"broken JSON", "{\"vessaLook\": \"braid\"", json::object()},
      {"an empty file", "", json::object()},
      {"not UTF-8",
       "{\"vessaLook\": \"br\xFF"
       "aid\", \"vessaAccent\": \"teal\"}",
       json::object()},
      {"a boolean value",
       "{\"vessaNotify\": false, \"vessaAccent\": \"teal\"}",
       {{"vessaAccent", "teal"}}},
      {"blank notes folders", "{\"vaultPath\": \"   \"}", json::object()},
      {"an empty notes folder", "{\"vaultPath\": \"\"}", json::object()},
      {"quoted nothing", "{\"vaultPath\": \"\\\"\\\"\"}", json::object()},
      {"quotes and spaces", "{\"vessaAccent\": \"  '  teal  '  \"}", {{"vessaAccent", "teal"}}},
      {"two levels of quotes",
       "{\"vessaLook\": \"\\\"\\\"braid\\\"\\\"\"}",
       {{"vessaLook", "\"braid\""}}},
      {"a lone quote", "{\"vessaLook\": \"\\\"\"}", {{"vessaLook", "\""}}},
      {"other names and letter case",
       "{\"VaultPath\": \"/elsewhere\", \"vesselook\": \"x\", \"theme\": \"dark\"}",
       json::object()},
      {"a notes folder",
       "{\"vaultPath\": \" /home/s/My Notes \"}",
       {{"vaultPath", "/home/s/My Notes"}}},
      {"a later duplicate wins",
       "{\"vessaLook\": \"braid\", \"vessaLook\": \"shift\"}",
       {{"vessaLook", "shift"}}},
      {"nested too deep to read",
       "{\"vessaLook\": \"braid\", \"x\": " + std::string(60000, '[') + std::string(60000, ']') +
           "}",
       json::object()},
  };
  for (const auto& c : cases) {
    // Takes away the previous row's file, so that a row without one really runs without it.
    std::filesystem::remove(paths.data_dir / "settings.json");
    if (c.file) home.write("data/app/settings.json", *c.file);
    json want = table_defaults(docs_vault);
    // Lays the expected changes over the defaults, which means that every key a row does not name
    // must keep its default.
    want.update(c.want_changes);
    EXPECT_EQ(json(app_lib::settings::load(paths).to_json()), want) << c.name;
  }
}

TEST(SettingsLoad, EveryKeyTakesItsStoredValue) {
  TempHome home;
  auto paths = paths_in(home);
  json stored;
  // Each value contains its own key, so two fields swapped in load would show. The notes folder
  // needs an absolute path to be accepted. The other values are no known choices, such as
  // "vessaLook-x", and load must still pass them through.
  for (const auto& key : kKeyOrder) stored[key] = key == "vaultPath" ? "/v" : key + "-x";
  home.write("data/app/settings.json", stored.dump(2));
  EXPECT_EQ(json(app_lib::settings::load(paths).to_json()), stored);
}

// A notes folder that is relative, starts with "~" or is the root would widen every "inside your
// notes folder" check to the working folder or the whole disk, so it counts as absent.
TEST(SettingsLoad, ANotesFolderMustBeAnAbsolutePathBelowTheRoot) {
  TempHome home;
  auto paths = paths_in(home);
  const std::string docs_vault = (home.root / "Documents" / "Lumora").string();
  // The last four are other spellings of the root: "/.." and "/./" look longer but lead to the
  // same place, so comparing with "/" alone would not be enough.
  for (const char* stored : {"~/Notes", "Notes/Lumora", "./Notes", "/", "//", "/..", "/./"}) {
    home.write("data/app/settings.json", json{{"vaultPath", stored}}.dump());
    EXPECT_EQ(app_lib::settings::load(paths).vaultPath, docs_vault) << stored;
  }
  // A refused folder normally gives way to the default one. With no documents folder there is no
  // default either, and the result is no notes folder at all.
  paths.document_dir.clear();
  home.write("data/app/settings.json", json{{"vaultPath", "~/Notes"}}.dump());
  EXPECT_EQ(app_lib::settings::load(paths).vaultPath, std::nullopt);
}

TEST(SettingsOn, OnlyExactlyOnIsOn) {
  EXPECT_TRUE(app_lib::settings::is_on("on"));
  // Neither letter case nor other usual words for yes are accepted, and an empty value counts as
  // off.
  for (const char* v : {"On", "ON", "true", "1", "yes", "off", ""})
    EXPECT_FALSE(app_lib::settings::is_on(v)) << v;
}

class SettingsApp : public ::testing::Test {
 protected:
  // Called by each test and not from SetUp, so that user-dirs.dirs and HOME can be set first.
  // Calling it again replaces the app, and platform must then be taken anew, as it is here.
  void make_app() {
    auto made =
        shell::testing::make_test_app(app_lib::make_builder(), app_lib::config::generate_context());
    app = std::move(made.app);
    platform = made.platform;
  }
  // Declared before app so that it is destroyed after it.
  TempHome home;
  std::unique_ptr<shell::App> app;
  shell::testing::TestPlatform* platform = nullptr;
};

TEST_F(SettingsApp, DefaultsCommandAnswersTheDocumentsFolderOfTheUserDirsAndNeverTheStoredValues) {
  home.write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  make_app();
  // Written after the app was made: the load and vault_root calls below must still see it, so the
  // values cannot be a copy taken at the start.
  home.write(std::filesystem::path("data") / app_lib::config::kIdentifier / "settings.json",
             json{{"vessaLook", "braid"}, {"vaultPath", "/stored"}}.dump());
  auto r = shell::testing::call(*app, *platform, "settings_defaults", json::object());
  ASSERT_FALSE(r.is_error()) << r.error();
  EXPECT_EQ(r.value(), table_defaults((home.root / "Dokumente" / "Lumora").string()));

  // The same app that answered the defaults command with the documents folder gives the stored
  // folder here.
  EXPECT_EQ(app_lib::settings::vault_root(*app), std::filesystem::path("/stored"));
  EXPECT_EQ(app_lib::settings::load(*app).vessaLook, "braid");
}

TEST_F(SettingsApp, DefaultsCommandAnswersNoNotesFolderWithoutAHomeOrADocumentsFolder) {
  const std::string home_dir = home.root.string();
  struct Case {
    const char* name;
    std::optional<std::string> home;  // nothing: HOME unset
    std::string user_dirs;            // the Documents line of user-dirs.dirs, if any
    json vault;
  };
  // Without HOME a path built on $HOME leads nowhere, but an absolute one still works. A relative
  // HOME is treated like a missing one. Documents set to the home folder itself, whether as $HOME,
  // with a slash or spelled out, means switched off, so the notes folder must be null and not fall
  // in the home folder.
  const Case cases[] = {
      {"HOME unset", std::nullopt, "", nullptr},
      {"HOME unset, Documents under it", std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", nullptr},
      {"HOME unset, Documents named", std::nullopt, "XDG_DOCUMENTS_DIR=\"/srv/docs\"",
       "/srv/docs/Lumora"},
      {"HOME relative", "student", "", nullptr},
      {"Documents switched off", home_dir, "XDG_DOCUMENTS_DIR=\"$HOME\"", nullptr},
      {"Documents switched off with a slash", home_dir, "XDG_DOCUMENTS_DIR=\"$HOME/\"", nullptr},
      {"Documents named as the home", home_dir, "XDG_DOCUMENTS_DIR=\"" + home_dir + "\"", nullptr},
      {"a home", home_dir, "", (home.root / "Documents" / "Lumora").string()},
  };
  for (const auto& c : cases) {
    // A row with no Documents line must not inherit the one before it.
    std::filesystem::remove(home.root / "config" / "user-dirs.dirs");
    if (!c.user_dirs.empty()) home.write("config/user-dirs.dirs", c.user_dirs + "\n");
    if (c.home)
      setenv("HOME", c.home->c_str(), 1);
    else
      unsetenv("HOME");
    // The app is made anew in each row, after HOME and user-dirs.dirs have been set for it.
    make_app();
    auto r = shell::testing::call(*app, *platform, "settings_defaults", json::object());
    ASSERT_FALSE(r.is_error()) << c.name << ": " << r.error();
    EXPECT_EQ(r.value(), table_defaults(c.vault)) << c.name;
  }
  // The environment belongs to the whole process, so HOME is put back for whatever runs next.
  setenv("HOME", home_dir.c_str(), 1);
}

TEST_F(SettingsApp, VaultRootIsTheDefaultNotesFolderWithoutASettingsFile) {
  make_app();
  EXPECT_EQ(app_lib::settings::vault_root(*app), home.root / "Documents" / "Lumora");
}

TEST(CommandTable, SettingsAndSecretsCommandsAreRegisteredWithTheirKinds) {
  using app_lib::commands::Kind;
  const std::pair<const char*, Kind> rows[] = {{"secret_exists", Kind::AtOnce},
                                               {"secret_set", Kind::AtOnce},
                                               {"secret_delete", Kind::AtOnce},
                                               {"settings_defaults", Kind::AtOnce},
                                               {"claude_key_check", Kind::Task}};
  for (const auto& [name, kind] : rows) {
    const auto* row = app_lib::commands::find(name);
    // An assertion, because the next line reads through the pointer, which is null for a name that
    // is not registered.
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->kind, kind) << name;
  }
}

}  // namespace
