/*
 * Reads a call's arguments for plugin operations. They are first gathered into one JSON object,
 * from the payload or a header; the typed readers then take single keys from it and return either
 * a value or a message naming the key and the operation. Required readers fail on an absent key,
 * while optional ones succeed with an empty value.
 */
#include "args.hpp"

#include "../assets.hpp"

namespace shell::plugins {
namespace {

// An explicit null counts as absent, so the optional readers accept it and the required ones
// report a missing key.
std::optional<json> member(const json& args, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  return *it;
}

std::string missing(const Invoke& call, std::string_view key) {
  return invalid(key, call,
                 "command " + operation_of(call) + " missing required key " + std::string(key));
}

}  // namespace

json arguments(const Invoke& call) {
  if (auto* j = std::get_if<json>(&call.payload)) return j->is_object() ? *j : json::object();
  // A call whose payload is not JSON carries its arguments percent-encoded in this header.
  auto it = call.headers.find("lumora-args");
  if (it == call.headers.end()) return json::object();
  // Parsing without exceptions yields a discarded value on bad JSON, which is not an object and so
  // becomes an empty one.
  json parsed = json::parse(percent_decode(it->second), nullptr, false);
  return parsed.is_object() ? parsed : json::object();
}

std::string operation_of(const Invoke& call) {
  // "plugin:fs|read_file" gives "read_file"; a command without a bar is used whole.
  auto bar = call.command.find('|');
  return bar == std::string::npos ? call.command : call.command.substr(bar + 1);
}

std::string invalid(std::string_view key, const Invoke& call, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + operation_of(call) +
         "`: " + std::string(reason);
}

Result<std::string> text(const Invoke& call, const json& args, std::string_view key) {
  auto v = member(args, key);
  if (!v) return Result<std::string>::failure(missing(call, key));
  if (!v->is_string()) return Result<std::string>::failure(invalid(key, call, "expected a string"));
  return v->get<std::string>();
}

Result<std::uint64_t> number(const Invoke& call, const json& args, std::string_view key) {
  auto v = member(args, key);
  if (!v) return Result<std::uint64_t>::failure(missing(call, key));
  // A positive integer stored as signed passes; -1, 2.5 and even 2.0 are refused.
  if (!v->is_number_integer() ||
      (v->is_number_integer() && !v->is_number_unsigned() && v->get<std::int64_t>() < 0))
    return Result<std::uint64_t>::failure(invalid(key, call, "expected an unsigned number"));
  return v->get<std::uint64_t>();
}

Result<std::optional<bool>> flag(const Invoke& call, const json& args, std::string_view key) {
  auto v = member(args, key);
  if (!v) return std::optional<bool>();
  if (!v->is_boolean())
    return Result<std::optional<bool>>::failure(invalid(key, call, "expected a boolean"));
  return std::optional<bool>(v->get<bool>());
}

Result<std::optional<std::string>> maybe_text(const Invoke& call, const json& args,
                                              std::string_view key) {
  auto v = member(args, key);
  if (!v) return std::optional<std::string>();
  if (!v->is_string())
    return Result<std::optional<std::string>>::failure(invalid(key, call, "expected a string"));
  return std::optional<std::string>(v->get<std::string>());
}

Result<std::optional<std::uint64_t>> maybe_number(const Invoke& call, const json& args,
                                                  std::string_view key) {
  // Absence is settled first, since the required reader would report it as an error.
  if (!member(args, key)) return std::optional<std::uint64_t>();
  auto n = number(call, args, key);
  if (!n) return Result<std::optional<std::uint64_t>>::failure(n.error());
  return std::optional<std::uint64_t>(n.value());
}

Result<json> options(const Invoke& call, const json& args, std::string_view key) {
  auto v = member(args, key);
  if (!v) return json::object();
  if (!v->is_object()) return Result<json>::failure(invalid(key, call, "expected an object"));
  return *v;
}

}  // namespace shell::plugins
