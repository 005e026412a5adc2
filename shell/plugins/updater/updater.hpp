#pragma once
// Self-update: check the configured manifest, download the archive for this platform, verify
// its minisign signature against the configured public key, and swap it in for the program.
//
// The manifest: {"version", "notes", "pub_date", "platforms": {"<platform key>": {"url",
// "signature"}}}, where "signature" is the base64 text of the archive's minisign signature file.
// That signature's trusted comment carries the release's version as a "version:<semver>" field,
// so an old signed archive cannot be offered under a newer version number.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "minisign.hpp"
#include "semver.hpp"
#include "shell/plugin.hpp"

namespace shell::plugins {

struct UpdaterOptions {
  /// The installed program's folder, which an update replaces; empty: the running
  /// executable's folder.
  std::filesystem::path program_dir;
  /// The executable's file name inside it; empty: the running executable's.
  std::string executable;
};

/// A release the manifest offers, as the page sees it.
struct FoundUpdate {
  updater::Version version;
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::string url;
  updater::Signature signature;
  json raw;
  std::chrono::milliseconds timeout{30000};
};

/// The updater plugin: "check", "download_and_install" and "close" (releasing a found update).
class Updater : public Plugin {
 public:
  explicit Updater(UpdaterOptions options = {});

  std::string name() const override { return "updater"; }
  Status init(App& app) override;
  const std::vector<Operation>& operations() const override { return table_; }

  /// Fetches the manifest; nothing when it offers no version newer than the running one.
  /// Blocks: run it on the network pool.
  Result<std::optional<FoundUpdate>> check(std::chrono::milliseconds timeout);
  /// Downloads the release, verifies it and swaps it in. Blocks. `on_event` gets the download's
  /// Started, Progress and Finished events as the page receives them.
  Status download_and_install(const FoundUpdate& update,
                              const std::function<void(const json&)>& on_event);

  /// Tests only: the certificate authority (PEM) of the test's own HTTPS server.
  void trust_test_authority(std::string pem) { trust_pem_ = std::move(pem); }

 private:
  /// The page's side of `check`: keeps what it found for a later install or close.
  void check_operation(App& app, Invoke& call);
  void close_operation(Invoke& call);
  void install_operation(App& app, Invoke& call);

  std::vector<Operation> table_;
  App* app_ = nullptr;
  UpdaterOptions options_;
  std::string trust_pem_;
  std::mutex lock_;
  bool installing_ = false;
  std::uint64_t next_rid_ = 1;
  std::map<std::pair<std::string, std::uint64_t>, std::shared_ptr<FoundUpdate>> found_;
};

}  // namespace shell::plugins
