/*
 * Turns shortcut text into a key with modifier flags, and those back into one canonical spelling.
 * `parse` splits at each plus sign, reads the last part as the key and the parts before it as
 * modifiers. Order and case are lost on the way, so "shift+ctrl+o" and "Ctrl+Shift+O" give equal
 * values.
 */
#include "accelerator.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace shell {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Named keys, in the form the canonical text uses.
const std::vector<std::string> kNamedKeys = {
    "Space", "Enter",  "Tab",      "Escape", "Backspace", "Delete", "Insert", "Home",
    "End",   "PageUp", "PageDown", "Up",     "Down",      "Left",   "Right",  "Plus",
    "Minus", "Comma",  "Period",   "Slash",  "F1",        "F2",     "F3",     "F4",
    "F5",    "F6",     "F7",       "F8",     "F9",        "F10",    "F11",    "F12"};

}  // namespace

Result<Accelerator> Accelerator::parse(const std::string& text) {
  Accelerator a;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    auto plus = text.find('+', start);
    // With no plus sign left, `npos` is passed as the length and takes the rest of the text.
    parts.push_back(trim(text.substr(start, plus == std::string::npos ? plus : plus - start)));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  auto fail = [&](const std::string& why) {
    return Result<Accelerator>::failure("the accelerator \"" + text + "\" " + why);
  };
  // A trailing plus sign leaves an empty last part, so "Ctrl++" is refused; that key is written
  // "Ctrl+Plus".
  if (parts.empty() || parts.back().empty()) return fail("names no key");
  // Stops before the last part, which is the key. A repeated modifier sets its flag again without
  // error, while an empty part, as in "Ctrl++O", is refused as unknown.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string m = lower(parts[i]);
    if (m == "cmd" || m == "command" || m == "cmdorctrl" || m == "commandorcontrol" ||
        m == "ctrl" || m == "control") {
      a.ctrl = true;
    } else if (m == "shift") {
      a.shift = true;
    } else if (m == "alt" || m == "option") {
      a.alt = true;
    } else if (m == "super" || m == "meta") {
      a.super = true;
    } else {
      return fail("has an unknown modifier \"" + parts[i] + "\"");
    }
  }
  std::string key = parts.back();
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    a.key = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    return a;
  }
  // The table's spelling is stored, not the caller's: "pageup" becomes "PageUp", which the
  // defaulted equality relies on.
  for (const auto& named : kNamedKeys) {
    if (lower(named) == lower(key)) {
      a.key = named;
      return a;
    }
  }
  return fail("has an unknown key \"" + key + "\"");
}

// The fixed order Ctrl, Alt, Shift, Super makes equal accelerators give equal text.
std::string Accelerator::text() const {
  std::string out;
  if (ctrl) out += "Ctrl+";
  if (alt) out += "Alt+";
  if (shift) out += "Shift+";
  if (super) out += "Super+";
  return out + key;
}

}  // namespace shell
