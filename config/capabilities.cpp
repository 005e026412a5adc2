/*
 * Builds the capability list by parsing two JSON texts held as constants. Each text becomes one
 * shell::Capability, and the allow lists in its scopes are rewritten so that a shorthand entry for
 * a kind of university site turns into one URL pattern per university that has such a site. The
 * parsing runs once, on the first call, and callers get copies of the stored result.
 */
#include "capabilities.hpp"

#include <stdexcept>
#include <string>

#include "config/capabilities_companion.hpp"
#include "config/capabilities_main.hpp"
#include "config/universities.hpp"

namespace app_lib::config {
namespace {

using shell::json;

json url(std::string u, std::string note) {
  return {{"url", std::move(u)}, {"_note", std::move(note)}};
}

// The opener entries that an entry {"universities": kind} of a capability file stands for.
void university_entries(const std::string& kind, json& out) {
  // Stays true until one entry is written: a university without a site of this kind is skipped by
  // the continue below and does not use up the default's note.
  bool first = true;
  for (const auto& u : kUniversities) {
    std::string id(u.id);
    if (kind == "platform" && !u.platform_host.empty()) {
      out.push_back(url("https://" + std::string(u.platform_host) + "/*",
                        first ? "the default university's learning platform" : id));
    } else if (kind == "timetable" && !u.timetable_url.empty()) {
      out.push_back(url(std::string(u.timetable_url) + "/*",
                        first ? "the default university's timetable" : id + " timetable"));
    } else {
      continue;
    }
    first = false;
  }
}

json expand_universities(const json& allow) {
  json out = json::array();
  for (const auto& entry : allow) {
    if (entry.is_object() && entry.contains("universities"))
      university_entries(entry["universities"].get<std::string>(), out);
    else
      out.push_back(entry);
  }
  return out;
}

shell::Capability read_capability(std::string_view text) {
  // Malformed JSON or a missing required key throws; only scopes may be left out.
  json file = json::parse(text);
  shell::Capability c;
  c.identifier = file.at("identifier").get<std::string>();
  c.description = file.at("description").get<std::string>();
  c.windows = file.at("windows").get<std::vector<std::string>>();
  c.permissions = file.at("permissions").get<std::vector<std::string>>();
  if (file.contains("scopes")) {
    c.scopes = file["scopes"];
    for (auto& [plugin, scope] : c.scopes.items()) {
      // items() yields references, so these edits change c.scopes itself; erasing an absent key
      // does nothing.
      scope.erase("_note");
      if (scope.contains("allow")) scope["allow"] = expand_universities(scope["allow"]);
    }
  }
  return c;
}

}  // namespace

std::vector<shell::Capability> capabilities() {
  // The files are part of the build; one that does not read is a build fault, found by the tests.
  static const std::vector<shell::Capability> parsed = {read_capability(kCompanionCapability),
                                                        read_capability(kMainCapability)};
  return parsed;
}

}  // namespace app_lib::config
