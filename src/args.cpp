/*
 * Turns the JSON arguments of an invoked command into typed C++ values, with error texts that say
 * what was found and what was wanted. member() picks one key out of the payload, and a Reader
 * specialisation converts a value: an empty outer optional means failure, and only then is `why`
 * written. The texts use Rust's type names, such as u32 and usize.
 */
#include "args.hpp"

#include <cmath>
#include <limits>

namespace app_lib::args {
namespace {

// Names the kind of a value for an error text, adding the value itself for booleans, numbers and
// strings. Strings go through dump(), so they come out quoted and escaped.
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
    // Binary and discarded values end here.
    default:
      return "value";
  }
}

// The shared range check of the unsigned readers. An integer outside U is an "invalid value",
// while a float, even 1.0, is an "invalid type" like a string or null.
template <typename U>
std::optional<U> read_unsigned(const json& v, std::string& why, std::string_view name) {
  // Tested first because is_number_integer() is true for unsigned values too, and reading one
  // above the int64 maximum as signed would make it negative.
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    // For u32, 4294967295 is returned and 4294967296 gives "invalid value: integer `4294967296`,
    // expected u32".
    if (n <= std::numeric_limits<U>::max()) return static_cast<U>(n);
    why = "invalid value: " + describe(v) + ", expected " + std::string(name);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    // Positive numbers may be held as signed; only a negative one is out of range.
    auto n = v.get<std::int64_t>();
    // The sign is tested before the cast, which would turn -1 into 18446744073709551615.
    if (n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<U>::max())
      return static_cast<U>(n);
    why = "invalid value: " + describe(v) + ", expected " + std::string(name);
    return std::nullopt;
  }
  why = type_mismatch(v, name);
  return std::nullopt;
}

}  // namespace

std::string type_mismatch(const json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

// An absent key and a null value stay distinct: the first gives an empty optional, the second an
// optional that holds a JSON null. A payload that is no object counts as having no keys, but a
// bytes payload is an error.
shell::Result<std::optional<json>> member(const shell::Invoke& call, std::string_view key) {
  if (std::holds_alternative<shell::Bytes>(call.payload)) {
    return shell::Result<std::optional<json>>::failure(
        "command " + call.command + " expected a value for key " + std::string(key) +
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

// The outer optional tells whether reading worked, the inner one is the value. A null is a type
// mismatch here, so this never returns an empty inner optional.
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

// Index wraps a std::size_t, which can be the same type as std::uint64_t; the wrapper gives it a
// reader of its own, whose errors say usize.
std::optional<Index> Reader<Index>::read(const json& v, std::string& why) {
  auto n = read_unsigned<std::size_t>(v, why, "usize");
  if (!n) return std::nullopt;
  return Index{*n};
}

std::optional<double> Reader<double>::read(const json& v, std::string& why) {
  if (v.is_number()) return v.get<double>();
  why = type_mismatch(v, "f64");
  return std::nullopt;
}

std::optional<std::optional<float>> Reader<std::optional<float>>::read(const json& v,
                                                                       std::string& why) {
  // Integers are accepted as well as floats. The value is rounded to float precision.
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

std::optional<std::vector<std::string>> Reader<std::vector<std::string>>::read(const json& v,
                                                                               std::string& why) {
  if (!v.is_array()) {
    why = type_mismatch(v, "a sequence");
    return std::nullopt;
  }
  std::vector<std::string> out;
  // One bad item fails the whole list, and the error describes that item, not its position. An
  // empty array gives an empty list.
  for (const auto& item : v) {
    if (!item.is_string()) {
      why = type_mismatch(item, "a string");
      return std::nullopt;
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Reads a list such as [["a","1"],["b","2"]]. Pairs are appended in order, so a repeated key stays
// as a second pair.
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
    // The length is settled before item[0] and item[1] are read, since indexing a const array past
    // its end is undefined.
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

// Accepts every value, null included, so `why` is left alone.
std::optional<json> Reader<json>::read(const json& v, std::string&) { return v; }

// The JSON carries only an id, so the channel made here has no app and no label; channel() below
// supplies them.
std::optional<shell::Channel> Reader<shell::Channel>::read(const json& v, std::string& why) {
  if (shell::Channel::is_channel(v)) return shell::Channel(nullptr, {}, shell::Channel::id_of(v));
  why = type_mismatch(v, "a channel");
  return std::nullopt;
}

// Reads the id through the reader above, then builds a second channel bound to the app and label
// of the call. Commands that want a bound channel need this rather than a plain get().
shell::Result<shell::Channel> channel(const shell::Invoke& call, std::string_view key) {
  auto c = get<shell::Channel>(call, key);
  if (!c) return c;
  return shell::Channel(call.app, call.label, c->id());
}

}  // namespace app_lib::args
