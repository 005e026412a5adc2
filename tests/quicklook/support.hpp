/*
 * Serves attachments from a map of names to bytes. read turns away names that is_attachment_name
 * rejects before it looks in the map, so a file put under such a name can't be read.
 */
#pragma once
// Attachments held in memory, for tests that need no preview folder.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "quicklook/pictures.hpp"

namespace quicklook_test {

class MemoryAttachments final : public app_lib::quicklook::Attachments {
 public:
  MemoryAttachments() = default;
  MemoryAttachments(std::initializer_list<std::pair<const std::string, std::string>> files)
      : files_(files) {}

  void put(std::string name, std::string bytes) { files_[std::move(name)] = std::move(bytes); }

  std::optional<std::string> read(std::string_view name) const override {
    ++reads;
    if (!app_lib::quicklook::is_attachment_name(name)) return std::nullopt;
    const auto it = files_.find(std::string(name));
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }

  // Counts refused and failed reads too; mutable because read is const.
  mutable int reads = 0;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace quicklook_test
