#pragma once
// The key-value store plugin: JSON files in the application data folder, one shared store per
// file for every window, written to disk only by an explicit save.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "../../plugin.hpp"

namespace shell::plugins::store {

using ordered_json = nlohmann::ordered_json;

/// One store file's entries in memory.
class Store {
 public:
  Store(std::filesystem::path file, json defaults);

  /// Reads the file; a missing file gives the defaults, a damaged one fails and keeps the
  /// entries as they were.
  Status reload();
  /// Writes every entry to a temporary sibling and renames it over the file.
  Status save() const;

  std::optional<json> get(const std::string& key) const;
  void set(const std::string& key, json value);
  bool has(const std::string& key) const;
  bool erase(const std::string& key);
  void clear();
  /// Back to the defaults given when the store was first loaded.
  void reset();
  json keys() const;
  json values() const;
  json entries() const;
  std::size_t length() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  ordered_json defaults_;
  mutable std::mutex lock_;
  mutable std::mutex save_lock_;  // one save at a time: the temporary sibling is shared
  ordered_json entries_ = ordered_json::object();
};

class StorePlugin : public Plugin {
 public:
  StorePlugin();
  std::string name() const override { return "store"; }
  const std::vector<Operation>& operations() const override { return table_; }

 private:
  Result<std::filesystem::path> file_of(App& app, Invoke& call, const json& args);
  /// Reads the store's file the first time any window loads it.
  void load(App& app, Invoke& call);
  void get_store(App& app, Invoke& call);
  /// The store already loaded from the file, or null.
  std::shared_ptr<Store> shared(const std::filesystem::path& file);

  std::vector<Operation> table_;

  std::mutex stores_lock_;
  std::map<std::filesystem::path, std::shared_ptr<Store>> stores_;
};

std::unique_ptr<Plugin> make();

}  // namespace shell::plugins::store
