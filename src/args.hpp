#pragma once
// Reading a command's arguments by key, with the dispatcher's exact error texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/invoke.hpp"
#include "shell/result.hpp"

namespace app_lib::args {

using shell::json;

/// A JSON reader's description of a value that is not of the wanted type.
std::string type_mismatch(const json& value, std::string_view expected);

/// The raw member for a key: its value, nothing when absent, or the failure text.
shell::Result<std::optional<json>> member(const shell::Invoke& call, std::string_view key);

/// The answer text for an argument that cannot be read.
std::string invalid(std::string_view key, std::string_view command, std::string_view reason);

template <typename T>
struct Reader;  // specialised per argument type below

/// Extracts one argument; on failure the text is the full invalid-arguments error.
template <typename T>
shell::Result<T> get(const shell::Invoke& call, std::string_view key) {
  auto m = member(call, key);
  if (!m) return shell::Result<T>::failure(invalid(key, call.command, m.error()));
  const std::optional<json>& value = m.value();
  if constexpr (Reader<T>::optional) {
    if (!value || value->is_null()) return T{};
  } else if (!value) {
    return shell::Result<T>::failure(
        invalid(key, call.command,
                "command " + call.command + " missing required key " + std::string(key)));
  }
  std::string reason;
  auto read = Reader<T>::read(*value, reason);
  if (!read) return shell::Result<T>::failure(invalid(key, call.command, reason));
  return std::move(*read);
}

template <>
struct Reader<std::string> {
  static constexpr bool optional = false;
  static std::optional<std::string> read(const json& v, std::string& why);
};
template <>
struct Reader<std::optional<std::string>> {
  static constexpr bool optional = true;
  static std::optional<std::optional<std::string>> read(const json& v, std::string& why);
};
template <>
struct Reader<std::uint32_t> {
  static constexpr bool optional = false;
  static std::optional<std::uint32_t> read(const json& v, std::string& why);
};
template <>
struct Reader<std::optional<std::uint32_t>> {
  static constexpr bool optional = true;
  static std::optional<std::optional<std::uint32_t>> read(const json& v, std::string& why);
};
template <>
struct Reader<std::uint64_t> {
  static constexpr bool optional = false;
  static std::optional<std::uint64_t> read(const json& v, std::string& why);
};
/// The unsigned index type (a machine word).
struct Index {
  std::size_t value = 0;
};
template <>
struct Reader<Index> {
  static constexpr bool optional = false;
  static std::optional<Index> read(const json& v, std::string& why);
};
template <>
struct Reader<double> {
  static constexpr bool optional = false;
  static std::optional<double> read(const json& v, std::string& why);
};
template <>
struct Reader<std::optional<float>> {
  static constexpr bool optional = true;
  static std::optional<std::optional<float>> read(const json& v, std::string& why);
};
template <>
struct Reader<std::optional<bool>> {
  static constexpr bool optional = true;
  static std::optional<std::optional<bool>> read(const json& v, std::string& why);
};
template <>
struct Reader<std::vector<std::string>> {
  static constexpr bool optional = false;
  static std::optional<std::vector<std::string>> read(const json& v, std::string& why);
};
using Pairs = std::vector<std::pair<std::string, std::string>>;
template <>
struct Reader<Pairs> {
  static constexpr bool optional = false;
  static std::optional<Pairs> read(const json& v, std::string& why);
};
/// Any JSON value, for records whose fields the owning module reads.
template <>
struct Reader<json> {
  static constexpr bool optional = false;
  static std::optional<json> read(const json& v, std::string& why);
};
template <>
struct Reader<shell::Channel> {
  static constexpr bool optional = false;
  static std::optional<shell::Channel> read(const json& v, std::string& why);
};

/// A channel argument bound to the calling web view.
shell::Result<shell::Channel> channel(const shell::Invoke& call, std::string_view key);

}  // namespace app_lib::args
