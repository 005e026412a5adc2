#pragma once
#include <string>

#include "result.hpp"

namespace shell {

/// A key with its modifiers, read from text such as "CmdOrCtrl+Shift+O".
struct Accelerator {
  bool ctrl = false, shift = false, alt = false, super = false;
  std::string key;  // upper-case letters and digits, else the key's name ("F5", "Space")

  /// Reads "Mod+Mod+Key". On Linux the primary modifier of "Cmd", "CmdOrCtrl" and their long
  /// forms is Ctrl, as Ctrl+Q and Ctrl+C are here what Cmd+Q and Cmd+C are on a Mac.
  static Result<Accelerator> parse(const std::string& text);
  /// The canonical text, for comparing two accelerators: "Ctrl+Shift+O".
  std::string text() const;
  bool operator==(const Accelerator&) const = default;
};

}  // namespace shell
