/*
 * Lets the student pick a window and answers with its picture as Base64 text. vessa_screen_capture
 * raises the capture count, hides the popover and starts a blocking task, in which capture waits
 * for the pick, brings the popover back, and then reads and deletes the temporary file. Every hide
 * must be matched by one show_popover_again, which also lowers the count. The desktop functions
 * sit in one replaceable slot behind a mutex, and the commands work on copies of them.
 */
#include "screen.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>

#include "companion.hpp"
#include "shell/app.hpp"
#include "shell/log.hpp"
#include "shell/screen.hpp"

namespace app_lib::screen {
namespace fs = std::filesystem;

namespace {

std::mutex& desktop_lock() {
  static std::mutex m;
  return m;
}

// Call only with desktop_lock held, as the reference gives direct access to the shared slot.
Desktop& desktop_slot() {
  static Desktop d = x11_desktop();
  return d;
}

// Returns a copy, so the lock is not held while a picker is open, and a later use_desktop does not
// change a capture under way.
Desktop desktop() {
  std::lock_guard lock(desktop_lock());
  return desktop_slot();
}

std::string could_not(const std::string& why) {
  return "The desktop could not capture that window (" + why + ")";
}

// Window work belongs on the main thread.
void hide_popover(shell::App& app) {
  app.post_main([&app] {
    if (auto popover = app.window("vessa-popover")) popover->hide();
  });
}

// On every outcome after the hide, so the answer can be seen in the popover.
void show_popover_again(shell::App& app) {
  app.post_main([&app] {
    if (auto popover = app.window("vessa-popover")) {
      popover->show();
      popover->set_focus();
    }
    // Stands outside the window check, so the count falls even when the popover no longer exists.
    // It comes after set_focus, so the capture still counts while focus moves back.
    companion::CAPTURES_RUNNING.fetch_sub(1);
  });
}

// Blocks until the pick is over, so it must not run on the main thread: the task it waits for
// could then never start.
shell::Status pick_and_wait(shell::App& app, const Desktop& d, const fs::path& path) {
  // Shared because the posted function and the callback both need it and a promise cannot be
  // copied. A second call of done would throw from set_value; if done is dropped uncalled, get
  // throws and capture turns that into a failure.
  auto result = std::make_shared<std::promise<shell::Status>>();
  auto answered = result->get_future();
  bool posted = app.post_main([d, path, result] {
    d.pick(path, [result](shell::Status s) { result->set_value(std::move(s)); });
  });
  if (!posted) return shell::Status::failure("the event loop is closed");
  return answered.get();
}

// The picture's Base64 text, or the sentence that says why there is none.
shell::Result<std::string> read_capture(const Desktop& d, const fs::path& path) {
  using R = shell::Result<std::string>;
  std::error_code ec;
  // A pick can succeed without leaving a file, which means that no window was chosen.
  if (!fs::exists(path, ec)) return R::failure(kNothingPicked);
  // Failing to shrink is not fatal: the full picture goes on and still has to pass the size limit
  // below.
  if (auto shrunk = d.shrink(path, kLongestSide); !shrunk)
    shell::log::target("app_lib::screen")->info("the capture stays as taken ({})", shrunk.error());
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in || in.bad()) return R::failure(could_not("the picture could not be read"));
  std::string data = bytes.str();
  // Copying an empty file sets the failure flag on bytes and not on in, so it passes the check
  // above and is caught here.
  if (data.empty()) return R::failure(kNothingPicked);
  // The limit applies to the raw bytes. Base64 turns every 3 into 4 characters, so 5,200,000 bytes
  // become 6,933,336.
  if (data.size() > kMaxBytes) return R::failure(kTooLarge);
  return base64(data);
}

// Everything after the temporary name is made: pick, show the popover again, read, delete.
void capture(shell::App& app, const Desktop& d, const fs::path& path,
             std::shared_ptr<shell::Responder> responder) {
  shell::Status picked;
  // Whatever is thrown while waiting becomes a failed Status, so the popover still returns and the
  // responder is answered.
  try {
    picked = pick_and_wait(app, d, path);
  } catch (const std::exception& e) {
    picked = shell::Status::failure(e.what());
  }
  // Done before the picture is read, so the popover need not wait for resampling and encoding.
  show_popover_again(app);
  auto result = picked ? read_capture(d, path)
                       : shell::Result<std::string>::failure(could_not(picked.error()));
  std::error_code ignored;
  fs::remove(path, ignored);  // whatever came of it, before the answer
  if (result)
    responder->json(result.value());
  else
    responder->error(result.error());
}

}  // namespace

Desktop x11_desktop() {
  // X11 has no screen-recording permission: every client may read the screen.
  return {
      [] { return true; }, [] {},
      [](const fs::path& path, std::function<void(shell::Status)> done) {
        shell::screen::pick_window(path, std::move(done));
      },
      [](const fs::path& path, int longest) { return shell::screen::shrink_png(path, longest); }};
}

void use_desktop(Desktop d) {
  std::lock_guard lock(desktop_lock());
  desktop_slot() = std::move(d);
}

// Eight random bytes keep captures that share the data folder from using the same file name.
shell::Result<std::string> capture_name() {
  unsigned char bytes[8];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    // A signal can interrupt the call before it delivers anything, so it is repeated; a short
    // result just continues from got.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return shell::Result<std::string>::failure(std::strerror(errno));
    got += std::size_t(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "vessa-capture-";
  for (unsigned char b : bytes) {
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return name + ".png";
}

std::string base64(std::string_view in) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of four: 5 bytes need (5 + 2) / 3 * 4 = 8 characters.
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // The casts to an unsigned byte matter where char is signed: a byte of 0x80 or more would
    // otherwise spread ones over its neighbours' bits.
    std::uint32_t v = std::uint32_t(std::uint8_t(in[i])) << 16 |
                      std::uint32_t(std::uint8_t(in[i + 1])) << 8 | std::uint8_t(in[i + 2]);
    // Takes six bits at a time from the top: "Man" is 0x4D616E, which splits into 19, 22, 5 and 46
    // and gives "TWFu".
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  // One or two bytes are left over: "M" gives "TQ==" and "Ma" gives "TWE=".
  if (std::size_t rest = in.size() - i) {
    std::uint32_t v = std::uint32_t(std::uint8_t(in[i])) << 16;
    if (rest == 2) v |= std::uint32_t(std::uint8_t(in[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

void vessa_screen_status(shell::Invoke& call) { call.responder->json(desktop().permitted()); }

// The permission is read again after the request, so the answer reflects the state at that moment.
void vessa_screen_request(shell::Invoke& call) {
  Desktop d = desktop();
  d.request();
  call.responder->json(d.permitted());
}

void vessa_screen_capture(shell::Invoke& call) {
  Desktop d = desktop();
  if (!d.permitted()) return call.responder->error(kNoPermission);
  shell::App& app = *call.app;
  // Counted before the popover hides, so the focus it loses does not close it for good.
  companion::CAPTURES_RUNNING.fetch_add(1);
  hide_popover(app);
  // From the count onwards each early return has to go through here, or the popover would stay
  // hidden and the count raised.
  auto fail = [&](const std::string& why) {
    show_popover_again(app);
    call.responder->error(could_not(why));
  };
  std::error_code ec;
  fs::path folder = app.paths().data_dir;
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());
  auto name = capture_name();
  if (!name) return fail(name.error());
  // The task outlives this call, so it copies the desktop, path and responder; the app is held by
  // reference and must still exist when it runs.
  app.runtime().spawn_blocking(
      [&app, d, path = folder / name.value(), r = call.responder] { capture(app, d, path, r); });
}

}  // namespace app_lib::screen
