#pragma once
// The dialog plugin: the native open and save panels. What the student picks joins the
// file-system scope.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../plugin.hpp"

namespace shell::plugins::dialog {

struct Filter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" for any
};

/// What a panel is asked to show.
struct Request {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::string title;
  std::optional<std::string> default_path;
  bool directory = false;  // open a folder rather than files
  bool multiple = false;
  bool can_create_directories = true;
  std::vector<Filter> filters;
};

/// The native panels; tests put their own in.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  /// Shows a panel over the window of `label`; `done` gets the picked absolute paths, none when
  /// the student cancelled. Called on the main thread; `done` may run later, on the main thread.
  virtual void show(App& app, const std::string& label, const Request& request,
                    std::function<void(std::vector<std::string>)> done) = 0;
};

/// The desktop's panels (GtkFileChooserNative).
std::unique_ptr<FileDialogs> desktop_dialogs();

class DialogPlugin : public Plugin {
 public:
  explicit DialogPlugin(std::unique_ptr<FileDialogs> dialogs);
  std::string name() const override { return "dialog"; }
  bool handle(App& app, const std::string& operation, Invoke& call) override;

 private:
  std::unique_ptr<FileDialogs> dialogs_;
};

std::unique_ptr<Plugin> make();
std::unique_ptr<Plugin> make(std::unique_ptr<FileDialogs> dialogs);

}  // namespace shell::plugins::dialog
