/*
 * Runs a small notification service on the session bus for tests. The constructor starts a thread
 * with its own GLib context and bus connection, and waits until that thread has tried to claim the
 * name. Calls then arrive on that thread, where on_call answers them and stores the notes, which
 * the test thread copies out under the mutex. The destructor ends the loop, if one was started,
 * and joins the thread.
 */
#include "support/fake_notifications.hpp"

#include <gio/gio.h>

#include <condition_variable>

namespace lumora::testing {

namespace {

// GDBus checks incoming arguments against this description before on_call runs, so the handler can
// read them by position and type without checking again.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

}  // namespace

struct FakeNotificationServer::State {
  Options options;
  mutable std::mutex lock;
  std::condition_variable changed;
  // Two flags, so that the constructor stops waiting even when the name could not be had: started
  // says the attempt is over, owned says it succeeded.
  bool started = false, owned = false;
  std::vector<Note> notes;
  GMainLoop* loop = nullptr;
  GMainContext* context = nullptr;
  unsigned next_id = 1;
};

namespace {

using State = FakeNotificationServer::State;

void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
  auto* s = static_cast<State*>(data);
  std::string name = method;
  FakeNotificationServer::Options options;
  {
    std::lock_guard guard(s->lock);
    options = s->options;
  }
  if (name == "GetCapabilities") {
    GVariantBuilder caps;
    g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
    for (const auto& c : options.capabilities) g_variant_builder_add(&caps, "s", c.c_str());
    // The "as" in the format takes the builder itself and ends it, so no separate end or clear is
    // needed.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &caps));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "fake", "lumora tests", "1.0", "1.2"));
  } else if (name == "Notify") {
    // Refused before anything is recorded, so the note does not appear in notes() and uses up no
    // id.
    if (!s->options.refuse_with.empty()) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.Notifications.Error",
                                                 s->options.refuse_with.c_str());
      return;
    }
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    // The "&s" form borrows the text from params, which lives as long as this call; storing it in
    // a Note below makes the copies.
    g_variant_get_child(params, 0, "&s", &app);
    g_variant_get_child(params, 1, "u", &replaces);
    g_variant_get_child(params, 2, "&s", &icon);
    g_variant_get_child(params, 3, "&s", &summary);
    g_variant_get_child(params, 4, "&s", &body);
    unsigned id;
    {
      std::lock_guard guard(s->lock);
      s->notes.push_back({app, summary, body});
      // Ids start at 1 because the notification protocol does not allow 0.
      id = s->next_id++;
    }
    s->changed.notify_all();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else {
    // Of the declared methods just CloseNotification gets here; it has no out arguments, so an
    // empty reply is complete.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

}  // namespace

FakeNotificationServer::FakeNotificationServer(Options options)
    : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
  // The thread holds its own reference to the state, which also keeps the raw pointer given to
  // on_call valid.
  thread_ = std::thread([s = state_] {
    s->context = g_main_context_new();
    // GDBus delivers calls in the context that is the thread's default when the object is
    // registered. This must therefore come before the registration, or on_call would not run in
    // the loop below.
    g_main_context_push_thread_default(s->context);
    s->loop = g_main_loop_new(s->context, FALSE);
    GError* error = nullptr;
    // A connection of its own, so that closing it gives the name back for the next server.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // The second flag makes GDBus send the greeting a message bus expects from a new client. With
    // no session address the connection is skipped and the server comes up not ready.
    GDBusConnection* bus =
        address ? g_dbus_connection_new_for_address_sync(
                      address,
                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                      nullptr, nullptr, &error)
                : nullptr;
    g_free(address);
    bool owned = false;
    if (bus) {
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
      static const GDBusInterfaceVTable vtable{&on_call, nullptr, nullptr, {}};
      // Registered before the name is requested, so a client that finds the name owned also finds
      // the object behind it.
      g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0],
                                        &vtable, s.get(), nullptr, nullptr);
      g_dbus_node_info_unref(info);
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      if (reply) {
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        owned = result == 1;  // the primary owner
        g_variant_unref(reply);
      }
    }
    if (error) g_error_free(error);
    {
      // Set under the lock, so the constructor cannot miss the change between testing started and
      // going to sleep.
      std::lock_guard guard(s->lock);
      s->started = true;
      s->owned = owned;
    }
    s->changed.notify_all();
    // Without the name the thread goes straight to its clean-up, which is why the destructor quits
    // the loop only when owned is set.
    if (owned) g_main_loop_run(s->loop);
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_loop_unref(s->loop);
    g_main_context_pop_thread_default(s->context);
    g_main_context_unref(s->context);
  });
  std::unique_lock lock(state_->lock);
  state_->changed.wait(lock, [&] { return state_->started; });
}

FakeNotificationServer::~FakeNotificationServer() {
  if (state_->owned) {
    GMainLoop* loop = state_->loop;
    // The quit runs inside the loop's own context. If the thread has not entered the loop yet, the
    // request waits there and takes effect once it does; a direct quit at that moment would be
    // lost and the join would hang.
    g_main_context_invoke(
        state_->context,
        [](gpointer l) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        loop);
  }
  thread_.join();
}

bool FakeNotificationServer::ready() const {
  std::lock_guard guard(state_->lock);
  return state_->owned;
}

void FakeNotificationServer::reset(Options options) {
  std::lock_guard guard(state_->lock);
  state_->options = std::move(options);
  // Only the notes are dropped; ids go on counting from where they were.
  state_->notes.clear();
}

std::vector<FakeNotificationServer::Note> FakeNotificationServer::notes() const {
  std::lock_guard guard(state_->lock);
  // A copy, so the test can walk through it while the bus thread adds more.
  return state_->notes;
}

}  // namespace lumora::testing
