/*
 * Probes, starts and stops dictation, moving work between the command's thread, the blocking pool
 * and the main thread. speech_start checks its arguments, obtains the grants on the pool, opens
 * the session on the main thread and then starts a watchdog before it answers. The watchdog posts
 * a tick to the main thread every period until the session's shared flag drops. Recognised text
 * travels back through a channel to the web view that asked.
 */
#include "speech.hpp"

#include <chrono>

#include "args.hpp"
#include "recordings.hpp"
#include "shell/log.hpp"
#include "speech/linux/platform.hpp"
#include "speech/session.hpp"

namespace app_lib::speech {

std::atomic<bool> RECORDING_LIVE{false};

// The returned reference lets callers fill or clear the slot in place. It has no lock, which is
// why access must stay on one thread.
std::shared_ptr<Session>& session_slot() {
  static std::shared_ptr<Session> slot;
  return slot;
}

void end_for_webview(shell::App& app, const std::string& label, bool end) {
  // A failure to post means the loop is gone, and the session with it.
  app.post_main([label, end] { end_if_owned_by(label, end); });
}

namespace {

// True for an empty string, so callers must check the length themselves.
bool lower_ascii(std::string_view s) {
  for (char c : s)
    if (c < 'a' || c > 'z') return false;
  return true;
}

// Accepts a language of two or three lowercase letters, alone or with a region of two capitals.
// "en" and "en-AU" pass; "en-au" and "en-" fail, and so does "zh-Hans-CN", whose region part would
// be "Hans-CN".
bool well_formed_locale(std::string_view locale) {
  auto dash = locale.find('-');
  std::string_view language = locale.substr(0, dash);
  if (language.size() < 2 || language.size() > 3 || !lower_ascii(language)) return false;
  if (dash == std::string_view::npos) return true;
  std::string_view region = locale.substr(dash + 1);
  return region.size() == 2 && region[0] >= 'A' && region[0] <= 'Z' && region[1] >= 'A' &&
         region[1] <= 'Z';
}

std::optional<Platform>& replaced() {
  static std::optional<Platform> p;
  return p;
}

// Messages to the web view that started the session; a web view that has gone takes none.
class ChannelEvents final : public Events {
 public:
  ChannelEvents(shell::App& app, shell::Channel channel)
      : app_(app), channel_(std::move(channel)) {}
  bool send(const SpeechEvent& event) override {
    // Looked up for each event, since the window can close at any point in a session. False tells
    // the sender that nobody received it.
    if (!app_.window(channel_.label())) return false;
    return channel_.send(event.to_json());
  }

 private:
  shell::App& app_;
  shell::Channel channel_;
};

// Each timer fires once and arms the next. The chain ends when the flag is down, before arming or
// on firing, or when the main thread refuses the post. The flag is shared, so it can still be read
// after the session is gone, and the tick carries an id instead of a pointer for the same reason.
void watch_next(shell::App* app, std::uint64_t id, std::shared_ptr<std::atomic<bool>> alive) {
  if (!alive->load()) return;
  app->runtime().after(kTickPeriod, [app, id, alive] {
    if (!alive->load()) return;
    if (!app->post_main([id] { tick(id); })) return;
    watch_next(app, id, alive);
  });
}

void spawn_watchdog(shell::App& app, std::uint64_t id) {
  // Without a flag for this id there is nothing to watch, and no timer starts.
  if (auto alive = watched(id)) watch_next(&app, id, std::move(alive));
}

Post poster(shell::App& app) {
  shell::App* a = &app;
  return [a](std::function<void()> work) { return a->post_main(std::move(work)); };
}

}  // namespace

// Never empty and free of duplicates: "en-US" gives "en-US", "en-AU"; "fr-FR" is followed by both
// fallbacks; a malformed "english" leaves just the fallbacks.
std::vector<std::string> candidate_locales(const std::optional<std::string>& requested) {
  std::vector<std::string> out;
  if (requested && well_formed_locale(*requested)) out.push_back(*requested);
  for (const char* fallback : {"en-AU", "en-US"})
    if (std::find(out.begin(), out.end(), fallback) == out.end()) out.emplace_back(fallback);
  return out;
}

Platform& platform() {
  // Built on first use, so a replacement installed earlier keeps the desktop one from being
  // created at all.
  if (!replaced()) replaced() = linux::desktop_platform();
  return *replaced();
}

void use_platform(Platform replacement) { replaced() = std::move(replacement); }

void speech_availability(shell::Invoke& call) {
  shell::App& app = *call.app;
  Platform& p = platform();
  auto found = on_main<bool>(app, [&p] {
    for (const auto& locale : candidate_locales(std::nullopt))
      if (p.recognizer && p.recognizer(locale)) return true;
    return false;
  });
  // If the main thread took no work, this counts as having no recogniser and not as an error of
  // the command.
  bool has_recognizer = found && found.value();
  Grant speech = p.permissions->speech();
  // Stays empty without audio media support, which keeps that case distinct from a refused grant.
  std::optional<Grant> microphone;
  if (p.permissions->has_audio_media()) microphone = p.permissions->microphone();
  call.responder->json(std::string(code(decide_availability(has_recognizer, speech, microphone))));
}

void speech_start(shell::Invoke& call) {
  auto locale = args::get<std::optional<std::string>>(call, "locale");
  if (!locale) return call.responder->error(locale.error());
  auto record = args::get<std::optional<std::string>>(call, "record");
  if (!record) return call.responder->error(record.error());
  auto keep_audio = args::get<std::optional<bool>>(call, "keepAudio");
  if (!keep_audio) return call.responder->error(keep_audio.error());
  auto channel = args::channel(call, "onEvent");
  if (!channel) return call.responder->error(channel.error());
  // Captures the call by reference, so it serves only the checks made before this function
  // returns; the pool task has its own helper around the shared responder.
  auto fail = [&call](SpeechError e) { call.responder->error(std::string(code(e))); };
  if (record.value() && !recordings::valid_id(*record.value())) return fail(SpeechError::Unknown);

  shell::App& app = *call.app;
  auto responder = call.responder;
  OpenRequest request{poster(app),
                      call.label,
                      candidate_locales(locale.value()),
                      record.value(),
                      std::make_unique<ChannelEvents>(app, channel.value()),
                      keep_audio.value().value_or(true),
                      std::nullopt};
  // A failed lookup leaves the root empty and does not refuse the start here.
  if (auto at = recordings::root(app)) request.recordings_root = at.value();
  // The request owns its event sink through a unique pointer and cannot be copied, while the
  // std::function given to on_main must be copyable. Sharing the pointer solves that; the request
  // is moved out once, when open runs.
  auto owned = std::make_shared<OpenRequest>(std::move(request));
  // The prompts of the grant check block while they wait, so the start runs on the blocking pool.
  app.runtime().spawn_blocking([&app, responder, owned] {
    auto answer = [&responder](SpeechError e) { responder->error(std::string(code(e))); };
    Platform& p = platform();
    if (auto refused = ensure_grants(*p.permissions)) return answer(*refused);
    auto opened = on_main<Opened>(app, [&p, owned] { return open(p, std::move(*owned)); });
    if (!opened) return answer(SpeechError::Unknown);
    if (!opened.value().started) return answer(opened.value().error);
    const Started& started = *opened.value().started;
    // Started only after a successful open, because it needs the session's id.
    spawn_watchdog(app, started.session);
    responder->json(started.to_json());
  });
}

void speech_stop(shell::Invoke& call) {
  auto session = args::get<std::uint64_t>(call, "session");
  if (!session) return call.responder->error(session.error());
  std::uint64_t id = session.value();
  // Waits for the main thread, so null is answered only after stop has returned. The closure
  // returns true just because on_main needs a result to hand back.
  auto done = on_main<bool>(*call.app, [id] {
    stop(id);
    return true;
  });
  if (!done) return call.responder->error(done.error());
  call.responder->null();
}

}  // namespace app_lib::speech
