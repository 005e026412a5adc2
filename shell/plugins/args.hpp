#pragma once
// Reading a plugin operation's arguments, with the same error texts as the command dispatcher.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../invoke.hpp"
#include "../result.hpp"

namespace shell::plugins {

/// The call's JSON arguments: the payload object, or for a byte payload the object carried in
/// its Lumora-Args header. Anything else reads as an empty object.
json arguments(const Invoke& call);

/// The answer text for an argument that cannot be read.
std::string invalid(std::string_view key, const Invoke& call, std::string_view reason);

/// A required string, a required unsigned number, or optional members (absent or null is none).
Result<std::string> text(const Invoke& call, const json& args, std::string_view key);
Result<std::uint64_t> number(const Invoke& call, const json& args, std::string_view key);
Result<std::optional<bool>> flag(const Invoke& call, const json& args, std::string_view key);
Result<std::optional<std::string>> maybe_text(const Invoke& call, const json& args,
                                              std::string_view key);
Result<std::optional<std::uint64_t>> maybe_number(const Invoke& call, const json& args,
                                                  std::string_view key);
/// An object member, or an empty object when it is absent or null.
Result<json> options(const Invoke& call, const json& args, std::string_view key);

/// The plugin's operation name as the page wrote it ("read_dir" of "plugin:fs|read_dir").
std::string operation_of(const Invoke& call);

}  // namespace shell::plugins
