#pragma once
// The dialog plugin: the native open and save panels, and message dialogs for the back end.
// What the student picks joins the file-system scope.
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

/// A message with a confirming and a cancelling button.
struct Message {
  enum class Level { Info, Warning, Error };
  Level level = Level::Info;
  std::string title;
  std::string text;
  std::string ok_label = "OK";
  std::string cancel_label = "Cancel";
};

/// The native message dialogs; tests put their own in.
class MessageDialogs {
 public:
  virtual ~MessageDialogs() = default;
  /// Shows the message over the window of `label` (or on its own when there is none); `done`
  /// gets true only for the confirming button. Called on the main thread; `done` may run later,
  /// on the main thread.
  virtual void show(App& app, const std::string& label, const Message& message,
                    std::function<void(bool)> done) = 0;
};

/// The desktop's message dialogs (GtkMessageDialog).
std::unique_ptr<MessageDialogs> desktop_message_dialogs();

class DialogPlugin : public Plugin {
 public:
  explicit DialogPlugin(std::unique_ptr<FileDialogs> dialogs,
                        std::unique_ptr<MessageDialogs> messages = desktop_message_dialogs());
  std::string name() const override { return "dialog"; }
  const std::vector<Operation>& operations() const override { return table_; }

  /// Asks the student from the back end (pages have no such operation). Any thread; `done` gets
  /// false when the dialog cannot be shown.
  void ask(App& app, const std::string& label, const Message& message,
           std::function<void(bool)> done);

 private:
  /// Shows the open or save panel the page asked for.
  void pick(App& app, Invoke& call, Request::Kind kind);

  std::vector<Operation> table_;
  std::unique_ptr<FileDialogs> dialogs_;
  std::unique_ptr<MessageDialogs> messages_;
};

std::unique_ptr<Plugin> make();
std::unique_ptr<Plugin> make(std::unique_ptr<FileDialogs> dialogs);
std::unique_ptr<Plugin> make(std::unique_ptr<FileDialogs> dialogs,
                             std::unique_ptr<MessageDialogs> messages);

}  // namespace shell::plugins::dialog
