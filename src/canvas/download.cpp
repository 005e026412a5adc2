/*
 * Downloads one course file in two stages: an API lookup that carries the token, then a fetch from
 * the file host that doesn't. canvas_download() reads the arguments and the site, then hands the
 * work to a network task, where download() settles the folder before it sends anything. Each hop
 * of the fetch passes download_url_ok() before it is requested. The bytes go to a part file, which
 * is committed to its final name only after the exchange has ended well.
 */
#include "canvas/download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <system_error>
#include <utility>

#include "args.hpp"
#include "canvas/dest.hpp"
#include "canvas/request.hpp"
#include "canvas/transport.hpp"
#include "net/part_file.hpp"
#include "settings.hpp"
#include "shell/log.hpp"
#include "shell/plugins/atomic_file.hpp"
#include "text.hpp"

namespace app_lib::canvas {
namespace fs = std::filesystem;
namespace {

constexpr int kMaxRedirects = 5;
constexpr std::string_view kUnexpectedHost = "Canvas sent a download link to an unexpected host";
constexpr std::string_view kTooLarge = "That file is larger than 200 MB";

// The platform's user content, its file gateway, a cloud object store and a cloud CDN.
constexpr std::string_view kFileHostSuffixes[] = {".canvas-user-content.com", ".inscloudgate.net",
                                                  ".amazonaws.com", ".cloudfront.net"};
// Pins the length of each suffix, so a slip while editing the table stops the build.
static_assert(kFileHostSuffixes[0].size() == 24 && kFileHostSuffixes[1].size() == 17 &&
              kFileHostSuffixes[2].size() == 14 && kFileHostSuffixes[3].size() == 15);

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string system_text(int code) { return std::system_category().message(code); }

std::string write_failed(int code) { return "Couldn't write the file (" + system_text(code) + ")"; }

std::string returned(long status) {
  return "Canvas returned " + std::to_string(status) + " for the file download";
}

// An unsigned decimal with an optional leading "+", or nothing.
std::optional<std::uint64_t> content_length(std::string_view text) {
  // from_chars takes no plus sign, so it is removed first.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text has to be digits: "12, 12" gives nothing, as does a number beyond 64 bits. The
  // caller then relies on its own count of the bytes.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

using net::PartFile;

}  // namespace

nlohmann::ordered_json DownloadResult::to_json() const {
  nlohmann::ordered_json out;
  out["path"] = path;
  out["bytes"] = bytes;
  out["content_type"] = content_type;
  return out;
}

// Both sides are lower-cased, so case never decides. Each suffix starts with a dot and needs
// something before it: "x.cloudfront.net" matches, "cloudfront.net" and "xcloudfront.net" don't.
bool allowed_download_host(std::string_view host, std::string_view site_host) {
  std::string h = lower(host);
  if (h == lower(site_host)) return true;
  if (allowed_canvas_host(h)) return true;
  for (auto suffix : kFileHostSuffixes)
    if (h.size() > suffix.size() && h.ends_with(suffix)) return true;
  return false;
}

// `password` is tested for presence, so an empty one is refused too. The refused host goes into
// the message, except when there is none to name.
shell::Status download_url_ok(const Address& url, std::string_view site_host) {
  const shell::Url& u = url.parts;
  if (u.host.empty()) return shell::Status::failure(std::string(kUnexpectedHost));
  if (u.scheme != "https" || !u.username.empty() || u.password ||
      !allowed_download_host(u.host, site_host))
    return shell::Status::failure(std::string(kUnexpectedHost) + " (" + u.host + ")");
  return {};
}

// data_dir is set besides the allowed list so that download() can close off the rest of the data
// folder, even when the notes folder contains it.
DownloadRoots download_roots(const shell::App& app) {
  DownloadRoots roots;
  if (auto vault = settings::vault_root(app)) roots.allowed.push_back(*vault);
  const fs::path& data = app.paths().data_dir;
  if (!data.empty()) {
    fs::path folder = data / kDownloadsFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);  // a root that is missing is skipped by the check
    roots.allowed.push_back(folder);
    roots.data_dir = data;
  }
  return roots;
}

shell::Result<DownloadResult> download(const Address& base, const std::string& token,
                                       std::uint64_t file_id, const fs::path& dest_dir,
                                       const std::optional<std::string>& filename,
                                       const DownloadRoots& roots) {
  using R = shell::Result<DownloadResult>;
  // From here on the canonical folder is used, not dest_dir, so the later checks and the write
  // concern the same place.
  auto dest = confine_dest(dest_dir, roots.allowed);
  if (!dest) return R::failure(dest.error());
  if (roots.data_dir) {
    // The application data folder holds files that steer the back end (approved calendar
    // hosts, the provider choice, the voice pack): only its downloads folder takes downloads.
    std::error_code ec;
    fs::path data = fs::canonical(*roots.data_dir, ec);
    // Both sides are canonical, as is_under() needs. With the notes folder at /home/u and data at
    // /home/u/app, /home/u/app/x passes confine_dest() but is refused here, while
    // /home/u/app/downloads/x is accepted.
    if (!ec && is_under(dest.value(), data)) {
      fs::path mine = fs::canonical(*roots.data_dir / kDownloadsFolder, ec);
      if (ec || !is_under(dest.value(), mine)) return R::failure(std::string(kOutsideRoots));
    }
  }

  std::string id = std::to_string(file_id);
  auto record = request(base, token, "GET", "/api/v1/files/" + id, {});
  if (!record) return R::failure(record.error());
  // request() reports an HTTP error status as an answer, not as a failure, so the status has to be
  // judged here.
  if (record->status == 401)
    return R::failure("Canvas rejected the token (401). Check it in Settings or make a new one.");
  if (record->status < 200 || record->status > 299)
    return R::failure("Canvas returned " + std::to_string(record->status) + " for files/" + id);

  const json& file = record->body;
  // Gives an empty text for a missing key, a value of another type or a body that is no object, so
  // the record's shape needs no further checks.
  auto text_of = [&](const char* key) {
    if (!file.is_object()) return std::string();
    auto it = file.find(key);
    return it != file.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  std::string url = text_of("url");
  // contains() has to come first: operator[] on a const object is undefined for a missing key.
  bool locked = file.is_object() && file.contains("locked") && file["locked"].is_boolean() &&
                file["locked"].get<bool>();
  // A record without a usable URL gets the same answer as one marked locked.
  if (locked || url.empty()) return R::failure("That file is locked in Canvas");
  if (file.is_object() && file.contains("size")) {
    const json& size = file["size"];
    // Stops a file that is too large before the fetch starts. A missing or odd size passes, as the
    // byte count in on_data has the last word. Exactly 209715200 bytes is still allowed.
    if (size.is_number_unsigned() && size.get<std::uint64_t>() > kMaxDownloadBytes)
      return R::failure(std::string(kTooLarge));
  }
  // A name given by the caller wins over the record's, and both are sanitised, so `name` is one
  // path component that can be joined to the folder.
  std::string name = sanitize_filename(filename ? *filename : text_of("display_name"), file_id);
  // A fallback from the record, replaced by the file host's Content-Type header when that is
  // readable.
  std::string content_type = text_of("content-type");

  auto client = client_builder().read_timeout(std::chrono::seconds(25)).build();
  if (!client) return R::failure(client.error());
  auto first = Address::parse(url);
  if (!first) return R::failure(std::string(kUnexpectedHost));

  const fs::path final_path = dest.value() / name;
  const fs::path part_path = shell::plugins::temporary_sibling(final_path);
  const std::string& site_host = base.parts.host;
  Address hop = std::move(*first);
  // Lives outside the loop so that it counts over all hops: five redirects are followed, the sixth
  // ends the download.
  int redirects = 0;
  auto started = std::chrono::steady_clock::now();
  for (;;) {
    // Runs for the first URL and again after each redirect, so an allowed host can't pass the
    // download on to one that isn't.
    if (auto ok = download_url_ok(hop, site_host); !ok) return R::failure(ok.error());

    std::optional<std::string> stop;  // the answer that ended the exchange early
    std::optional<Address> next;
    long status = 0;
    std::uint64_t count = 0;
    // One part per hop, all with the same path. create() is called only after a 2xx head has
    // passed its checks, so a redirect or an error status doesn't start a file.
    PartFile part(part_path);
    // Records the answer and returns false, the value with which both callbacks end the exchange.
    auto halt = [&](std::string answer) {
      stop = std::move(answer);
      return false;
    };
    auto on_head = [&](const net::Head& head) {
      status = head.status;
      if (status >= 300 && status <= 399) {
        auto location = header_str(head, "Location");
        if (!location || ++redirects > kMaxRedirects) return halt(returned(status));
        next = hop.resolve(*location);
        return next ? false : halt(std::string(kUnexpectedHost));
      }
      if (status < 200 || status > 299) return halt(returned(status));
      if (auto length = header_str(head, "Content-Length")) {
        auto n = content_length(*length);
        // Only a shortcut: a missing, unreadable or too small length still meets the count in
        // on_data.
        if (n && *n > kMaxDownloadBytes) return halt(std::string(kTooLarge));
      }
      if (auto type = header_str(head, "Content-Type")) content_type = *type;
      // Done as late as possible, right before the part is created, because the folder may have
      // changed during the lookup and the redirects.
      if (!refuse_symlink_or_dir(final_path)) return halt(std::string(kOutsideRoots));
      if (int err = part.create()) return halt(write_failed(err));
      return true;
    };
    auto on_data = [&](std::string_view piece) {
      // Counted before writing, so the piece that crosses the limit is never written.
      count += piece.size();
      if (count > kMaxDownloadBytes) return halt(std::string(kTooLarge));
      if (int err = part.write(piece)) return halt(write_failed(err));
      return true;
    };

    net::Request get;
    // Only the URL is set: the token has no place in a request to the file host.
    get.url = hop.text;
    auto streamed = client->stream(get, on_head, on_data);
    if (!streamed) {
      return R::failure("Couldn't reach " + hop.parts.host + " (" +
                        net::reason(streamed.failure()) + ")");
    }
    // `stop` is looked at before `next` and the commit, so an exchange that was halted never leads
    // to a finished file.
    if (stop) return R::failure(*stop);
    if (next) {
      hop = std::move(*next);
      continue;
    }
    // Covers an exchange that ended without creating a part, which leaves nothing to commit.
    if (!part.created()) return R::failure(returned(status));
    if (int err = part.commit(final_path)) return R::failure(write_failed(err));

    auto ms = net::elapsed_ms(started, std::chrono::steady_clock::now());
    // Logs the file id and the size; the download URL and the file name stay out of the log.
    shell::log::target("app_lib::canvas")
        ->info("GET files/{} download {} {}ms {}B", id, status, ms.count(), count);
    // The path is made valid UTF-8 for the JSON answer, so for an unusual folder name it can
    // differ from the bytes on disk.
    return DownloadResult{text::to_utf8_lossy(final_path.string()), count, content_type};
  }
}

// Arguments, settings and token are read before the task starts, so their errors are answered at
// once. The task owns what it needs and doesn't capture `call`, a reference that may not outlive
// this function.
void canvas_download(shell::Invoke& call) {
  auto file_id = args::get<std::uint64_t>(call, "fileId");
  if (!file_id) return call.responder->error(file_id.error());
  auto dest_dir = args::get<std::string>(call, "destDir");
  if (!dest_dir) return call.responder->error(dest_dir.error());
  auto filename = args::get<std::optional<std::string>>(call, "filename");
  if (!filename) return call.responder->error(filename.error());
  auto found = site(call.app->paths(), secrets::keychain());
  if (!found) return call.responder->error(found.error());
  call.app->runtime().spawn_network([app = call.app, responder = call.responder,
                                     found = std::move(found.value()), id = file_id.value(),
                                     dest = std::move(dest_dir.value()),
                                     name = std::move(filename.value())] {
    auto done = download(found.base, found.token, id, fs::path(dest), name, download_roots(*app));
    if (!done) return responder->error(done.error());
    responder->json(json(done->to_json()));
  });
}

}  // namespace app_lib::canvas
