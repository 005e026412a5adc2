#pragma once
// The layout of the generated asset table, shared by the build-time packer and the lookup.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace app_lib::config::asset_data {

struct Entry {
  const char* path;
  std::uint32_t path_length;
  std::uint32_t offset;
  std::uint32_t length;
};

struct PageHashes {
  const char* path;
  const char* const* hashes;
  std::size_t count;
};

/// FNV-1a over the key; the packer places each key at its hash's slot (linear probing).
constexpr std::uint64_t hash(std::string_view key) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

extern const Entry kEntries[];
extern const std::size_t kEntryCount;
extern const std::uint32_t kSlots[];  // entry index + 1, or 0 for an empty slot
extern const std::size_t kSlotCount;  // a power of two
extern const char* const kShellHashes[];
extern const std::size_t kShellHashCount;
extern const PageHashes kPageHashes[];
extern const std::size_t kPageHashCount;
const unsigned char* blob();

}  // namespace app_lib::config::asset_data
