#include "companion.hpp"

namespace app_lib::companion {

std::atomic<bool> QUITTING{false};

void on_window_event(shell::App&, shell::Window& window, shell::WindowEvent& event) {
  using Kind = shell::WindowEvent::Kind;
  if (event.kind == Kind::CloseRequested && window.label() == "main" &&
      !QUITTING.load(std::memory_order_acquire)) {
    event.prevent_close();
    window.hide();
  } else if (event.kind == Kind::Unfocused && window.label() == "vessa-popover") {
    window.hide();
  }
}

}  // namespace app_lib::companion
