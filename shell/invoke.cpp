/*
 * Delivers a call's answer at most once, with an error if its Responder dies unanswered, and
 * passes channel messages on to the app.
 */
#include "invoke.hpp"

#include "app.hpp"

namespace shell {

Responder::~Responder() {
  if (!answered()) finish(Answer::failure("the command ended without an answer"));
}

void Responder::finish(Answer answer) {
  bool expected = false;
  // Of several threads answering at once, one flips the flag and delivers; the others return here.
  if (!done_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return;
  if (deliver_) deliver_(std::move(answer));
}

bool Channel::send(const json& message) const {
  if (!app_) return false;
  return app_->send_channel(label_, id_, message);
}

bool Channel::is_channel(const json& v) {
  if (!v.is_object() || v.size() != 1 || !v.contains("__channel__")) return false;
  const auto& id = v["__channel__"];
  return id.is_number_unsigned() || (id.is_number_integer() && id.get<std::int64_t>() >= 0);
}

std::uint64_t Channel::id_of(const json& v) { return v["__channel__"].get<std::uint64_t>(); }

}  // namespace shell
