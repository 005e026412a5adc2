#pragma once
#include <gtk/gtk.h>

#include "../clipboard.hpp"

namespace shell::gtk {

/// The CLIPBOARD selection; texts it sets are served by this object until another client takes
/// the selection.
class GtkTextClipboard : public Clipboard {
 public:
  GtkTextClipboard();
  ~GtkTextClipboard() override;
  void read_text(std::function<void(Text)> done) override;
  bool set_text(const std::string& text) override;

 private:
  GtkClipboard* board();
  GObject* owner_;
  GtkClipboard* board_ = nullptr;
};

}  // namespace shell::gtk
