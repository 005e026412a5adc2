/*
 * Reads typed arguments out of a page's call and words the errors when they do not fit. The
 * arguments come from the JSON payload or, for a bytes payload, from a header. Each `Reader`
 * converts one value and leaves its reason in `why`; the wrappers add the key and the operation
 * name to that reason. `nul_refusal` is the check to run before a command reads its arguments.
 * Absence and a wrong type are kept apart: the optional readers accept the first and refuse the
 * second.
 */
#include "args.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "assets.hpp"
#include "bounded_json.hpp"

namespace shell::args {
namespace {

// Names the value's type, with the value itself for scalars: 7 reads "integer `7`". Arrays and
// objects are named without their contents, which keeps messages short.
std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case json::value_t::string:
      return "string " + v.dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

template <typename U>
std::optional<U> read_unsigned(const json& v, std::string& why, std::string_view name) {
  // `why` is written on failure only. For a u32, 4294967295 passes and 4294967296 gives "invalid
  // value: integer `4294967296`, expected u32"; 5.0 is held as a float and is refused as the wrong
  // type.
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    if (n <= std::numeric_limits<U>::max()) return static_cast<U>(n);
    why = "invalid value: " + describe(v) + ", expected " + std::string(name);
    return std::nullopt;
  }
  // This test is true for unsigned values as well, so it must come second: a number above the
  // signed maximum would otherwise turn negative.
  if (v.is_number_integer()) {
    // Positive numbers may be held as signed; only a negative one is out of range.
    auto n = v.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<U>::max())
      return static_cast<U>(n);
    why = "invalid value: " + describe(v) + ", expected " + std::string(name);
    return std::nullopt;
  }
  why = type_mismatch(v, name);
  return std::nullopt;
}

// Keys whose values are free content and may hold NUL characters. A name added here exempts the
// values under it at every depth that is searched.
constexpr std::array<std::string_view, 7> kContent = {"data",    "value",   "body",    "text",
                                                      "message", "payload", "defaults"};

// Searches nested values depth first. A NUL in a key counts even when the key is a content key;
// the value under a content key is skipped whole. So a NUL in the value of "path" is found and one
// in the value of "data" is not.
bool holds_nul(const json& v) {
  if (v.is_string()) return v.get_ref<const std::string&>().find('\0') != std::string::npos;
  if (v.is_array()) {
    for (const auto& item : v)
      if (holds_nul(item)) return true;
    return false;
  }
  if (!v.is_object()) return false;
  for (const auto& [key, item] : v.items()) {
    if (key.find('\0') != std::string::npos) return true;
    bool content = std::find(kContent.begin(), kContent.end(), key) != kContent.end();
    if (!content && holds_nul(item)) return true;
  }
  return false;
}

// An explicit null counts as absent here, whereas `member` returns it as a value.
std::optional<json> present(const json& args, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  return *it;
}

std::string missing(const Invoke& call, std::string_view key) {
  return invalid(key, call,
                 "command " + operation_of(call) + " missing required key " + std::string(key));
}

// A typed member of an object, with the reader's reason when it is of another type.
template <typename T>
Result<std::optional<T>> typed(const Invoke& call, const json& args, std::string_view key) {
  auto v = present(args, key);
  // Absence is a success holding an empty optional; only a value of the wrong type is a failure.
  if (!v) return std::optional<T>();
  std::string why;
  auto read = Reader<T>::read(*v, why);
  if (!read) return Result<std::optional<T>>::failure(invalid(key, call, why));
  return std::optional<T>(std::move(*read));
}

template <typename T>
Result<T> required(const Invoke& call, const json& args, std::string_view key) {
  auto v = typed<T>(call, args, key);
  if (!v) return Result<T>::failure(v.error());
  // Turns the absence that `typed` accepts into the missing-key error.
  if (!v.value()) return Result<T>::failure(missing(call, key));
  return std::move(*v.value());
}

}  // namespace

std::string type_mismatch(const json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

std::string invalid(std::string_view key, const Invoke& call, std::string_view reason) {
  return invalid(key, operation_of(call), reason);
}

// "plugin:fs|read" gives "read"; a command without a bar is returned whole.
std::string operation_of(const Invoke& call) {
  auto bar = call.command.find('|');
  return bar == std::string::npos ? call.command : call.command.substr(bar + 1);
}

// With a bytes payload the arguments travel percent-encoded in a header. Whatever is not an object
// becomes an empty one, so callers can look up keys without testing the type.
json arguments(const Invoke& call) {
  if (auto* j = std::get_if<json>(&call.payload)) return j->is_object() ? *j : json::object();
  auto it = call.headers.find("lumora-args");
  if (it == call.headers.end()) return json::object();
  json parsed = parse_bounded(percent_decode(it->second));
  return parsed.is_object() ? parsed : json::object();
}

// Returns the refusal text, or nothing when the call may go on. The command name is tested first
// because the later messages quote part of it.
std::optional<std::string> nul_refusal(const Invoke& call) {
  if (call.command.find('\0') != std::string::npos)
    return std::string("invalid command name: it holds a NUL character");
  const json* args = std::get_if<json>(&call.payload);
  json from_header;
  if (!args) {
    from_header = arguments(call);
    args = &from_header;
  }
  // Each NUL in the key is written as a backslash and a zero, so the message holds none itself.
  // The replacement contains no NUL, so searching again from the same position ends.
  auto refuse = [&](std::string key) {
    for (std::size_t at = key.find('\0'); at != std::string::npos; at = key.find('\0', at))
      key.replace(at, 1, "\\0");
    return invalid(key, call, "a NUL character is not allowed in a path, name or address");
  };
  // A payload such as a bare string or an array has no top-level key to blame, so the message
  // names "args".
  if (!args->is_object()) {
    if (holds_nul(*args)) return refuse("args");
    return std::nullopt;
  }
  // Applies the rule of `holds_nul` at the top level, so that the message can name the argument at
  // fault.
  for (const auto& [key, item] : args->items()) {
    bool content = std::find(kContent.begin(), kContent.end(), key) != kContent.end();
    if (key.find('\0') != std::string::npos || (!content && holds_nul(item))) return refuse(key);
  }
  return std::nullopt;
}

// Returns the raw value, null included, and leaves the type to the caller. A bytes payload is a
// failure here; the header that `arguments` reads is not consulted.
Result<std::optional<json>> member(const Invoke& call, std::string_view key) {
  if (std::holds_alternative<Bytes>(call.payload)) {
    return Result<std::optional<json>>::failure("command " + call.command +
                                                " expected a value for key " + std::string(key) +
                                                " but the IPC call used a bytes payload");
  }
  const json& args = std::get<json>(call.payload);
  if (!args.is_object()) return std::optional<json>();
  auto it = args.find(std::string(key));
  if (it == args.end()) return std::optional<json>();
  return std::optional<json>(*it);
}

std::optional<std::string> Reader<std::string>::read(const json& v, std::string& why) {
  if (v.is_string()) return v.get<std::string>();
  why = type_mismatch(v, "a string");
  return std::nullopt;
}

// The outer optional tells whether the read succeeded and the inner one carries the value, so an
// empty outer result means `why` is set. The other optional readers follow the same scheme.
std::optional<std::optional<std::string>> Reader<std::optional<std::string>>::read(
    const json& v, std::string& why) {
  auto s = Reader<std::string>::read(v, why);
  if (!s) return std::nullopt;
  return std::optional<std::string>(std::move(*s));
}

std::optional<std::uint32_t> Reader<std::uint32_t>::read(const json& v, std::string& why) {
  return read_unsigned<std::uint32_t>(v, why, "u32");
}

std::optional<std::optional<std::uint32_t>> Reader<std::optional<std::uint32_t>>::read(
    const json& v, std::string& why) {
  auto n = read_unsigned<std::uint32_t>(v, why, "u32");
  if (!n) return std::nullopt;
  return std::optional<std::uint32_t>(*n);
}

std::optional<std::uint64_t> Reader<std::uint64_t>::read(const json& v, std::string& why) {
  return read_unsigned<std::uint64_t>(v, why, "u64");
}

std::optional<Index> Reader<Index>::read(const json& v, std::string& why) {
  auto n = read_unsigned<std::size_t>(v, why, "usize");
  if (!n) return std::nullopt;
  return Index{*n};
}

// Integers are accepted too: 3 reads as 3.0.
std::optional<double> Reader<double>::read(const json& v, std::string& why) {
  if (v.is_number()) return v.get<double>();
  why = type_mismatch(v, "f64");
  return std::nullopt;
}

// The value is narrowed from double, so digits beyond float precision are rounded away.
std::optional<std::optional<float>> Reader<std::optional<float>>::read(const json& v,
                                                                       std::string& why) {
  if (v.is_number()) return std::optional<float>(static_cast<float>(v.get<double>()));
  why = type_mismatch(v, "f32");
  return std::nullopt;
}

std::optional<std::optional<bool>> Reader<std::optional<bool>>::read(const json& v,
                                                                     std::string& why) {
  if (v.is_boolean()) return std::optional<bool>(v.get<bool>());
  why = type_mismatch(v, "a boolean");
  return std::nullopt;
}

// One item of another type fails the whole list, and the reason describes that item. An empty
// array gives an empty list.
std::optional<std::vector<std::string>> Reader<std::vector<std::string>>::read(const json& v,
                                                                               std::string& why) {
  if (!v.is_array()) {
    why = type_mismatch(v, "a sequence");
    return std::nullopt;
  }
  std::vector<std::string> out;
  for (const auto& item : v) {
    if (!item.is_string()) {
      why = type_mismatch(item, "a string");
      return std::nullopt;
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

// The shape is checked before the parts are used, so `item[0]` and `item[1]` exist and are
// strings. In [["a","b"],["c"]] the second item fails with "invalid length 1, expected a tuple of
// size 2", and the first pair is dropped with it.
std::optional<Pairs> Reader<Pairs>::read(const json& v, std::string& why) {
  if (!v.is_array()) {
    why = type_mismatch(v, "a sequence");
    return std::nullopt;
  }
  Pairs out;
  for (const auto& item : v) {
    if (!item.is_array()) {
      why = type_mismatch(item, "a tuple of size 2");
      return std::nullopt;
    }
    if (item.size() != 2) {
      why = "invalid length " + std::to_string(item.size()) + ", expected a tuple of size 2";
      return std::nullopt;
    }
    for (const auto& part : item) {
      if (!part.is_string()) {
        why = type_mismatch(part, "a string");
        return std::nullopt;
      }
    }
    out.emplace_back(item[0].get<std::string>(), item[1].get<std::string>());
  }
  return out;
}

// Takes any value, null included, so there is no reason to report.
std::optional<json> Reader<json>::read(const json& v, std::string&) { return v; }

// A reader sees the value but not the call, so the channel has its id and neither application nor
// window yet; `channel` supplies both.
std::optional<Channel> Reader<Channel>::read(const json& v, std::string& why) {
  if (Channel::is_channel(v)) return Channel(nullptr, {}, Channel::id_of(v));
  why = type_mismatch(v, "a channel");
  return std::nullopt;
}

Result<Channel> channel(const Invoke& call, std::string_view key) {
  auto c = get<Channel>(call, key);
  if (!c) return c;
  // Rebuilt with the application and the label of the calling window, which the reader could not
  // know.
  return Channel(call.app, call.label, c->id());
}

}  // namespace shell::args

namespace shell::args {

Result<std::string> text(const Invoke& call, const json& args, std::string_view key) {
  return required<std::string>(call, args, key);
}

Result<std::uint64_t> number(const Invoke& call, const json& args, std::string_view key) {
  return required<std::uint64_t>(call, args, key);
}

// Uses the optional reader directly; `typed` with that type would wrap the result in one optional
// too many. `*read` removes the outer layer, which only signals success.
Result<std::optional<bool>> flag(const Invoke& call, const json& args, std::string_view key) {
  auto v = present(args, key);
  if (!v) return std::optional<bool>();
  std::string why;
  auto read = Reader<std::optional<bool>>::read(*v, why);
  if (!read) return Result<std::optional<bool>>::failure(invalid(key, call, why));
  return *read;
}

Result<std::optional<std::string>> maybe_text(const Invoke& call, const json& args,
                                              std::string_view key) {
  return typed<std::string>(call, args, key);
}

Result<std::optional<std::uint64_t>> maybe_number(const Invoke& call, const json& args,
                                                  std::string_view key) {
  return typed<std::uint64_t>(call, args, key);
}

// An absent or null value gives an empty object, so callers can look up options without a separate
// test; any other type is a failure.
Result<json> options(const Invoke& call, const json& args, std::string_view key) {
  auto v = present(args, key);
  if (!v) return json::object();
  if (!v->is_object()) return Result<json>::failure(invalid(key, call, type_mismatch(*v, "a map")));
  return *v;
}

}  // namespace shell::args
