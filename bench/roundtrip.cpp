// Measures the command round trip through the shell's channel (p50 and p99 over 10,000 calls) in
// a real web view, beside a raw WebKit script-message round trip in the same process.
// Run under a display: xvfb-run -a build/bench/bench_roundtrip
#include <brotli/encode.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "shell/app.hpp"

namespace {

// Takes two measurements in turn, each driven by a page that calls native code and awaits the
// answer. The shell's app runs first: its page calls bench_echo, whose arrivals fill shell_gaps,
// and then bench_report, which prints the figures and ends the app. run_raw then opens a plain
// WebKit view whose page does the same through a script message handler, filling raw_gaps until
// its report message stops the GTK loop. Both pages make 200 warm-up calls first. The last line
// compares the two medians, so it needs both reports to have run.
constexpr int kCalls = 10000;

std::string shell_page_script() {
  return std::string() + R"JS(
(async () => {
  const ipc = window.__LUMORA_IPC__;
  for (let i = 0; i < 200; i++) await ipc.invoke('bench_echo', {});
  for (let i = 0; i < )JS" +
         std::to_string(kCalls) + R"JS(; i++) await ipc.invoke('bench_echo', { i });
  await ipc.invoke('bench_report', {});
})();
)JS";
}

std::string raw_page() {
  return std::string("<!doctype html><script>") + R"JS(
(async () => {
  const h = window.webkit.messageHandlers.bench;
  for (let i = 0; i < 200; i++) await h.postMessage({});
  for (let i = 0; i < )JS" +
         std::to_string(kCalls) + R"JS(; i++) await h.postMessage({ i });
  await h.postMessage({ report: true });
})();
</script>)JS";
}

shell::Bytes pack(const std::string& text) {
  // The size is passed in as the room available and comes back as the compressed length, to which
  // the buffer is then cut.
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  shell::Bytes out(size);
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

class Pages : public shell::AssetTable {
 public:
  Pages() {
    // The script sits in a file of its own because the policy set in main, script-src 'self',
    // blocks inline scripts.
    files_["/index.html"] = pack("<!doctype html><script type=module src=/bench.js></script>");
    files_["/bench.js"] = pack(shell_page_script());
  }
  std::optional<std::span<const std::uint8_t>> find(std::string_view key) const override {
    auto it = files_.find(std::string(key));
    if (it == files_.end()) return std::nullopt;
    // The span points into files_, which does not change after construction, so it is valid for as
    // long as this object lives.
    return std::span<const std::uint8_t>(it->second);
  }
  std::vector<Entry> iter() const override { return {}; }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }

 private:
  std::map<std::string, shell::Bytes> files_;
};

// The page awaits each answer before the next call, so the gap between two arrivals is one
// full round trip; timing it here avoids the page's coarse clock.
struct Gaps {
  std::vector<double> ms;
  std::chrono::steady_clock::time_point last{};
  int seen = 0;
  void arrive() {
    auto now = std::chrono::steady_clock::now();
    // Skips the 200 warm-up arrivals and the first measured one, whose gap began in the warm-up.
    // The 10,200 arrivals thus leave 9,999 gaps.
    if (seen++ > 200) ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  // Needs ms sorted and not empty; print does the sorting. With 9,999 gaps, 0.5 picks index 4999
  // and 0.99 picks 9899, and the min keeps a q of 1 in range.
  double at(double q) const { return ms[std::min(ms.size() - 1, std::size_t(q * ms.size()))]; }
  void print(const char* what) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s p50 %.3f ms  p99 %.3f ms  (%zu calls)\n", what, at(0.5), at(0.99),
                ms.size());
  }
};
Gaps shell_gaps, raw_gaps;

gboolean on_raw_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                      gpointer) {
  // A property the object lacks comes back as undefined, which tells the { i } calls from the
  // closing { report: true }.
  JSCValue* report = jsc_value_object_get_property(value, "report");
  if (!jsc_value_is_undefined(report)) {
    raw_gaps.print("raw WebKit script message");
    gtk_main_quit();
  } else {
    raw_gaps.arrive();
  }
  g_object_unref(report);
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  // Settles the promise the page is awaiting; without this reply the page would never send its
  // next message.
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void run_raw() {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // The handler must be registered before the page loads, as its script looks up
  // messageHandlers.bench at once.
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "bench", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::bench", G_CALLBACK(&on_raw_reply),
                   nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(ucm);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), raw_page().c_str(), "https://bench.invalid/");
  gtk_main();
  gtk_widget_destroy(window);
}

}  // namespace

int main(int argc, char** argv) {
  auto platform = shell::make_desktop_platform(argc, argv);
  if (!platform) {
    std::fprintf(stderr, "bench_roundtrip needs a display\n");
    return 1;
  }
  // Static, so the table outlives the app, which holds a pointer to it through the context.
  static Pages pages;
  shell::Context context;
  context.info = {"Bench", "0", "com.example.lumora-bench", "", ""};
  context.assets = &pages;
  context.security_policy = "default-src 'self'; connect-src 'self' ipc:; script-src 'self'";
  shell::Builder builder;
  builder
      .invoke_handler([](shell::Invoke& call) {
        if (call.command == "bench_echo") {
          // The arrival is timed before the answer goes out, since the answer is what lets the
          // page start its next call.
          shell_gaps.arrive();
          return call.responder->null(), true;
        }
        if (call.command == "bench_report") {
          shell_gaps.print("shell command channel");
          call.responder->null();
          call.app->exit(0);
          return true;
        }
        return false;
      })
      .setup([](shell::App& app) {
        shell::WindowConfig w;
        w.label = "main";
        w.title = "bench";
        return app.build_window({w, {}, {}}) ? shell::Status{}
                                             : shell::Status::failure("no window");
      });
  auto app = builder.build(std::move(context), std::move(platform));
  if (!app) return 1;
  app.value()->run({});
  // Destroys the shell's app before the raw run, so the two are not alive together. run_raw does
  // not initialise GTK itself and relies on the platform made above having done so.
  app.value().reset();
  run_raw();
  std::printf("p50 ratio %.2f x the raw message, goal <= 1.30 x\n",
              shell_gaps.at(0.5) / raw_gaps.at(0.5));
  return 0;
}
