/*
 * Drives an application in tests without a display: the fakes record calls or fail on demand, and
 * work for the main thread waits in a locked queue. Other threads add to that queue through
 * post_main, but it moves only while drain or pump_until runs. A test call hands an Invoke to the
 * application, then pumps until the responder has stored an answer or the limit passes.
 */
#include "test_platform.hpp"

namespace shell::testing {

Result<PhysicalPosition> FakeWindow::outer_position() const {
  if (!position) return Result<PhysicalPosition>::failure("no position");
  return *position;
}

Result<double> FakeWindow::scale_factor() const {
  if (!scale) return Result<double>::failure("no scale factor");
  return *scale;
}

Status FakeWindow::set_position(double x, double y) {
  if (fail_set_position) return Status::failure("cannot move");
  last_logical_position = {x, y};
  // The log cuts fractions toward zero, so 10.9 and -3.5 give "move 10,-3", while
  // last_logical_position keeps the exact values.
  calls.push_back("move " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  return {};
}

Status FakeWindow::set_visible_on_all_workspaces(bool on) {
  if (fail_all_workspaces) return Status::failure("no workspaces here");
  on_all_workspaces = on;
  return {};
}

Status FakeWindow::eval(std::string script) {
  std::lock_guard lock(lock_);
  scripts_.push_back(std::move(script));
  return {};
}

std::vector<std::string> FakeWindow::scripts() const {
  std::lock_guard lock(lock_);
  return scripts_;
}

void FakeClipboard::read_text(std::function<void(Text)> done) {
  Text got;
  {
    std::lock_guard lock(lock_);
    ++reads;
    got.text = text_;
    got.ours = ours_;
  }
  // Called with the lock released, so the callback may use the clipboard again without deadlock.
  done(std::move(got));
}

bool FakeClipboard::set_text(const std::string& text) {
  std::lock_guard lock(lock_);
  if (refuse_writes) return false;
  text_ = text;
  // Set for text written through this interface and cleared by copy, which lets a reader tell the
  // two apart.
  ours_ = true;
  return true;
}

void FakeClipboard::copy(std::optional<std::string> text) {
  std::lock_guard lock(lock_);
  text_ = std::move(text);
  ours_ = false;
}

std::optional<std::string> FakeClipboard::text() const {
  std::lock_guard lock(lock_);
  return text_;
}

// Drains once and does not wait for work posted later. The last quit code wins: quits of 0 then 3
// return 3, and none returns 0.
int TestPlatform::run(App& app) {
  app.handle_ready();
  drain();
  return quits.empty() ? 0 : quits.back();
}

void TestPlatform::quit(int code) { quits.push_back(code); }

bool TestPlatform::post_main(std::function<void()> work) {
  {
    std::lock_guard lock(lock_);
    if (closed) return false;
    queue_.push_back(std::move(work));
  }
  wake_.notify_all();
  return true;
}

Result<std::shared_ptr<Window>> TestPlatform::create_window(App&, WindowBuilder builder) {
  for (const auto& label : fail_windows)
    if (label == builder.config.label)
      return Result<std::shared_ptr<Window>>::failure("cannot build " + label);
  // Recorded only past the failure check, so a refused label does not appear in built.
  built.push_back(builder);
  auto window = std::make_shared<FakeWindow>(builder.config);
  if (prepare_window) prepare_window(*window);
  return std::shared_ptr<Window>(window);
}

Result<std::shared_ptr<TrayIcon>> TestPlatform::create_tray(App& app, TrayBuilder builder) {
  if (fail_tray) return Result<std::shared_ptr<TrayIcon>>::failure("no tray here");
  auto tray = std::make_shared<FakeTray>(app, std::move(builder));
  trays.push_back(tray);
  return std::shared_ptr<TrayIcon>(tray);
}

void TestPlatform::drain() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(lock_);
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // Run unlocked because the work may call post_main itself. What it adds is taken by a later
    // pass, so work that keeps reposting itself keeps this loop going.
    work();
  }
}

bool TestPlatform::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    drain();
    // Tested before the deadline, so even a zero limit gives one drain and one test.
    if (done()) return true;
    std::unique_lock lock(lock_);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Short waits, because the predicate can turn true on another thread without anything being
    // posted to signal wake_.
    wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !queue_.empty(); });
  }
}

CallResult call(App& app, TestPlatform& platform, const std::string& command, Payload args,
                const std::string& label, std::chrono::milliseconds limit) {
  Invoke inv;
  inv.command = command;
  inv.label = label;
  inv.payload = std::move(args);
  return call(app, platform, std::move(inv), limit);
}

CallResult call(App& app, TestPlatform& platform, Invoke inv, std::chrono::milliseconds limit) {
  // Shared with the responder, so an answer that comes after the limit still writes to live
  // memory.
  auto result = std::make_shared<CallResult>();
  auto mutex = std::make_shared<std::mutex>();
  inv.responder = std::make_shared<Responder>([result, mutex](Answer a) {
    std::lock_guard lock(*mutex);
    result->answer = std::move(a);
    result->answered = true;
  });
  app.handle_invoke(std::move(inv));
  platform.pump_until(
      [&] {
        std::lock_guard lock(*mutex);
        return result->answered;
      },
      limit);
  std::lock_guard lock(*mutex);
  // Copied under the mutex, as a late answer may be arriving; after a timeout answered is normally
  // still false.
  return *result;
}

TestApp make_test_app(Builder builder, Context context) {
  auto platform = std::make_unique<TestPlatform>();
  // Taken before the move below leaves platform empty.
  auto* raw = platform.get();
  auto built = builder.build(std::move(context), std::move(platform));
  if (!built) throw std::runtime_error(built.error());
  return TestApp{std::move(built.value()), raw};
}

}  // namespace shell::testing
