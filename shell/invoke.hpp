#pragma once
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace shell {

// Key order is kept: answers and files list their members in the order they were written.
using json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

class App;

/// What a page sent with a call: one JSON value, or raw bytes.
using Payload = std::variant<json, Bytes>;

/// One answer to a call: a JSON value (null included), raw bytes, or an error text.
struct Answer {
  enum class Kind { Json, Bytes, Error };
  Kind kind = Kind::Json;
  json value;
  Bytes bytes;
  std::string error;

  static Answer of(json v) { return Answer{Kind::Json, std::move(v), {}, {}}; }
  static Answer of_bytes(Bytes b) { return Answer{Kind::Bytes, nullptr, std::move(b), {}}; }
  static Answer failure(std::string e) { return Answer{Kind::Error, nullptr, {}, std::move(e)}; }
};

/// The answer channel of one call. The first answer wins; a call dropped unanswered answers an
/// error, so a page is never left waiting on a call the back end forgot.
class Responder {
 public:
  explicit Responder(std::function<void(Answer)> deliver) : deliver_(std::move(deliver)) {}
  ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  void json(shell::json value) { finish(Answer::of(std::move(value))); }
  void null() { finish(Answer::of(nullptr)); }
  void bytes(Bytes data) { finish(Answer::of_bytes(std::move(data))); }
  void error(std::string text) { finish(Answer::failure(std::move(text))); }
  void finish(Answer answer);
  bool answered() const { return done_.load(std::memory_order_acquire); }

 private:
  std::function<void(Answer)> deliver_;
  std::atomic<bool> done_{false};
};

/// One named-command call, with the label of the web view that really sent it.
struct Invoke {
  std::string command;
  std::string label;
  Payload payload;
  /// The request's headers, names in lower case; a byte payload's other arguments travel here.
  std::map<std::string, std::string> headers;
  std::shared_ptr<Responder> responder;
  App* app = nullptr;
};

/// An ordered stream of messages to the one web view that created it.
class Channel {
 public:
  Channel() = default;
  Channel(App* app, std::string label, std::uint64_t id)
      : app_(app), label_(std::move(label)), id_(id) {}

  /// Sends one message; messages arrive in the order they were sent.
  bool send(const json& message) const;
  std::uint64_t id() const { return id_; }
  const std::string& label() const { return label_; }
  /// The JSON form in which a page passes a channel as an argument.
  static bool is_channel(const json& v);
  static std::uint64_t id_of(const json& v);

 private:
  App* app_ = nullptr;
  std::string label_;
  std::uint64_t id_ = 0;
};

}  // namespace shell
