#include "capabilities.hpp"

namespace app_lib::config {
namespace {

using shell::json;

// The main window's additions to the core set.
const std::vector<std::string> kMainPermissions = {
    "core:default",
    "core:window:allow-start-dragging",
    "dialog:allow-open",
    "dialog:allow-save",
    "fs:allow-exists",
    "fs:allow-lstat",
    "fs:allow-stat",
    "fs:allow-mkdir",
    "fs:allow-read-dir",
    "fs:allow-read-file",
    "fs:allow-read-text-file",
    "fs:allow-open",
    "fs:allow-write",
    "fs:allow-write-file",
    "fs:allow-write-text-file",
    "fs:allow-rename",
    "fs:allow-remove",
    "fs:allow-watch",
    "fs:allow-unwatch",
    "opener:allow-open-url",
    "store:allow-load",
    "store:allow-get-store",
    "store:allow-get",
    "store:allow-set",
    "store:allow-has",
    "store:allow-delete",
    "store:allow-clear",
    "store:allow-reset",
    "store:allow-keys",
    "store:allow-values",
    "store:allow-entries",
    "store:allow-length",
    "store:allow-reload",
    "store:allow-save",
    "updater:allow-check",
    "updater:allow-download-and-install",
};

json path(const char* p, const char* note = nullptr) {
  json e = {{"path", p}};
  if (note) e["_note"] = note;
  return e;
}

json url(const char* u, const char* note) { return {{"url", u}, {"_note", note}}; }

json file_scope() {
  return {
      {"allow",
       {path("$APPDATA"), path("$APPDATA/**", "store files, caches and exports of the web layer"),
        path("$APPCONFIG"), path("$APPCONFIG/**", "store files and settings"),
        path("$DOCUMENT/Lumora", "the default notes folder, so it can be created and watched"),
        path("$DOCUMENT/Lumora/**")}},
      {"deny",
       {path("$APPDATA/calendar-hosts.json", "the calendar servers the student approved"),
        path("$APPDATA/calendar-hosts.json.*"),
        path("$APPDATA/vessa.json", "the companion's state, the orb's place among it"),
        path("$APPDATA/vessa.json.*"),
        path("$APPDATA/vessa-capture-*.png", "a screen capture while it exists"),
        // The back end trusts these as well: page script must not widen its own file access,
        // choose the AI provider behind the student's back, or reach recordings and the voice.
        path("$APPDATA/persisted-scope.json", "the folders and files picked in the panels"),
        path("$APPDATA/persisted-scope.json.*"),
        path("$APPDATA/ai.json", "the AI provider and model choice"), path("$APPDATA/ai.json.*"),
        path("$APPDATA/recordings", "the lecture recordings' audio and metadata"),
        path("$APPDATA/recordings/**"), path("$APPDATA/voice", "the downloaded voice pack"),
        path("$APPDATA/voice/**")}},
  };
}

json opener_scope() {
  return {
      {"allow",
       {url("https://canvas.quenby.edu.au/*", "the default university's learning platform"),
        url("https://canvas.uts.edu.au/*", "uts"), url("https://canvas.anu.edu.au/*", "anu"),
        url("https://canvas.lms.unimelb.edu.au/*", "unimelb"),
        url("https://myuni.adelaide.edu.au/*", "adelaide"),
        url("https://canvas.qut.edu.au/*", "qut"),
        url("https://canvas.newcastle.edu.au/*", "newcastle"),
        url("https://leo.acu.edu.au/*", "acu"),
        url("https://echo360.net.au/*", "lecture recordings"),
        url("https://platform.claude.com/*", "the Anthropic console"),
        url("https://console.anthropic.com/*", "the Anthropic console's earlier address"),
        url("https://platform.openai.com/*", "OpenAI keys"),
        url("https://aistudio.google.com/*", "Google AI Studio keys"),
        url("https://console.x.ai/*", "xAI keys"),
        url("https://timetable.quenby.edu.au/*", "the default university's timetable"),
        url("https://mytimetable.uts.edu.au/*", "uts timetable"),
        url("https://mytimetable.anu.edu.au/*", "anu timetable"),
        url("https://maps.apple.com/*", "Open in Maps for a class location"),
        url("mailto:*", "e-mailing a tutor or unit coordinator")}},
  };
}

}  // namespace

std::vector<shell::Capability> capabilities() {
  shell::Capability companion;
  companion.identifier = "companion-windows";
  companion.description =
      "The orb and the popover may read their own window and screen state and exchange events "
      "with the main window, and nothing that touches files, settings, dialogs, links or updates.";
  companion.windows = {"vessa-orb", "vessa-popover"};
  companion.permissions = {"core:default"};

  shell::Capability main;
  main.identifier = "main-window";
  main.description =
      "The main window may do all that the companion windows may, reach the notes folder and the "
      "application's own folders, use the native open and save panels and the key-value store, "
      "open the listed sites in the default browser, and update the application.";
  main.windows = {"main"};
  main.permissions = kMainPermissions;
  main.scopes = {{"fs", file_scope()}, {"opener", opener_scope()}};
  return {companion, main};
}

}  // namespace app_lib::config
