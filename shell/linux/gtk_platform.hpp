#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <memory>
#include <thread>

#include "../app.hpp"
#include "clipboard.hpp"

namespace shell::gtk {

class GtkWebWindow;

class GtkPlatform : public Platform {
 public:
  explicit GtkPlatform(bool automation);
  ~GtkPlatform() override;

  Status init(App& app) override;
  int run(App& app) override;
  void quit(int code) override;
  bool post_main(std::function<void()> work) override;
  bool on_main_thread() const override;
  Result<std::shared_ptr<Window>> create_window(App& app, WindowBuilder builder) override;
  Result<std::shared_ptr<TrayIcon>> create_tray(App& app, TrayBuilder builder) override;
  Clipboard* clipboard() override;

  WebKitWebContext* context() const { return context_; }
  /// A content manager of the window's own, with the bridge script and the message channel that
  /// answers the web view labelled `label`; the caller owns it.
  WebKitUserContentManager* new_content_manager(const std::string& label);
  bool automation() const { return automation_; }
  void track(WebKitWebView* view, const std::string& label);
  void untrack(WebKitWebView* view);
  std::string label_of(WebKitWebView* view) const;
  WebKitWebView* view_of(const std::string& label) const;

 private:
  static void serve_app(WebKitURISchemeRequest* request, gpointer self);
  static void serve_ipc(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer sender);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer self);

  App* app_ = nullptr;
  bool automation_ = false;
  std::thread::id main_thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> closed_{false};
  int exit_code_ = 0;
  WebKitWebContext* context_ = nullptr;
  // Given to the app's pages alone at load, so a message without it did not come from them.
  std::string channel_key_;
  // Byte answers to script messages, which carry no bytes: each waits, under an id given in the
  // reply, for its page to fetch it once over the scheme. Main thread only.
  struct HeldAnswer {
    std::string id;
    std::string label;
    Bytes bytes;
  };
  std::deque<HeldAnswer> held_answers_;
  std::map<WebKitWebView*, std::string> labels_;
  std::unique_ptr<GtkTextClipboard> clipboard_;
};

}  // namespace shell::gtk
