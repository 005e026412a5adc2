/*
 * Serves files from generated tables: a hash table of slots leads to entries, and each entry gives
 * a path and a range of one shared blob. Lookups and listings return views into that data, neither
 * copied nor decompressed. A separate page table gives the hashes that belong to a page.
 */
#include "embedded_assets.hpp"

#include <cstring>

#include "asset_data.hpp"

namespace app_lib::config {
namespace {

namespace data = asset_data;

class EmbeddedAssets : public shell::AssetTable {
 public:
  std::optional<std::span<const std::uint8_t>> find(std::string_view key) const override {
    // The mask stands in for a modulo, which needs kSlotCount to be a power of two.
    std::size_t at = data::hash(key) & (data::kSlotCount - 1);
    for (std::size_t probes = 0; probes < data::kSlotCount; ++probes) {
      std::uint32_t slot = data::kSlots[at];
      // Slots hold the entry index plus one: 1 means kEntries[0], and 0 is an empty slot that ends
      // the search.
      if (slot == 0) return std::nullopt;
      const data::Entry& e = data::kEntries[slot - 1];
      if (e.path_length == key.size() && std::memcmp(e.path, key.data(), key.size()) == 0)
        return std::span<const std::uint8_t>(data::blob() + e.offset, e.length);
      at = (at + 1) & (data::kSlotCount - 1);
    }
    return std::nullopt;
  }

  std::vector<Entry> iter() const override {
    std::vector<Entry> out;
    for (std::size_t i = 0; i < data::kEntryCount; ++i) {
      const auto& e = data::kEntries[i];
      out.push_back({std::string_view(e.path, e.path_length),
                     std::span<const std::uint8_t>(data::blob() + e.offset, e.length)});
    }
    return out;
  }

  // A key that is not a listed page gets an empty list; a listed page gets the shared hashes
  // before its own.
  std::vector<std::string> csp_hashes(std::string_view key) const override {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < data::kPageHashCount; ++i) {
      if (key != data::kPageHashes[i].path) continue;
      for (std::size_t h = 0; h < data::kShellHashCount; ++h)
        out.emplace_back(data::kShellHashes[h]);
      for (std::size_t h = 0; h < data::kPageHashes[i].count; ++h)
        out.emplace_back(data::kPageHashes[i].hashes[h]);
    }
    return out;
  }
};

}  // namespace

const shell::AssetTable& embedded_assets() {
  static const EmbeddedAssets table;
  return table;
}

}  // namespace app_lib::config
