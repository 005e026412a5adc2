#pragma once
// The desktop clipboard's plain text. Main thread only.
#include <functional>
#include <optional>
#include <string>

namespace shell {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  struct Text {
    /// Nothing when the clipboard holds no text.
    std::optional<std::string> text;
    /// True while the clipboard still holds what `set_text` put there.
    bool ours = false;
  };

  /// Reads the clipboard's text; `done` runs on the main thread, possibly later.
  virtual void read_text(std::function<void(Text)> done) = 0;
  /// Replaces what the clipboard holds with the text; false when the system refused it.
  virtual bool set_text(const std::string& text) = 0;
};

}  // namespace shell
