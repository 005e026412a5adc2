/*
 * Finds, downloads and installs updates on behalf of the program's callers. A check asks the
 * endpoints in turn, parses the manifest, compares versions and tests the signed comment; the
 * update it finds is kept under the caller's label and a new id. An install looks that entry up,
 * downloads the archive into memory, verifies it and only then hands it to install_archive. init
 * must run first, since both paths read the configuration through app_. lock_ guards the kept
 * updates, the id counter and the installing flag, and is not held during network or disk work.
 */
#include "updater.hpp"

#include <algorithm>

#include "http.hpp"
#include "install.hpp"
#include "shell/app.hpp"
#include "shell/bounded_json.hpp"
#include "shell/log.hpp"
#include "shell/url.hpp"

namespace shell::plugins {
namespace {

using updater::Version;

// Both bodies are collected whole in memory, so these limits, 1 MiB and 512 MiB, also bound what a
// server can make the program hold.
constexpr std::size_t kManifestLimit = 1 << 20;
constexpr std::size_t kArchiveLimit = std::size_t(512) << 20;

// Any payload that is not a JSON object counts as one without arguments. The empty object is
// static because a reference to it is returned.
const json& object_payload(const Invoke& call) {
  static const json empty = json::object();
  if (auto* j = std::get_if<json>(&call.payload); j && j->is_object()) return *j;
  return empty;
}

bool is_https(const std::string& address) {
  auto url = Url::parse(address);
  return url && url->scheme == "https" && !url->host.empty();
}

// Drops one leading "v", which the strict parser refuses, so "v1.2.0" and "1.2.0" read alike.
std::optional<Version> version_of(std::string text) {
  if (!text.empty() && text[0] == 'v') text.erase(0, 1);
  return Version::parse(text);
}

// Checks the manifest's shape and decodes the signature, but verifies nothing: check tests the
// signed comment and download_and_install the archive's bytes.
Result<FoundUpdate> parse_manifest(const std::string& body, const std::string& platform) {
  auto fail = [](const std::string& why) {
    return Result<FoundUpdate>::failure("the update manifest could not be parsed: " + why);
  };
  json j = parse_bounded(body);
  if (j.is_discarded()) return fail("expected value, it is not JSON");
  if (!j.is_object()) return fail("invalid type, expected an object");
  // Answers with an error text, or nullopt when all is well. A null counts as absent, and an
  // absent optional field leaves `out` empty.
  auto text = [&](const json& obj, const char* key, bool required,
                  std::optional<std::string>& out) -> std::optional<std::string> {
    if (!obj.contains(key) || obj[key].is_null()) {
      if (required) return std::string("missing field `") + key + "`";
      return std::nullopt;
    }
    if (!obj[key].is_string())
      return std::string("invalid type for `") + key + "`, expected a string";
    out = obj[key].get<std::string>();
    return std::nullopt;
  };
  FoundUpdate u;
  std::optional<std::string> version, url, signature;
  if (auto e = text(j, "version", true, version)) return fail(*e);
  auto parsed = version_of(*version);
  if (!parsed) return fail("the version `" + *version + "` is not a valid semver version");
  u.version = *parsed;
  if (auto e = text(j, "notes", false, u.notes)) return fail(*e);
  if (auto e = text(j, "pub_date", false, u.date)) return fail(*e);
  if (!j.contains("platforms")) return fail("missing field `platforms`");
  const json& platforms = j["platforms"];
  if (!platforms.is_object()) return fail("invalid type for `platforms`, expected an object");
  // Only this platform's entry is read, so mistakes in the entries of others do not make the
  // manifest fail.
  if (!platforms.contains(platform) || !platforms[platform].is_object())
    return Result<FoundUpdate>::failure("the platform `" + platform +
                                        "` was not found in the response `platforms` object");
  const json& entry = platforms[platform];
  if (auto e = text(entry, "url", true, url)) return fail(*e);
  if (auto e = text(entry, "signature", true, signature)) return fail(*e);
  if (!is_https(*url)) return fail("the archive's url is not an https address");
  u.url = *url;
  auto sig = updater::Signature::from_base64(*signature);
  if (!sig) return Result<FoundUpdate>::failure(sig.error());
  u.signature = sig.value();
  // The whole manifest is kept so the caller also receives fields that are not read here.
  u.raw = j;
  return u;
}

// An absent date or text is sent as an explicit null, so the keys are the same in every answer.
json release_json(std::uint64_t rid, const FoundUpdate& u) {
  return {{"rid", rid},
          {"currentVersion", u.current_version},
          {"version", u.version.text()},
          {"date", u.date ? json(*u.date) : json(nullptr)},
          {"body", u.notes ? json(*u.notes) : json(nullptr)},
          {"rawJson", u.raw}};
}

}  // namespace

Updater::Updater(UpdaterOptions options) : options_(std::move(options)) {
  // The manifest and the archive come over the network: both run on the blocking pool.
  table_ = {
      {"check", Runs::NetworkTask, [this](App& app, Invoke& call) { check_operation(app, call); },
       Grant::ByDefault},
      {"download_and_install", Runs::NetworkTask,
       [this](App& app, Invoke& call) { install_operation(app, call); }, Grant::ByDefault},
      // Releasing a found update belongs to the right to look for one.
      {"close", Runs::AtOnce, [this](App&, Invoke& call) { close_operation(call); }, Grant::Asked,
       "updater:allow-check"},
  };
}

Status Updater::init(App& app) {
  app_ = &app;
  // Taken now: once an update has been swapped in, the running executable's path is gone.
  if (options_.program_dir.empty() || options_.executable.empty()) {
    // Only the options left empty are filled in: for /opt/demo/demo the folder becomes /opt/demo
    // and the executable demo. If the link cannot be read they stay empty, and
    // download_and_install refuses later instead of init failing now.
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      if (options_.program_dir.empty()) options_.program_dir = self.parent_path();
      if (options_.executable.empty()) options_.executable = self.filename().string();
    }
  }
  return {};
}

// An empty optional means there is nothing newer, a failure that no answer could be had or
// accepted. Only transport errors and statuses outside 2xx move on to the next endpoint; once one
// delivers a manifest, its outcome is final.
Result<std::optional<FoundUpdate>> Updater::check(std::chrono::milliseconds timeout) {
  using Found = Result<std::optional<FoundUpdate>>;
  const UpdaterConfig& config = app_->context().updater;
  if (config.endpoints.empty()) return Found::failure("Updater does not have any endpoints set.");
  // Every address is checked before the first request, so one plain http entry fails the check
  // even if an earlier endpoint would have answered.
  for (const auto& endpoint : config.endpoints)
    if (!is_https(endpoint))
      return Found::failure(
          "The configured updater endpoint must use a secure protocol like `https`.");
  auto key = updater::PublicKey::from_base64(config.pubkey);
  if (!key) return Found::failure(key.error());
  auto current = version_of(app_->context().info.version);
  if (!current) return Found::failure("the running version is not a valid semver version");

  std::string last_error = "no endpoint answered";
  for (const auto& endpoint : config.endpoints) {
    // Made anew for each endpoint, so a part received before a failure does not end up in front of
    // the next server's manifest.
    std::string body;
    updater::Request request{endpoint, "update manifest", timeout};
    request.max_bytes = kManifestLimit;
    request.trust_pem = trust_pem_;
    updater::Sink sink;
    sink.on_chunk = [&body](std::span<const std::uint8_t> c) { body.append(c.begin(), c.end()); };
    auto got = updater::get(request, sink);
    if (!got) {
      last_error = got.error();
      continue;
    }
    long status = got->status;
    // 204 is the server's way to say there is no update; the remaining endpoints are not asked.
    if (status == 204) return std::optional<FoundUpdate>();
    if (status < 200 || status > 299) {
      last_error = "the server answered " + std::to_string(status);
      continue;
    }
    auto parsed = parse_manifest(body, config.platform_key);
    if (!parsed) return Found::failure(parsed.error());
    FoundUpdate u = std::move(parsed.value());
    u.current_version = app_->context().info.version;
    u.timeout = timeout;
    // Equal versions count as nothing new, and build parts are ignored: 1.2.0+2 is not offered to
    // a running 1.2.0+1.
    if (!(u.version > *current)) return std::optional<FoundUpdate>();
    // The trusted comment is signed, so the version it names is the one the archive was
    // released as; a manifest may not promise more than that.
    if (auto s = updater::verify_trusted_comment(key.value(), u.signature); !s)
      return Found::failure(s.error());
    // A missing field and one that is not a valid version end in the same failure, as neither
    // gives anything to compare with.
    auto signed_text = u.signature.trusted_field("version");
    auto signed_version = signed_text ? version_of(*signed_text) : std::nullopt;
    if (!signed_version)
      return Found::failure("the update's signature names no version, so it cannot vouch for " +
                            u.version.text());
    // A manifest offering 1.3.0 with a signature made for 1.2.0 is refused, which keeps an older
    // signed archive from being presented as a newer release.
    if (u.version > *signed_version)
      return Found::failure("the manifest offers " + u.version.text() +
                            " but the update's signature was made for " + signed_version->text());
    return std::optional<FoundUpdate>(std::move(u));
  }
  return Found::failure("Could not fetch a valid release JSON from the remote (" + last_error +
                        ")");
}

// Blocks until the update is in place or has failed, and calls on_event on the way. Only one
// install runs at a time; a second call is turned away at once and does not wait.
Status Updater::download_and_install(const FoundUpdate& update,
                                     const std::function<void(const json&)>& on_event) {
  {
    std::lock_guard lock(lock_);
    if (installing_) return Status::failure("an update is already being installed");
    installing_ = true;
  }
  // Clears the flag on every way out, exceptions included. It is declared after the flag is set,
  // so a refused second call cannot clear the flag of the install still running. Its destructor
  // can take lock_ because the block above has released it.
  struct Done {
    Updater* u;
    ~Done() {
      std::lock_guard lock(u->lock_);
      u->installing_ = false;
    }
  } done{this};

  auto key = updater::PublicKey::from_base64(app_->context().updater.pubkey);
  if (!key) return Status::failure(key.error());
  std::vector<std::uint8_t> archive;
  updater::Request request{update.url, "update archive", update.timeout};
  // The timeout then limits connecting and stalls, not the whole download, which may take far
  // longer than a manifest request.
  request.stall_timeout = true;
  request.max_bytes = kArchiveLimit;
  request.accept = "application/octet-stream";
  request.trust_pem = trust_pem_;
  updater::Sink sink;
  // Stopping here keeps an error page out of `archive` and sends no "Started" event. The transfer
  // still returns its status, which is reported further down.
  sink.on_start = [&](long status, std::optional<std::uint64_t> length) {
    if (status < 200 || status > 299) return false;
    on_event({{"event", "Started"},
              {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
    return true;
  };
  // chunkLength is the size of this piece, not a running total; the receiver has to add the pieces
  // up.
  sink.on_chunk = [&](std::span<const std::uint8_t> chunk) {
    archive.insert(archive.end(), chunk.begin(), chunk.end());
    on_event({{"event", "Progress"}, {"data", {{"chunkLength", chunk.size()}}}});
  };
  auto got = updater::get(request, sink);
  if (!got) {
    // Bytes already collected show that the transfer broke off after it began, which gets its own
    // message.
    if (archive.empty())
      return Status::failure("could not fetch the update archive: " + got.error());
    return Status::failure("the download stopped partway: " + got.error());
  }
  if (got->status < 200 || got->status > 299)
    return Status::failure("could not fetch the update archive: the server answered " +
                           std::to_string(got->status));
  // "Finished" ends the download only; the signature check and the install follow and can still
  // fail.
  on_event({{"event", "Finished"}});
  // The signature must match before the archive is unpacked, so nothing is written to disk from
  // bytes the key does not vouch for.
  if (auto s = updater::verify(key.value(), update.signature, archive); !s) return s;
  if (options_.program_dir.empty() || options_.executable.empty())
    return Status::failure("the update could not be installed: the program's folder is unknown");
  if (auto s = updater::install_archive(options_.program_dir, options_.executable, archive); !s)
    return s;
  log::target("shell::updater")->info("installed {}", update.version.text());
  return {};
}

void Updater::check_operation(App&, Invoke& call) {
  const json& args = object_payload(call);
  auto& r = *call.responder;
  std::chrono::milliseconds timeout{30000};
  // A missing or null timeout keeps the 30 seconds; zero is accepted, a negative number is not.
  if (args.contains("timeout") && !args["timeout"].is_null()) {
    if (!args["timeout"].is_number() || args["timeout"].get<double>() < 0)
      return r.error(
          "invalid args `timeout` for command `check`: expected a number of milliseconds");
    timeout = std::chrono::milliseconds(static_cast<std::int64_t>(args["timeout"].get<double>()));
  }
  auto found = check(timeout);
  if (!found) return r.error(found.error());
  if (!found.value()) return r.null();
  auto kept = std::make_shared<FoundUpdate>(std::move(*found.value()));
  std::uint64_t rid;
  {
    // Locked only after the network work is done. Ids count up and are not reused after a close,
    // and the label in the key means that an id given to one caller finds nothing for another.
    std::lock_guard lock(lock_);
    rid = next_rid_++;
    found_[{call.label, rid}] = kept;
  }
  r.json(release_json(rid, *kept));
}

namespace {

// Accepts only an unsigned JSON integer, so -1, 1.5 and "1" all count as no id.
std::optional<std::uint64_t> rid_of(const json& args) {
  if (!args.contains("rid") || !args["rid"].is_number_unsigned()) return std::nullopt;
  return args["rid"].get<std::uint64_t>();
}

}  // namespace

// Answers null even when the id is missing, unknown or already closed, so closing twice is no
// error.
void Updater::close_operation(Invoke& call) {
  if (auto rid = rid_of(object_payload(call))) {
    std::lock_guard lock(lock_);
    found_.erase({call.label, *rid});
  }
  call.responder->null();
}

void Updater::install_operation(App& app, Invoke& call) {
  const json& args = object_payload(call);
  auto& r = *call.responder;
  auto rid = rid_of(args);
  if (!rid)
    return r.error("invalid args `rid` for command `download_and_install`: expected a resource id");
  if (!args.contains("onEvent") || !Channel::is_channel(args["onEvent"]))
    return r.error("invalid args `onEvent` for command `download_and_install`: expected a channel");
  Channel channel(&app, call.label, Channel::id_of(args["onEvent"]));
  // The shared pointer is copied under the lock and used after it is released.
  // download_and_install takes lock_ itself, and a close in the meantime only drops the map's
  // share, leaving this update alive. The entry stays in the map after the install, so the same id
  // can be tried again after a failure.
  std::shared_ptr<FoundUpdate> update;
  {
    std::lock_guard lock(lock_);
    auto it = found_.find({call.label, *rid});
    if (it != found_.end()) update = it->second;
  }
  if (!update) return r.error("That update is no longer available. Check for updates again.");
  // The callback may hold `channel` by reference because the call returns only when the install
  // has ended.
  auto s = download_and_install(*update, [&channel](const json& e) { channel.send(e); });
  if (s)
    r.null();
  else
    r.error(s.error());
}

}  // namespace shell::plugins
