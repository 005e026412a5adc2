#pragma once
// The one reader of call arguments, for the app's commands, the plugins and the shell's own
// operations, with the dispatcher's exact error texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "invoke.hpp"
#include "result.hpp"

namespace shell::args {

/// A JSON reader's description of a value that is not of the wanted type.
std::string type_mismatch(const json& value, std::string_view expected);

/// The raw member for a key: its value, nothing when absent, or the failure text.
Result<std::optional<json>> member(const Invoke& call, std::string_view key);

/// The answer text for an argument that cannot be read.
std::string invalid(std::string_view key, std::string_view command, std::string_view reason);
/// The same, naming a plugin operation as the page wrote it ("read_dir" of "plugin:fs|read_dir").
std::string invalid(std::string_view key, const Invoke& call, std::string_view reason);

/// The operation name of a call: the part after "|" for a plugin, the whole name for a command.
std::string operation_of(const Invoke& call);

/// The call's JSON arguments: the payload object, or for a byte payload the object carried in
/// its Lumora-Args header. Anything else reads as an empty object.
json arguments(const Invoke& call);

/// The refusal of a call that holds a NUL in its name or in any string of its arguments (member
/// names included): the system stops at a NUL, so a check of the whole text would judge another
/// path, name or address than the one used. Members that carry content (`data`, `value`, `body`,
/// `text`, `message`, `payload`, `defaults`) are free text and pass whole.
std::optional<std::string> nul_refusal(const Invoke& call);

template <typename T>
struct Reader;  // specialised per argument type below

/// Extracts one argument; on failure the text is the full invalid-arguments error.
template <typename T>
Result<T> get(const Invoke& call, std::string_view key) {
  auto m = member(call, key);
  if (!m) return Result<T>::failure(invalid(key, call.command, m.error()));
  const std::optional<json>& value = m.value();
  if constexpr (Reader<T>::optional) {
    if (!value || value->is_null()) return T{};
  } else if (!value) {
    return Result<T>::failure(
        invalid(key, call.command,
                "command " + call.command + " missing required key " + std::string(key)));
  }
  std::string reason;
  auto read = Reader<T>::read(*value, reason);
  if (!read) return Result<T>::failure(invalid(key, call.command, reason));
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
struct Reader<Channel> {
  static constexpr bool optional = false;
  static std::optional<Channel> read(const json& v, std::string& why);
};

/// A channel argument bound to the calling web view.
Result<Channel> channel(const Invoke& call, std::string_view key);

/// Members of an object already read (a plugin's arguments or its options), where absent and
/// null both mean not given: a required string or unsigned number, or optional members.
Result<std::string> text(const Invoke& call, const json& args, std::string_view key);
Result<std::uint64_t> number(const Invoke& call, const json& args, std::string_view key);
Result<std::optional<bool>> flag(const Invoke& call, const json& args, std::string_view key);
Result<std::optional<std::string>> maybe_text(const Invoke& call, const json& args,
                                              std::string_view key);
Result<std::optional<std::uint64_t>> maybe_number(const Invoke& call, const json& args,
                                                  std::string_view key);
/// An object member, or an empty object when it is absent or null.
Result<json> options(const Invoke& call, const json& args, std::string_view key);

}  // namespace shell::args
