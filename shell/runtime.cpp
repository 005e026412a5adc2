/*
 * Runs posted work on three separate thread pools and keeps delays on one more thread that turns
 * an event loop. An expired timer posts its task to the workers rather than running it there, so a
 * slow task does not hold up other timers. Shutdown drops delays still pending, then waits for
 * each pool in turn.
 */
#include "runtime.hpp"

#include <asio.hpp>

#include <thread>
#include <vector>

namespace shell {

struct Runtime::Impl {
  asio::thread_pool workers;
  asio::thread_pool blocking;
  asio::thread_pool network;
  asio::io_context timers;
  // Without this guard run() would return while no timer is pending, and later delays would not
  // fire.
  asio::executor_work_guard<asio::io_context::executor_type> timer_guard;
  std::thread timer_thread;

  Impl(unsigned w, unsigned b, unsigned n)
      : workers(w),
        blocking(b),
        network(n),
        timer_guard(asio::make_work_guard(timers)),
        timer_thread([this] { timers.run(); }) {}
};

Runtime::Runtime(unsigned workers, unsigned blocking, unsigned network)
    : impl_(std::make_unique<Impl>(workers ? workers : 1, blocking ? blocking : 1,
                                   network ? network : 1)) {}

Runtime::~Runtime() { shutdown(); }

void Runtime::spawn(std::function<void()> task) { asio::post(impl_->workers, std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> work) {
  asio::post(impl_->blocking, std::move(work));
}

void Runtime::spawn_network(std::function<void()> work) {
  asio::post(impl_->network, std::move(work));
}

void Runtime::after(std::chrono::milliseconds delay, std::function<void()> task) {
  auto timer = std::make_shared<asio::steady_timer>(impl_->timers, delay);
  // The handler holds its own timer, because destroying a steady_timer cancels the wait.
  timer->async_wait([this, timer, task = std::move(task)](const asio::error_code& ec) mutable {
    if (!ec) spawn(std::move(task));
  });
}

void Runtime::shutdown() {
  // The destructor calls this again after an explicit shutdown and finds impl_ empty.
  if (!impl_) return;
  impl_->timer_guard.reset();
  impl_->timers.stop();
  if (impl_->timer_thread.joinable()) impl_->timer_thread.join();
  impl_->workers.join();
  impl_->blocking.join();
  impl_->network.join();
  impl_.reset();
}

}  // namespace shell
