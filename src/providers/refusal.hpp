#pragma once
// What a provider's refusal (any status outside 200 to 299) comes down to: a message, an
// optional code and a status in which a rejected key always reads 401.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "providers/provider.hpp"

namespace app_lib::providers {

struct Refusal {
  /// At most 500 characters.
  std::string message;
  /// The provider's error code or type, or "billing".
  std::optional<std::string> code;
  std::uint16_t status = 0;
};

/// Reads a refusal body in the provider's shape; never fails.
Refusal refusal(Provider provider, std::uint16_t status, std::string_view body);

/// The detail word of a failed key check: "billing", "rejected" or "status:<status>".
std::string check_detail(Provider provider, std::uint16_t status, std::string_view body);

/// The first `count` characters of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t count);

}  // namespace app_lib::providers
