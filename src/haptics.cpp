/*
 * Turns a pattern name into a call of a replaceable performer on the main thread. The command
 * parses the name first and reports an unknown one; a valid pattern runs at once when already on
 * the main thread and is posted there otherwise. The performer is shared state behind a mutex, and
 * a caller hears only whether the job was run or queued.
 */
#include "haptics.hpp"

#include <cstdio>
#include <mutex>

#include "args.hpp"
#include "shell/log.hpp"
#include "text.hpp"

namespace app_lib::haptics {
namespace {

std::mutex& performer_lock() {
  static std::mutex m;
  return m;
}

Performer& performer() {
  static Performer p = [](Pattern pattern) {
    shell::log::target("app_lib::haptics")->debug("haptic pattern {}", int(pattern.value));
  };
  return p;
}

// Decides which code points debug_quoted may show as they are. Control characters, surrogates, the
// listed invisible or direction-changing characters and values past the Unicode range are escaped,
// so they can't hide in an error message.
bool printable(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
  if (cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
      (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
      (cp >= 0xFFF9 && cp <= 0xFFFB) || cp > 0x10FFFF)
    return false;
  return true;
}

}  // namespace

std::string debug_quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    // The pattern comes from a JSON string, so it is well-formed.
    auto [cp, len] = text::decode(text, i);
    i += len;
    switch (cp) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\0':
        out += "\\0";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      default:
        break;
    }
    if (printable(cp)) {
      text::append_utf8(out, cp);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(cp));
      out += buf;
    }
  }
  return out + "\"";
}

shell::Result<Pattern> Pattern::parse(const std::string& text) {
  if (text == "alignment") return Pattern{Alignment};
  if (text == "level") return Pattern{Level};
  if (text == "generic") return Pattern{Generic};
  return shell::Result<Pattern>::failure("Unknown haptic pattern " + debug_quoted(text) +
                                         ". Use alignment, level or generic.");
}

void set_performer(Performer p) {
  std::lock_guard lock(performer_lock());
  performer() = std::move(p);
}

shell::Status haptic(shell::App& app, const std::string& text) {
  auto pattern = Pattern::parse(text);
  if (!pattern) return shell::Status::failure(pattern.error());
  // The pattern is captured by value, since a posted job can run after this function has returned.
  auto job = [p = pattern.value()] {
    Performer perform;
    {
      std::lock_guard lock(performer_lock());
      // Copied under the lock and called outside it, so a performer may itself call set_performer
      // without deadlocking.
      perform = performer();
    }
    if (perform) perform(p);
  };
  if (app.on_main_thread()) {
    job();
    return {};
  }
  if (!app.post_main(job)) return shell::Status::failure("the event loop is closed");
  return {};
}

void command(shell::Invoke& call) {
  auto pattern = args::get<std::string>(call, "pattern");
  if (!pattern) return call.responder->error(pattern.error());
  auto done = haptic(*call.app, pattern.value());
  if (!done) return call.responder->error(done.error());
  call.responder->null();
}

}  // namespace app_lib::haptics
