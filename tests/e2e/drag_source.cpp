// A window of another program that offers one file for dragging, as a file manager does:
// drag_source <x> <y> <file>. The test drags from its middle with the pointer.
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace {

std::string uri;

void give(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gchar* uris[] = {const_cast<gchar*>(uri.c_str()), nullptr};
  gtk_selection_data_set_uris(data, uris);
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  if (argc < 4) return 2;
  gchar* u = g_filename_to_uri(argv[3], nullptr, nullptr);
  if (!u) return 2;
  uri = u;
  g_free(u);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  static const GtkTargetEntry kFiles[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, kFiles, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(&give), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(&gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
