/*
 * Answers the voice commands: status, splitting text into sentences, speaking, unloading and
 * removing the voice pack. Arguments are checked on the calling thread, while work that may wait
 * for the engine lock runs on the blocking pool and answers through a copied responder. The engine
 * lives in one shared slot, loaded by the first sentence that needs it and kept for later ones. An
 * exception during loading or synthesis marks the slot broken; speaking then answers that the
 * voice is busy, and unloading leaves the slot as it is.
 */
#include "voice/commands.hpp"

#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "args.hpp"
#include "shell/app.hpp"
#include "voice/engine/engine.hpp"
#include "voice/pack.hpp"
#include "voice/text/normalise.hpp"
#include "voice/text/sentences.hpp"

namespace app_lib::voice {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxCharacters = 2000;
constexpr std::size_t kSentenceBytes = 240;
constexpr const char* kNotDownloaded = "Vessa's voice is not downloaded.";
constexpr const char* kBusy = "Vessa's voice is busy.";

std::mutex hook_lock;
std::function<void()> synthesis_hook;

// Counts the bytes that are not UTF-8 continuation bytes, which for well-formed text is the number
// of code points. C3 A9 counts as one, so accented text is not charged double against the limit.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The hook is copied under its lock and called after the lock is released, so a hook may replace
// itself without a deadlock, and a slow one does not block the setter.
void run_hook() {
  std::function<void()> hook;
  {
    std::lock_guard hold(hook_lock);
    hook = synthesis_hook;
  }
  if (hook) hook();
}

// One sentence under the engine lock: the load when needed, then the synthesis. A holder that
// ends by an exception leaves the slot broken for the rest of the process.
shell::Answer synthesise(const fs::path& data, const std::string& text, const std::string& voice,
                         float speed) {
  // Held until the function returns, including in the handlers below, so `broken` is written under
  // the lock too.
  auto held = engine::ENGINE().hold();
  if (*held.broken) return shell::Answer::failure(kBusy);
  try {
    // The pack may have been removed while this call waited for the lock.
    if (!pack::ready(data)) return shell::Answer::failure(kNotDownloaded);
    // A load that returns an error leaves the slot empty but not broken, so the next call tries
    // again.
    if (!*held.engine) {
      auto loaded = engine::Engine::load(data);
      if (!loaded) return shell::Answer::failure(loaded.error());
      held.engine->emplace(std::move(loaded.value()));
    }
    // Inside the try block, so a hook that throws breaks the slot just as a throwing synthesis
    // does.
    run_hook();
    auto samples = (*held.engine)->speak(text, voice, speed);
    if (!samples) return shell::Answer::failure(samples.error());
    return shell::Answer::of_bytes(engine::to_bytes(samples.value()));
  } catch (const std::exception& e) {
    *held.broken = true;
    return shell::Answer::failure(e.what());
  } catch (...) {
    *held.broken = true;
    return shell::Answer::failure("Vessa's voice stopped unexpectedly.");
  }
}

// Empties the slot unless it is broken; a broken engine is left alone.
void empty_slot() {
  auto held = engine::ENGINE().hold();
  if (!*held.broken) held.engine->reset();
}

}  // namespace

void set_synthesis_hook_for_tests(std::function<void()> hook) {
  std::lock_guard hold(hook_lock);
  synthesis_hook = std::move(hook);
}

void voice_status(shell::Invoke& call) {
  auto data = pack::data_folder(*call.app);
  if (!data) return call.responder->error(data.error());
  shell::json voices = shell::json::array();
  for (const auto& v : engine::kVoices)
    voices.push_back({{"id", v.id}, {"name", v.name}, {"british", v.british}});
  call.responder->json({{"ready", pack::ready(data.value())},
                        {"bytes", pack::kPackBytes},
                        {"voices", std::move(voices)},
                        {"sampleRate", engine::kSampleRate}});
}

void voice_sentences(shell::Invoke& call) {
  auto text = args::get<std::string>(call, "text");
  if (!text) return call.responder->error(text.error());
  shell::json out = shell::json::array();
  // The text is normalised before it is split, so the 240-byte limit applies to the normalised
  // form.
  for (auto& s : text::sentences(text::normalise(text.value()), kSentenceBytes))
    out.push_back(std::move(s));
  call.responder->json(std::move(out));
}

void voice_speak(shell::Invoke& call) {
  auto text = args::get<std::string>(call, "text");
  if (!text) return call.responder->error(text.error());
  auto voice = args::get<std::string>(call, "voice");
  if (!voice) return call.responder->error(voice.error());
  // The outer result tells a badly typed speed from a good one, and the inner optional tells
  // whether one was given; without one, 1.0 is used below.
  auto speed = args::get<std::optional<float>>(call, "speed");
  if (!speed) return call.responder->error(speed.error());
  if (!engine::is_voice(voice.value()))
    return call.responder->error("That voice is not one of Vessa's.");
  // The limit applies to the text as sent, before normalising can change its length.
  if (characters(text.value()) > kMaxCharacters)
    return call.responder->error("That is too long to say in one go.");
  auto data = pack::data_folder(*call.app);
  if (!data) return call.responder->error(data.error());
  // Answers early without queuing work. `synthesise` asks again under the lock, as the pack may go
  // in between.
  if (!pack::ready(data.value())) return call.responder->error(kNotDownloaded);
  std::string normalised = text::normalise(text.value());
  call.app->runtime().spawn_blocking(
      [responder = call.responder, data = data.value(), normalised = std::move(normalised),
       voice = std::move(voice.value()), speed = speed.value().value_or(1.0f)] {
        responder->finish(synthesise(data, normalised, voice, speed));
      });
}

void voice_unload(shell::Invoke& call) {
  // The lock waits for a sentence in synthesis, which must not hold up the main thread.
  call.app->runtime().spawn_blocking([responder = call.responder] {
    empty_slot();
    responder->null();
  });
}

void voice_remove(shell::Invoke& call) {
  call.app->runtime().spawn_blocking([responder = call.responder, app = call.app] {
    // The loaded engine is dropped before the files it was loaded from are deleted.
    empty_slot();
    auto data = pack::data_folder(*app);
    if (!data) return responder->error(data.error());
    std::error_code ec;
    fs::remove_all(engine::pack_folder(data.value()), ec);
    // A pack that is already absent counts as removed, so removing twice succeeds.
    if (ec && ec != std::errc::no_such_file_or_directory)
      return responder->error("Couldn't remove the voice (" + ec.message() + ")");
    responder->null();
  });
}

}  // namespace app_lib::voice
