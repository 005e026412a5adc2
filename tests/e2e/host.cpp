// The real application plus a few commands that only the end-to-end tests call.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include <unistd.h>

#include "args.hpp"
#include "canvas/transport.hpp"
#include "claude/stream.hpp"
#include "companion.hpp"
#include "companion/notch/drops.hpp"
#include "lib.hpp"
#include "providers/check.hpp"
#include "recordings/audio.hpp"
#include "settings.hpp"
#include "shell/tray.hpp"
#include "speech.hpp"
#include "speech/linux/platform.hpp"
#include "speech/platform.hpp"
#include "support/test_pki.hpp"
#include "voice/engine/engine.hpp"
#include "voice/g2p/phonemiser.hpp"
#include "voice/g2p/vocab.hpp"
#include "voice/pack.hpp"
#include "voice/pack/pack_server.hpp"
#include "voice/text/normalise.hpp"
#include "voice/text/sentences.hpp"

namespace {

// The notch link in use, which also keeps every file drag the popover's web view passed on, so
// a test can see that a drop reached the back end.
class RecordingNotch : public app_lib::companion::NotchLink {
 public:
  explicit RecordingNotch(std::shared_ptr<app_lib::companion::NotchLink> inner)
      : inner_(std::move(inner)) {}
  bool is_live() const override { return inner_->is_live(); }
  bool docked() const override { return inner_->docked(); }
  void toggle(shell::App& app) override { inner_->toggle(app); }
  void body_closed(shell::App& app, bool forced) override { inner_->body_closed(app, forced); }
  void said(shell::App& app, const std::string& text) override { inner_->said(app, text); }
  void apply(shell::App& app) override { inner_->apply(app); }
  void popover_drag(shell::App& app, const shell::DragDropEvent& e) override {
    static const char* kinds[] = {"enter", "over", "drop", "leave"};
    shell::json paths = shell::json::array();
    for (const auto& p : e.paths) paths.push_back(p.string());
    {
      std::lock_guard guard(lock_);
      drags_.push_back({{"kind", kinds[int(e.kind)]},
                        {"paths", paths},
                        {"x", e.position.x},
                        {"y", e.position.y}});
    }
    inner_->popover_drag(app, e);
  }
  shell::json drags() const {
    std::lock_guard guard(lock_);
    return drags_;
  }

 private:
  std::shared_ptr<app_lib::companion::NotchLink> inner_;
  mutable std::mutex lock_;
  shell::json drags_ = shell::json::array();
};

std::shared_ptr<RecordingNotch>& recording_notch() {
  static std::shared_ptr<RecordingNotch> n;
  return n;
}

// The provider commands pointed at a local mock provider, whose address the test passes as
// `base`; the app's own commands only ever reach the providers' public servers.
bool provider_commands(shell::Invoke& call) {
  // A page that streams through the app's own command reaches the mock named by the environment,
  // so a test can drive a whole page rather than a page script.
  if (call.command == "claude_stream") {
    const char* mock = std::getenv("LUMORA_E2E_PROVIDER_BASE");
    if (mock == nullptr || *mock == '\0') return false;
    app_lib::providers::Endpoints local({mock, mock, mock, mock});
    app_lib::claude::claude_stream(call, app_lib::secrets::keychain(), local,
                                   std::chrono::seconds(600));
    return true;
  }
  if (call.command != "test_ai_key_check" && call.command != "test_claude_stream") return false;
  auto base = app_lib::args::get<std::string>(call, "base");
  if (!base) return call.responder->error(base.error()), true;
  const std::string& b = base.value();
  app_lib::providers::Endpoints local({b, b, b, b});
  if (call.command == "test_ai_key_check") {
    app_lib::providers::ai_key_check(call, app_lib::secrets::keychain(), local,
                                     std::chrono::seconds(15));
  } else {
    app_lib::claude::claude_stream(call, app_lib::secrets::keychain(), local,
                                   std::chrono::seconds(600));
  }
  return true;
}

bool test_commands(shell::Invoke& call) {
  if (provider_commands(call)) return true;
  if (call.command == "test_echo") {
    if (auto* j = std::get_if<shell::json>(&call.payload))
      call.responder->json(*j);
    else
      call.responder->bytes(std::get<shell::Bytes>(call.payload));
    return true;
  }
  if (call.command == "test_bytes") {
    auto n = app_lib::args::get<std::uint64_t>(call, "size");
    if (!n) return call.responder->error(n.error()), true;
    shell::Bytes out(n.value());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 31 + 7);
    call.responder->bytes(std::move(out));
    return true;
  }
  if (call.command == "test_channel") {
    auto count = app_lib::args::get<std::uint32_t>(call, "count");
    if (!count) return call.responder->error(count.error()), true;
    auto channel = app_lib::args::channel(call, "onEvent");
    if (!channel) return call.responder->error(channel.error()), true;
    auto owned = std::make_shared<shell::Invoke>(std::move(call));
    std::uint32_t n = count.value();
    shell::Channel ch = channel.value();
    owned->app->runtime().spawn([owned, n, ch] {
      for (std::uint32_t i = 0; i < n; ++i) ch.send({{"seq", i}});
      ch.send({{"done", true}});
      owned->responder->null();
    });
    return true;
  }
  if (call.command == "test_emit") {
    auto event = app_lib::args::get<std::string>(call, "event");
    if (!event) return call.responder->error(event.error()), true;
    call.app->emit(event.value(), {{"from", "back end"}});
    call.responder->null();
    return true;
  }
  // Makes a CA and a server identity for the named hosts, which the learning-platform clients
  // then reach on 127.0.0.1 at the port; the test serves the platform with the identity.
  if (call.command == "test_canvas_platform") {
    auto port = app_lib::args::get<std::uint32_t>(call, "port");
    if (!port) return call.responder->error(port.error()), true;
    auto hosts = app_lib::args::get<std::vector<std::string>>(call, "hosts");
    if (!hosts) return call.responder->error(hosts.error()), true;
    auto pki = lumora::testing::make_test_pki(hosts.value());
    app_lib::canvas::TestTransport transport{pki.ca_pem, {}};
    for (const auto& host : hosts.value())
      transport.loopback_hosts.emplace_back(host, static_cast<std::uint16_t>(port.value()));
    app_lib::canvas::use_test_transport(std::move(transport));
    call.responder->json({{"cert", pki.server_cert_pem}, {"key", pki.server_key_pem}});
    return true;
  }
  // Dictation listens to a file or a generated wave instead of the microphone; the app itself
  // only ever opens the default input device.
  if (call.command == "test_speech_source") {
    auto source = app_lib::args::get<std::string>(call, "source");
    if (!source) return call.responder->error(source.error()), true;
    if (!app_lib::speech::linux::gstreamer_input(source.value()))
      return call.responder->error("no such audio source"), true;
    app_lib::speech::platform().audio = [s = source.value()] {
      return app_lib::speech::linux::gstreamer_input(s);
    };
    call.responder->null();
    return true;
  }
  // Recordings cut their chunks after this many milliseconds instead of five minutes.
  if (call.command == "test_recording_period") {
    auto ms = app_lib::args::get<std::uint32_t>(call, "ms");
    if (!ms) return call.responder->error(ms.error()), true;
    app_lib::speech::platform().recording =
        [period = ms.value()](const std::filesystem::path& root, const std::string& id,
                              std::uint64_t at,
                              double rate) -> std::unique_ptr<app_lib::speech::Recording> {
      auto r = app_lib::recordings::audio::Recording::start(
          root, id, at, rate, {&app_lib::recordings::audio::aac_file, period});
      if (!r) return nullptr;
      return std::move(r.value());
    };
    call.responder->null();
    return true;
  }
  // The process a test kills or waits for.
  if (call.command == "test_pid") {
    call.responder->json(static_cast<std::int64_t>(getpid()));
    return true;
  }
  // Puts the main window away the way the tray does, so a test can see it brought back.
  if (call.command == "test_hide_main") {
    if (auto main = call.app->window("main")) main->hide();
    call.responder->null();
    return true;
  }
  if (call.command == "test_popover_drags") {
    call.responder->json(recording_notch()->drags());
    return true;
  }
  // Runs a script in another window's page, so a test can read a companion surface it cannot
  // drive itself; the script answers by emitting an event the test's page listens to.
  if (call.command == "test_eval") {
    auto label = app_lib::args::get<std::string>(call, "label");
    if (!label) return call.responder->error(label.error()), true;
    auto script = app_lib::args::get<std::string>(call, "script");
    if (!script) return call.responder->error(script.error()), true;
    auto w = call.app->window(label.value());
    if (!w) return call.responder->error("no such window"), true;
    auto done = w->eval(script.value());
    if (!done) return call.responder->error(done.error()), true;
    call.responder->null();
    return true;
  }
  // A left click on the tray icon at the given place, as the desktop's tray host reports one;
  // Xvfb has no tray host to click.
  if (call.command == "test_tray_click") {
    using E = shell::TrayIconEvent;
    auto x = app_lib::args::get<double>(call, "x");
    if (!x) return call.responder->error(x.error()), true;
    app_lib::companion::on_tray_event(
        *call.app, E{E::Kind::Click, E::Button::Left, E::State::Up, x.value(), 0, 24, 24});
    call.responder->null();
    return true;
  }
  // What the desktop knows of a window: shown, focused, where, and the page its web view shows.
  if (call.command == "test_window") {
    auto label = app_lib::args::get<std::string>(call, "label");
    if (!label) return call.responder->error(label.error()), true;
    auto w = call.app->window(label.value());
    if (!w) return call.responder->json(nullptr), true;
    auto at = w->outer_position();
    auto size = w->inner_size();
    call.responder->json({{"visible", w->is_visible()},
                          {"focused", w->is_focused()},
                          {"x", at ? at->x : 0},
                          {"y", at ? at->y : 0},
                          {"width", size ? size->width : 0},
                          {"height", size ? size->height : 0},
                          {"url", w->url()}});
    return true;
  }
  // What the notch panel does with a dropped file, for a desktop that has no notch to drop on.
  if (call.command == "test_notch_hold") {
    auto path = app_lib::args::get<std::string>(call, "path");
    if (!path) return call.responder->error(path.error()), true;
    auto held = app_lib::notch::hold(path.value());
    call.responder->json(held ? held->to_json() : shell::json(nullptr));
    return true;
  }
  if (call.command == "test_notch_file") {
    auto path = app_lib::args::get<std::string>(call, "path");
    if (!path) return call.responder->error(path.error()), true;
    auto unit = app_lib::args::get<std::optional<std::string>>(call, "unit");
    if (!unit) return call.responder->error(unit.error()), true;
    auto root = app_lib::settings::vault_root(*call.app);
    if (!root) return call.responder->error("no notes folder"), true;
    auto filed = app_lib::notch::file_into(*root, unit.value(), path.value());
    if (!filed) return call.responder->error(filed.error()), true;
    call.responder->json(filed.value());
    return true;
  }
  // A note read aloud as far as the voice model's input: normalised, split into sentences and
  // each sentence phonemised with the voice pack's dictionaries, one phonemiser per accent.
  if (call.command == "test_phonemes") {
    auto text = app_lib::args::get<std::string>(call, "text");
    if (!text) return call.responder->error(text.error()), true;
    auto accent = app_lib::args::get<std::string>(call, "accent");
    if (!accent) return call.responder->error(accent.error()), true;
    if (accent.value() != "us" && accent.value() != "gb")
      return call.responder->error("accent is us or gb"), true;
    const bool british = accent.value() == "gb";
    static std::mutex lock;
    static std::optional<app_lib::voice::g2p::Phonemiser> phonemisers[2];
    std::lock_guard guard(lock);
    auto& slot = phonemisers[british];
    if (!slot) {
      auto loaded = app_lib::voice::g2p::Phonemiser::load(
          call.app->paths().data_dir / "voice" / "kokoro-1.0", british);
      if (!loaded) return call.responder->error(loaded.error()), true;
      slot.emplace(std::move(loaded.value()));
    }
    shell::json sentences = shell::json::array();
    for (const std::string& sentence :
         app_lib::voice::text::sentences(app_lib::voice::text::normalise(text.value()), 240)) {
      auto reading = slot->phonemes(sentence);
      sentences.push_back({{"text", sentence},
                           {"phonemes", reading.phonemes},
                           {"ids", app_lib::voice::g2p::ids(reading.phonemes)},
                           {"unread", reading.unread}});
    }
    call.responder->json(sentences);
    return true;
  }
  // The voice pack's repositories on 127.0.0.1: a small pack with the stand-in model, synthetic
  // voices and a few dictionary words, or (serve false) nothing but answers of 404.
  if (call.command == "test_voice_pack") {
    auto model = app_lib::args::get<std::string>(call, "model");
    if (!model) return call.responder->error(model.error()), true;
    auto serve = app_lib::args::get<std::optional<bool>>(call, "serve");
    if (!serve) return call.responder->error(serve.error()), true;
    static std::unique_ptr<voice_test::PackServer> server;
    server = std::make_unique<voice_test::PackServer>();
    std::ifstream in(model.value(), std::ios::binary);
    std::map<std::string, std::string> bodies{
        {"model.onnx", std::string((std::istreambuf_iterator<char>(in)), {})}};
    int k = 0;
    for (const char* v : {"af_heart", "bf_emma", "bf_isabella", "bm_george", "am_michael"}) {
      std::string bytes(522'240, '\0');
      ++k;
      for (std::size_t i = 0; i * 4 < bytes.size(); ++i) {
        float value = static_cast<float>(k) + static_cast<float>(i % 256) / 1000.0f;
        std::memcpy(&bytes[i * 4], &value, 4);
      }
      bodies[std::string("voices/") + v + ".bin"] = std::move(bytes);
    }
    for (const char* l : {"us_gold.json", "us_silver.json", "gb_gold.json", "gb_silver.json"})
      bodies[l] = R"({"hello": "həlˈO", "world": "wˈɜɹld"})";
    std::vector<app_lib::voice::pack::PackFile> files;
    for (auto row : app_lib::voice::pack::released_sources().files) {
      const std::string& body = bodies[row.local];
      row.digest = voice_test::sha256_hex(body);
      if (row.size) row.size = body.size();
      files.push_back(row);
    }
    auto sources = server->sources(files);
    sources.read_timeout = std::chrono::seconds(10);
    if (serve.value().value_or(true)) server->serve_files(sources, bodies);
    app_lib::voice::pack::use_test_sources(sources);
    call.responder->null();
    return true;
  }
  if (call.command == "test_exit") {
    call.responder->null();
    call.app->exit(0);
    return true;
  }
  return false;
}

// A test that serves its own update site names it in the environment: the manifest's address,
// its signing key and the file of its certificate authority.
std::optional<app_lib::TestUpdateSite> update_site_from_env() {
  const char* endpoint = std::getenv("LUMORA_E2E_UPDATE_ENDPOINT");
  const char* pubkey = std::getenv("LUMORA_E2E_UPDATE_PUBKEY");
  const char* authority = std::getenv("LUMORA_E2E_UPDATE_AUTHORITY");
  if (!endpoint || !pubkey || !authority) return std::nullopt;
  std::ifstream in(authority, std::ios::binary);
  std::string pem((std::istreambuf_iterator<char>(in)), {});
  return app_lib::TestUpdateSite{endpoint, pubkey, pem};
}

}  // namespace

int main(int argc, char** argv) {
  // A test host never reaches a real learning platform, whatever a test sets.
  app_lib::canvas::use_test_transport({});
  {
    // Nor the voice pack's repositories.
    auto sources = app_lib::voice::pack::released_sources();
    sources.loopback_only = true;
    app_lib::voice::pack::use_test_sources(sources);
  }
  recording_notch() = std::make_shared<RecordingNotch>(app_lib::companion::notch());
  app_lib::companion::set_notch(recording_notch());
  app_lib::run_with(argc, argv, &test_commands, update_site_from_env());
}
