/*
 * Runs the desktop shell on GTK 3 and WebKitGTK: it owns the web context shared by the windows,
 * serves the app's assets over a custom scheme and carries page commands to the App. Commands
 * arrive either as script messages or as requests to the ipc scheme; both check the caller, build
 * an Invoke and answer through a Responder whose result is brought back to the main thread. Byte
 * results of script messages wait in a short queue until the page fetches them over ipc. init must
 * come before run and before any window, since it sets the main thread, context and channel key.
 */
#include "gtk_platform.hpp"

#include <glib-unix.h>
#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <optional>

#include "../bounded_json.hpp"
#include "../locale.hpp"
#include "../log.hpp"
#include "bridge_script.hpp"
#include "gtk_tray.hpp"
#include "gtk_window.hpp"
#include "painter.hpp"

namespace shell::gtk {
namespace {

struct MainWork {
  std::function<void()> fn;
};

// Returning G_SOURCE_REMOVE makes the work run once; the MainWork itself is deleted by
// free_main_work, the destroy notify, whether or not it ran.
gboolean run_main_work(gpointer data) {
  auto* w = static_cast<MainWork*>(data);
  if (w->fn) w->fn();
  return G_SOURCE_REMOVE;
}

void free_main_work(gpointer data) { delete static_cast<MainWork*>(data); }

// GLib calls this from the main loop and not from inside the raw signal handler, so ordinary code
// such as exit may run here.
gboolean on_signal(gpointer app) {
  // A signal to quit is an ordinary exit request, so a live recording is filed first.
  static_cast<App*>(app)->exit(0);
  // Keeping the source installed means a second SIGTERM or SIGINT also arrives here instead of
  // killing the process by default.
  return G_SOURCE_CONTINUE;
}

// A missing header and an empty one both come back as an empty string, so callers can compare
// without a null check.
std::string header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request);
  const char* v = h ? soup_message_headers_get_one(h, name) : nullptr;
  return v ? v : "";
}

// Reads the whole body into memory in 64 KiB steps, blocking until the stream ends. No body gives
// empty bytes, and a read error ends the loop like end of file, keeping what came before it.
Bytes read_body(WebKitURISchemeRequest* request) {
  Bytes out;
  GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
  if (!in) return out;
  std::uint8_t buf[65536];
  for (;;) {
    gssize n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr);
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  g_object_unref(in);
  return out;
}

void respond(WebKitURISchemeRequest* request, int status, const std::string& type, Bytes body,
             const std::vector<std::pair<std::string, std::string>>& headers) {
  // The bytes move to the heap because WebKit may read the stream after this function has
  // returned. The GBytes borrows that storage and its free function deletes the vector once the
  // last reference goes.
  auto* data = new Bytes(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      data->data(), data->size(), [](gpointer p) { delete static_cast<Bytes*>(p); }, data);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, status == 200 ? "OK" : nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [k, v] : headers) soup_message_headers_append(h, k.c_str(), v.c_str());
  // Replace, not append, so the response has one Content-Type even if the caller's headers already
  // held one.
  soup_message_headers_replace(h, "Content-Type", type.c_str());
  // The response takes ownership of the headers here, which is why they are not released below
  // with the other objects.
  webkit_uri_scheme_response_set_http_headers(response, h);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

bool same_origin(const std::string& uri, const std::string& origin) {
  return uri == origin || uri.rfind(origin + "/", 0) == 0 || uri.rfind(origin + "?", 0) == 0;
}

const char* const kRefusedCaller = "the command channel only serves the app's own pages";
// Upper bound on byte answers waiting for a page: adding a 33rd drops the oldest, so abandoned
// ones cannot pile up in memory.
constexpr std::size_t kHeldAnswers = 32;
// A held byte answer's path: a command's name is sent encoded, so it never holds a "/".
constexpr std::string_view kHeldPath = "/held/";

// The web view whose content manager a message arrived on.
struct MessageSender {
  // Borrowed, unlike the MessageSender itself, which belongs to the signal closure; the platform
  // has to outlive the content managers it made.
  GtkPlatform* platform;
  std::string label;
};

// Gives 16 random bytes from the kernel as 32 lowercase hex digits, used for the channel key and
// for held answer ids.
std::string random_key() {
  std::uint8_t bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may return fewer bytes than asked or be interrupted, so the loop asks for the rest
    // until the buffer is full.
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string key;
  for (auto b : bytes) {
    // High half first: the byte 0xA7 becomes "a7", and a small one such as 0x05 keeps its leading
    // zero, so the length is fixed.
    key += digits[b >> 4];
    key += digits[b & 15];
  }
  return key;
}

// Compares the full length without stopping at the first difference, so the time taken does not
// tell how many leading characters matched. Only a length mismatch returns early.
bool same_key(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Item `i` of the message's array when it is a string, NUL characters kept.
std::optional<std::string> string_at(JSCValue* message, unsigned i) {
  // An index past the end yields undefined, which is not a string, so a short array gives nullopt
  // here just as a wrong type does.
  JSCValue* v = jsc_value_object_get_property_at_index(message, i);
  std::optional<std::string> out;
  if (jsc_value_is_string(v)) {
    GBytes* bytes = jsc_value_to_string_as_bytes(v);
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The size is passed explicitly because the constructor would otherwise stop at the first NUL.
    out.emplace(data ? data : "", size);
    g_bytes_unref(bytes);
  }
  g_object_unref(v);
  return out;
}

}  // namespace

GtkPlatform::GtkPlatform(bool automation) : automation_(automation) {}

GtkPlatform::~GtkPlatform() {
  // Set first, so post_main refuses work that would otherwise reach a platform being torn down.
  closed_ = true;
  clipboard_.reset();
  if (context_) g_object_unref(context_);
}

// Created on first use and kept for later calls; the platform owns it, so callers must not delete
// the pointer.
Clipboard* GtkPlatform::clipboard() {
  if (!clipboard_) clipboard_ = std::make_unique<GtkTextClipboard>();
  return clipboard_.get();
}

// Must run on the thread that will run the GTK loop, because that thread's id is what
// on_main_thread later compares with.
Status GtkPlatform::init(App& app) {
  app_ = &app;
  main_thread_ = std::this_thread::get_id();
  const auto& ctx = app.context();

  std::string data = (app.paths().data_dir / "webview").string();
  std::string cache = (app.paths().cache_dir / "webview").string();
  // One persistent data store for every window, so local storage is kept and shared.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the data manager, so the local one can go.
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The page's language, and with it the order of its date fields, follows the desktop's.
  if (auto language = locale::desktop_language()) {
    // WebKit expects a null-terminated list; the string it points into lives until the end of this
    // block, past the call.
    const char* languages[] = {language->c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context_, languages);
  }

  // Both schemes get the platform as a raw pointer with no destroy notify, and their static
  // handlers cast it back.
  webkit_web_context_register_uri_scheme(context_, ctx.scheme.c_str(), &GtkPlatform::serve_app,
                                         this, nullptr);
  webkit_web_context_register_uri_scheme(context_, "ipc", &GtkPlatform::serve_ipc, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  // Pages on the app's scheme call ipc as a different origin. Registering the schemes as CORS
  // enabled lets those fetches through, and marking them secure keeps them from being treated as
  // insecure content.
  for (const char* scheme : {ctx.scheme.c_str(), "ipc"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  // Has to exist before the first new_content_manager call, which writes it into the script that
  // the page receives.
  channel_key_ = random_key();

  if (automation_) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(&on_automation_started), this);
  }

  // The pixel buffer must hold exactly four bytes per pixel, for example 32 x 32 x 4 = 4096, or
  // GDK would read past it. The separate width test rejects an empty icon, for which 0 == 0 would
  // pass.
  if (ctx.default_icon.rgba.size() ==
          std::size_t(ctx.default_icon.width) * ctx.default_icon.height * 4 &&
      ctx.default_icon.width) {
    // This pixbuf borrows the pixels without copying, so the icon in the app's context has to stay
    // alive and unchanged while GTK uses it.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(
        ctx.default_icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, ctx.default_icon.width,
        ctx.default_icon.height, ctx.default_icon.width * 4, nullptr, nullptr);
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
  }
  // One name for WM_CLASS (both halves), the Wayland app id, the icon and the .desktop file.
  g_set_prgname(ctx.info.identifier.c_str());
  gdk_set_program_class(ctx.info.identifier.c_str());
  g_set_application_name(ctx.info.name.c_str());

  // The sources keep the address of the app, which therefore has to live as long as the main loop
  // can dispatch them.
  g_unix_signal_add(SIGTERM, &on_signal, &app);
  g_unix_signal_add(SIGINT, &on_signal, &app);
  return {};
}

// Blocks until quit ends the main loop, then closes the remaining windows and returns the code
// that quit stored.
int GtkPlatform::run(App& app) {
  running_ = true;
  post_main([&app] { app.handle_ready(); });
  gtk_main();
  running_ = false;
  // From here post_main turns new work away, while the loop below still dispatches events and
  // sources already queued, including those caused by closing the windows.
  closed_ = true;
  // Close what is left so the web processes end with us.
  for (const auto& label : app.window_labels())
    if (auto w = app.window(label)) w->close();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return exit_code_;
}

// gtk_main_quit is only valid inside a running loop, hence the level check. The code is stored
// first, so it is kept even when no loop is running.
void GtkPlatform::quit(int code) {
  exit_code_ = code;
  if (gtk_main_level() > 0) gtk_main_quit();
}

// May be called from any thread. GLib runs the work at once if the calling thread can own the
// default context, and queues it otherwise, so callers must not count on a delay. False means the
// work was dropped and will never run, leaving the caller to release what it held.
bool GtkPlatform::post_main(std::function<void()> work) {
  if (closed_) return false;
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &run_main_work,
                             new MainWork{std::move(work)}, &free_main_work);
  return true;
}

bool GtkPlatform::on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

Result<std::shared_ptr<Window>> GtkPlatform::create_window(App& app, WindowBuilder builder) {
  // GTK may only be used from the main thread, so a call from elsewhere gets a failure before
  // anything is built.
  if (!on_main_thread())
    return Result<std::shared_ptr<Window>>::failure("windows are created on the main thread");
  auto window = std::make_shared<GtkWebWindow>(app, *this, std::move(builder));
  window->create();
  return std::shared_ptr<Window>(window);
}

Result<std::shared_ptr<TrayIcon>> GtkPlatform::create_tray(App& app, TrayBuilder builder) {
  if (!on_main_thread())
    return Result<std::shared_ptr<TrayIcon>>::failure("tray icons are created on the main thread");
  auto tray = std::make_shared<GtkTray>(app, std::move(builder));
  // On failure the last reference to the tray goes away here, and its destructor releases whatever
  // create had already made.
  if (auto s = tray->create(); !s) return Result<std::shared_ptr<TrayIcon>>::failure(s.error());
  return std::shared_ptr<TrayIcon>(tray);
}

// Uses app_ and channel_key_, so it needs a finished init. The label is bound to the message
// handler here, which lets on_message know its window without asking the page.
WebKitUserContentManager* GtkPlatform::new_content_manager(const std::string& label) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Limits both scripts to pages under the app's origin; a page from elsewhere loaded in the same
  // view gets neither the key nor the bridge.
  std::string allow = app_->app_origin() + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  // The key goes first and the bridge takes it away before any script of the page runs.
  std::string key =
      "Object.defineProperty(window, '__LUMORA_IPC_KEY__', { value: " + to_script(channel_key_) +
      ", configurable: true });";
  std::string bridge(kBridgeScript);
  // Scripts run in the order they are added, so this array's order is what puts the key in place
  // before the bridge looks for it.
  for (const std::string* source : {&key, &bridge}) {
    WebKitUserScript* script =
        webkit_user_script_new(source->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  // The handler's name must equal the detail after "::" in the signal below, or messages would
  // never reach on_message.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "lumora",
                                                                         nullptr);
  g_signal_connect_data(
      content, "script-message-with-reply-received::lumora", G_CALLBACK(&on_message),
      new MessageSender{this, label},
      [](gpointer sender, GClosure*) { delete static_cast<MessageSender*>(sender); },
      GConnectFlags(0));
  return content;
}

// Views are keyed by raw pointer and not kept alive, so each must be untracked before it is
// destroyed; a new view at the same address could otherwise be taken for the old one.
void GtkPlatform::track(WebKitWebView* view, const std::string& label) { labels_[view] = label; }
void GtkPlatform::untrack(WebKitWebView* view) { labels_.erase(view); }

// An empty result means the view is not tracked, which serve_ipc treats as a refused caller.
std::string GtkPlatform::label_of(WebKitWebView* view) const {
  auto it = labels_.find(view);
  return it == labels_.end() ? std::string() : it->second;
}

// Searches by value, as the map is keyed by view. Labels are expected to be unique: with
// duplicates, the first in pointer order would be returned.
WebKitWebView* GtkPlatform::view_of(const std::string& label) const {
  for (const auto& [view, l] : labels_)
    if (l == label) return view;
  return nullptr;
}

// Answers a page load from the app's bundled assets. A wrong host, absent assets or an asset that
// cannot be served ends as a load error, not as a page with an error status.
void GtkPlatform::serve_app(WebKitURISchemeRequest* request, gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  const auto& ctx = p->app_->context();
  // The ENCODED flag keeps percent escapes in the path as they were sent, so the path handed to
  // serve_asset is not decoded yet.
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  // A URI that fails to parse gets "/" here but also an empty host, so the host check below still
  // rejects it.
  std::string path = uri ? g_uri_get_path(uri) : "/";
  if (uri) g_uri_unref(uri);
  if (host != "localhost" || !ctx.assets) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, e);
    g_error_free(e);
    return;
  }
  auto served = serve_asset(*ctx.assets, path, ctx.security_policy);
  if (!served) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, e);
    g_error_free(e);
    return;
  }
  std::vector<std::pair<std::string, std::string>> headers;
  if (served->policy) headers.emplace_back("Content-Security-Policy", *served->policy);
  respond(request, 200, served->content_type, std::move(served->body), headers);
}

// Handles three kinds of request: a CORS preflight, the single fetch of a held byte answer, and a
// command whose name is the path and whose arguments are the body.
void GtkPlatform::serve_ipc(WebKitURISchemeRequest* request, gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  App& app = *p->app_;
  const std::string origin = app.app_origin();
  // Sent with refusals and errors too, because without these headers the page could not read why
  // its call failed.
  const std::vector<std::pair<std::string, std::string>> cors = {
      {"Access-Control-Allow-Origin", origin},
      {"Access-Control-Allow-Headers", "Content-Type, Lumora-Args"},
      {"Access-Control-Allow-Methods", "POST"}};
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // The browser sends the preflight by itself before the real POST; it is answered ahead of the
  // caller check and runs no command.
  if (method && std::strcmp(method, "OPTIONS") == 0) {
    respond(request, 200, "text/plain", {}, cors);
    return;
  }
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  std::string label = view ? p->label_of(view) : "";
  const char* view_uri = view ? webkit_web_view_get_uri(view) : nullptr;
  // The caller is the web view that sent the request, and only the app's own pages may call.
  if (label.empty() || header(request, "Origin") != origin || !view_uri ||
      !same_origin(view_uri, origin) || !method || std::strcmp(method, "POST") != 0) {
    log::target("shell::ipc")->warn("refused a command call from outside the app's pages");
    // Error texts are sent as JSON strings, the same form that a command's own error takes below.
    std::string msg = to_script(kRefusedCaller);
    respond(request, 403, "application/json", Bytes(msg.begin(), msg.end()), cors);
    return;
  }
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.rfind(kHeldPath, 0) == 0) {
    std::string id = path.substr(kHeldPath.size());
    auto& held = p->held_answers_;
    // The label must match as well as the id, so one window cannot collect an answer meant for
    // another.
    auto it = std::find_if(held.begin(), held.end(),
                           [&](const HeldAnswer& h) { return h.id == id && h.label == label; });
    if (it == held.end()) {
      std::string msg = to_script("that answer is not held any more");
      respond(request, 400, "application/json", Bytes(msg.begin(), msg.end()), cors);
      return;
    }
    // The bytes are moved out before erase destroys the entry; a second fetch of the same id then
    // finds nothing and gets the 400 above.
    Bytes bytes = std::move(it->bytes);
    held.erase(it);
    respond(request, 200, "application/octet-stream", std::move(bytes), cors);
    return;
  }
  // Drops the leading slash and then decodes: "/save%20as" becomes "save as". Decoding after the
  // held check means a name with an encoded slash is not mistaken for a held path.
  std::string name = percent_decode(path.empty() ? path : path.substr(1));
  Bytes body = read_body(request);

  // A command may answer long after this handler returns, so the request is kept alive until
  // finish, or the refused post below, gives the reference back.
  g_object_ref(request);
  // May be called on any thread: finish runs directly on the main thread and is posted there
  // otherwise. If the loop has closed, nothing is sent and only the request's reference is
  // dropped.
  auto deliver = [p, request, cors](Answer answer) {
    auto finish = [request, cors, answer = std::move(answer)]() mutable {
      switch (answer.kind) {
        case Answer::Kind::Json: {
          std::string text = to_script(answer.value);
          respond(request, 200, "application/json", Bytes(text.begin(), text.end()), cors);
          break;
        }
        case Answer::Kind::Bytes:
          respond(request, 200, "application/octet-stream", std::move(answer.bytes), cors);
          break;
        case Answer::Kind::Error: {
          std::string text = to_script(answer.error);
          respond(request, 400, "application/json", Bytes(text.begin(), text.end()), cors);
          break;
        }
      }
      g_object_unref(request);
    };
    if (p->on_main_thread())
      finish();
    else if (!p->post_main(std::move(finish)))
      g_object_unref(request);
  };

  Invoke call;
  call.command = std::move(name);
  call.label = std::move(label);
  // Header names are case-insensitive, so they are stored in lower case: "Lumora-Args" is found as
  // "lumora-args". When a name repeats, the last value wins.
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        h,
        [](const char* key, const char* value, gpointer out) {
          std::string k(key);
          for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          (*static_cast<std::map<std::string, std::string>*>(out))[k] = value;
        },
        &call.headers);
  }
  call.responder = std::make_shared<Responder>(std::move(deliver));
  // A prefix test, so a type followed by parameters also counts. Such a body goes to the command
  // as raw bytes; any other is parsed as JSON.
  if (header(request, "Content-Type").rfind("application/octet-stream", 0) == 0) {
    call.payload = std::move(body);
  } else {
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    // An empty body stands for a call without arguments and becomes {}, since empty text is not
    // valid JSON.
    json args = body.empty() ? json::object() : parse_bounded(text);
    if (args.is_discarded()) {
      call.responder->error("the command's arguments are not valid JSON");
      return;
    }
    call.payload = std::move(args);
  }
  app.handle_invoke(std::move(call));
}

// Takes one command from the bridge script. The window's label comes from the signal's own data,
// never from the message, so a page cannot speak for another window.
gboolean GtkPlatform::on_message(WebKitUserContentManager*, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer data) {
  auto* sender = static_cast<MessageSender*>(data);
  GtkPlatform* p = sender->platform;
  App& app = *p->app_;
  JSCContext* context = jsc_value_get_context(message);
  // Turns an Answer into the tagged string the bridge expects. It touches held_answers_ and
  // JavaScript values, so it must run on the main thread.
  auto answer = [p, label = sender->label, context, reply](Answer&& a) {
    JSCValue* v = nullptr;
    if (a.kind == Answer::Kind::Bytes) {
      // A reply carries no bytes: the page fetches them over the scheme, once, by the id.
      std::string id = random_key();
      p->held_answers_.push_back({id, label, std::move(a.bytes)});
      // A page that never comes for its answer (it was reloaded) leaves it here: the oldest go.
      while (p->held_answers_.size() > kHeldAnswers) p->held_answers_.pop_front();
      // "B" followed by the id tells the page to fetch "/held/" plus that id over ipc, where
      // serve_ipc hands the bytes out.
      v = jsc_value_new_string(context, ("B" + id).c_str());
    } else {
      // "J" and the value's JSON, or "E" and the error's, in one string the page parses once.
      std::string text =
          a.kind == Answer::Kind::Json ? "J" + to_script(a.value) : "E" + to_script(a.error);
      v = jsc_value_new_string(context, text.c_str());
    }
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
  };

  // A call is [key, command, arguments as JSON text] from the app's own page in this view.
  std::optional<std::string> key, name, args;
  // A message that is not an array leaves all three empty and is refused below, together with
  // arrays that are short or hold other types.
  if (jsc_value_is_array(message)) {
    key = string_at(message, 0);
    name = string_at(message, 1);
    args = string_at(message, 2);
  }
  // The view's address is looked up for each message, because the view may have navigated away
  // from the app since the scripts were injected.
  WebKitWebView* view = p->view_of(sender->label);
  const char* view_uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!key || !name || !args || !same_key(*key, p->channel_key_) || !view_uri ||
      !same_origin(view_uri, app.app_origin())) {
    log::target("shell::ipc")->warn("refused a command message from outside the app's pages");
    // Answered before the handler returns, so this path needs none of the extra references taken
    // below.
    answer(Answer::failure(kRefusedCaller));
    return TRUE;
  }

  // The answer can come after this handler returns, so the context and the reply are both kept
  // until release runs, exactly once, after the answer or when posting is refused.
  g_object_ref(context);
  webkit_script_message_reply_ref(reply);
  auto release = [context, reply] {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  };
  auto deliver = [p, answer, release](Answer a) {
    auto finish = [answer, release, a = std::move(a)]() mutable {
      answer(std::move(a));
      release();
    };
    if (p->on_main_thread())
      finish();
    else if (!p->post_main(std::move(finish)))
      release();
  };
  Invoke call;
  call.command = std::move(*name);
  call.label = sender->label;
  call.responder = std::make_shared<Responder>(std::move(deliver));
  // Same rule as in serve_ipc: empty text means no arguments and becomes {}, while unreadable text
  // is answered as an error.
  json parsed = args->empty() ? json::object() : parse_bounded(*args);
  if (parsed.is_discarded()) {
    call.responder->error("the command's arguments are not valid JSON");
    return TRUE;
  }
  call.payload = std::move(parsed);
  app.handle_invoke(std::move(call));
  return TRUE;
}

// Runs when a driver opens a session: it reports the app's name and supplies the view through
// on_automation_view.
void GtkPlatform::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                        gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  const auto& info = p->app_->context().info;
  WebKitApplicationInfo* app_info = webkit_application_info_new();
  webkit_application_info_set_name(app_info, info.name.c_str());
  webkit_automation_session_set_application_info(session, app_info);
  webkit_application_info_unref(app_info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&on_automation_view), self);
}

WebKitWebView* GtkPlatform::on_automation_view(WebKitAutomationSession*, gpointer self) {
  // The driver takes over the main window's web view; the app builds no other.
  auto* p = static_cast<GtkPlatform*>(self);
  // Null when no window labelled "main" is tracked, in which case the driver gets no view.
  WebKitWebView* view = p->view_of("main");
  if (view) gtk_widget_show_all(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  return view;
}

}  // namespace shell::gtk

namespace shell {

// The order matters: the allowed backends and the painter are settled before GTK starts. Returns
// null when GTK cannot initialise, for example without a display, so the caller has to check.
std::unique_ptr<Platform> make_desktop_platform(int argc, char** argv) {
  bool automation = false;
  // Looked for before gtk_init_check, which may remove the options it knows from argv; index 0 is
  // the program's name and is skipped.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  // Placement, always-on-top and the global shortcut need X11.
  gdk_set_allowed_backends("x11");
  // Read by the web processes when they start, so it is set before any view exists.
  gtk::choose_painter();
  if (!gtk_init_check(&argc, &argv)) return nullptr;
  return std::make_unique<gtk::GtkPlatform>(automation);
}

}  // namespace shell
