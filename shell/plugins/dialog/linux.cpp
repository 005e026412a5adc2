// The native open and save panels and the message dialogs on GTK.
#include <gtk/gtk.h>

#include <cctype>
#include <filesystem>

#include "../../linux/gtk_window.hpp"
#include "dialog.hpp"

namespace shell::plugins::dialog {
namespace {

namespace stdfs = std::filesystem;

// GTK 3's patterns are case-sensitive: "md" becomes "*.[mM][dD]".
std::string pattern_for(const std::string& extension) {
  // The star stands alone here: "*.*" would leave out names without a dot.
  if (extension == "*") return "*";
  std::string out = "*.";
  for (unsigned char c : extension) {
    // Letters become a two-case set and other characters are copied as they are, so "mp4" gives
    // "*.[mM][pP]4".
    if (std::isalpha(c)) {
      out += '[';
      out += static_cast<char>(std::tolower(c));
      out += static_cast<char>(std::toupper(c));
      out += ']';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Turns the default path into a starting folder and, where it fits, a name. An existing folder is
// simply opened; for anything else the parent is opened if it exists, and the last part is used as
// the suggested name or the selected file.
void place_at(GtkFileChooser* chooser, const Request& r) {
  if (!r.default_path || r.default_path->empty()) return;
  stdfs::path p(*r.default_path);
  std::error_code ec;
  if (stdfs::is_directory(p, ec)) {
    gtk_file_chooser_set_current_folder(chooser, p.c_str());
    return;
  }
  if (p.has_parent_path() && stdfs::is_directory(p.parent_path(), ec))
    gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
  if (r.kind == Request::Kind::Save) {
    // A save may suggest a name that does not exist yet: "/home/u/new.md" opens "/home/u" with
    // "new.md" filled in.
    gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
  } else if (stdfs::exists(p, ec)) {
    gtk_file_chooser_set_filename(chooser, p.c_str());
  }
}

using Done = std::function<void(std::vector<std::string>)>;

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the callback that show allocated, so it is freed when this handler returns. A
  // second response for the same panel would free it twice; destroying the panel below ends its
  // life after the first.
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  std::vector<std::string> picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* n = names; n; n = n->next) {
      picked.emplace_back(static_cast<char*>(n->data));
      // The caller owns both the names and the list that gtk_file_chooser_get_filenames returns,
      // so each string is freed after copying and the list itself afterwards.
      g_free(n->data);
    }
    g_slist_free(names);
  }
  // The panel goes before the callback runs, so whatever the callback does finds no modal panel
  // left. Destroying only hides and tears it down; the unref releases the reference
  // gtk_file_chooser_native_new gave to show.
  gtk_native_dialog_destroy(dialog);
  g_object_unref(dialog);
  (*done)(std::move(picked));
}

class GtkFileDialogs : public FileDialogs {
 public:
  void show(App& app, const std::string& label, const Request& r, Done done) override {
    // The parent stays null when the label has no window or the window is not a GTK one; the panel
    // then appears without an owner.
    GtkWindow* parent = nullptr;
    if (auto w = app.window(label))
      if (auto* g = dynamic_cast<gtk::GtkWebWindow*>(w.get())) parent = g->gtk_window();
    // The kind is tested before the folder flag, so a save request can never turn into a folder
    // picker.
    GtkFileChooserAction action = r.kind == Request::Kind::Save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : r.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        r.title.empty() ? nullptr : r.title.c_str(), parent, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    // The result is read back as file names, so places without a local path are kept out of the
    // panel.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, r.multiple);
    gtk_file_chooser_set_create_folders(chooser, r.can_create_directories);
    if (r.kind == Request::Kind::Save)
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    for (const auto& f : r.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const auto& e : f.extensions)
        gtk_file_filter_add_pattern(filter, pattern_for(e).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
    }
    place_at(chooser, r);
    // The callback must outlive show, which returns before the student answers, so it moves to the
    // heap and on_response becomes its owner.
    g_signal_connect(native, "response", G_CALLBACK(&on_response), new Done(std::move(done)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  }
};

using Answered = std::function<void(bool)>;

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  // Owns the callback that show allocated, and frees it once the answer has been given.
  std::unique_ptr<Answered> done(static_cast<Answered*>(data));
  // The dialog is destroyed first, so the callback may open another one without this one still
  // being modal. The response is a plain number and stays usable afterwards.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  (*done)(response == GTK_RESPONSE_ACCEPT);
}

GtkMessageType message_type(Message::Level level) {
  switch (level) {
    case Message::Level::Warning:
      return GTK_MESSAGE_WARNING;
    case Message::Level::Error:
      return GTK_MESSAGE_ERROR;
    default:
      return GTK_MESSAGE_INFO;
  }
}

class GtkMessageDialogs : public MessageDialogs {
 public:
  void show(App& app, const std::string& label, const Message& m, Answered done) override {
    GtkWindow* parent = nullptr;
    if (auto w = app.window(label))
      if (auto* g = dynamic_cast<gtk::GtkWebWindow*>(w.get())) parent = g->gtk_window();
    // The texts go in as arguments, never as a format: they may carry a host name.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        message_type(m.level), GTK_BUTTONS_NONE, "%s", m.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", m.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), m.title.c_str());
    // GTK_BUTTONS_NONE leaves the dialog without buttons, so both are added here with the caller's
    // labels. Their response ids are what on_message_response compares, so only the confirming one
    // may carry GTK_RESPONSE_ACCEPT.
    gtk_dialog_add_button(GTK_DIALOG(dialog), m.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), m.ok_label.c_str(), GTK_RESPONSE_ACCEPT);
    // Enter, Escape and closing the window all mean no.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    // Ownership of the heap copy passes to on_message_response, because show returns while the
    // dialog is still open.
    g_signal_connect(dialog, "response", G_CALLBACK(&on_message_response),
                     new Answered(std::move(done)));
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
  }
};

}  // namespace

std::unique_ptr<FileDialogs> desktop_dialogs() { return std::make_unique<GtkFileDialogs>(); }

std::unique_ptr<MessageDialogs> desktop_message_dialogs() {
  return std::make_unique<GtkMessageDialogs>();
}

}  // namespace shell::plugins::dialog
