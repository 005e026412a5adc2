// The X11 CLIPBOARD selection through GTK.
#include "clipboard.hpp"

#include <memory>

namespace shell::gtk {
namespace {

constexpr const char* kTextKey = "lumora-clipboard-text";

// Runs whenever a client asks for the text, so the text has to stay attached to the owner for as
// long as the selection is held. The length of -1 means up to the terminating zero.
void provide(GtkClipboard*, GtkSelectionData* data, guint, gpointer owner) {
  auto* text = static_cast<const char*>(g_object_get_data(G_OBJECT(owner), kTextKey));
  if (text) gtk_selection_data_set_text(data, text, -1);
}

// Called when the selection is lost; clearing the key also frees the string through its g_free
// notifier.
void release(GtkClipboard*, gpointer owner) {
  g_object_set_data(G_OBJECT(owner), kTextKey, nullptr);
}

using Done = std::function<void(Clipboard::Text)>;

struct Pending {
  Done done;
  bool ours = false;
};

void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  // Takes back the Pending released to GTK by read_text, so it is freed even though GTK knows
  // nothing of it.
  std::unique_ptr<Pending> p(static_cast<Pending*>(data));
  Clipboard::Text got;
  if (text) got.text = std::string(text);
  // No text, for instance when an image was copied, is never reported as ours.
  got.ours = p->ours && got.text;
  p->done(std::move(got));
}

}  // namespace

GtkTextClipboard::GtkTextClipboard() : owner_(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr))) {}

// GTK lets go of the selection when its owner goes.
GtkTextClipboard::~GtkTextClipboard() { g_object_unref(owner_); }

GtkClipboard* GtkTextClipboard::board() {
  if (!board_) board_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  return board_;
}

void GtkTextClipboard::read_text(std::function<void(Text)> done) {
  GtkClipboard* b = board();
  if (!b) return done(Text{});
  // Ownership is noted when asking, because the selection may change hands before the text
  // arrives.
  auto* p = new Pending{std::move(done), gtk_clipboard_get_owner(b) == owner_};
  gtk_clipboard_request_text(b, &on_text, p);
}

bool GtkTextClipboard::set_text(const std::string& text) {
  GtkClipboard* b = board();
  if (!b) return false;
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  gboolean ok = gtk_clipboard_set_with_owner(b, targets, static_cast<guint>(count), &provide,
                                             &release, owner_);
  gtk_target_table_free(targets, count);
  if (!ok) return false;
  // Stored only once the selection is ours, so a refused claim leaves the earlier text in place.
  g_object_set_data_full(owner_, kTextKey, g_strdup(text.c_str()), &g_free);
  // A clipboard manager may keep the text after Lumora quits.
  gtk_clipboard_set_can_store(b, nullptr, 0);
  return true;
}

}  // namespace shell::gtk
