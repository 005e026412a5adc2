/*
 * Downloads the voice's files into the pack folder and tells whether they are all there.
 * download() claims the single running slot, takes a snapshot of the sources, skips files already
 * in place and hands the rest to fetch() one by one. fetch() follows redirects by hand, so that
 * each address passes url_ok() first, and hashes the bytes as they arrive in a temporary file. A
 * file reaches its final name after its digest matched, which is why the later presence checks
 * look at size alone. Cancelling works through one shared flag that the transfer polls.
 */
#include "voice/pack.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>

#include "args.hpp"
#include "net.hpp"
#include "net/part_file.hpp"
#include "shell/app.hpp"
#include "shell/log.hpp"
#include "shell/url.hpp"
#include "voice/engine/engine.hpp"

namespace app_lib::voice::pack {
namespace fs = std::filesystem;

// Set by voice_download_cancel() and cleared when a download starts, so a cancel sent while
// nothing runs does not affect the next one.
std::atomic<bool> DOWNLOAD_CANCEL{false};

namespace {

// Three redirects are followed and the fourth is refused.
constexpr int kMaxRedirects = 3;
constexpr std::uint64_t kProgressStep = 256 * 1024;

// Two downloads would write the same temporary files, and each would check only the pieces it
// received itself; so the process runs one at a time.
std::atomic<bool> running{false};

std::shared_ptr<spdlog::logger> logger() { return shell::log::target("app_lib::voice::pack"); }

std::mutex& sources_lock() {
  static std::mutex lock;
  return lock;
}

// Hands out the shared pointer itself by reference, so sources_lock() must be held while it is
// read or replaced.
std::shared_ptr<const Sources>& installed() {
  static std::shared_ptr<const Sources> s = std::make_shared<const Sources>(released_sources());
  return s;
}

std::string system_text(int code) { return std::system_category().message(code); }

std::string write_failed(int code) {
  return "Couldn't write the voice (" + system_text(code) + ")";
}

shell::json progress(std::uint64_t received) {
  return shell::json{
      {"kind", "progress"}, {"received", std::min(received, kPackBytes)}, {"total", kPackBytes}};
}

// A file counts as there when it is a regular file of its expected size, or of any size when
// the size is not known in advance.
bool in_place(const fs::path& pack, const PackFile& row) {
  // The error_code overloads make a missing or unreadable file count as absent instead of
  // throwing.
  std::error_code ec;
  const fs::path path = pack / row.local;
  if (!fs::is_regular_file(path, ec)) return false;
  // A size of 0 in the table means the size is not known in advance.
  if (row.size == 0) return true;
  auto size = fs::file_size(path, ec);
  return !ec && size == row.size;
}

// What a received file adds to progress: a file without an expected size counts no more than
// the estimate the whole was counted with, so progress never passes the total.
std::uint64_t counted(const PackFile& row, std::uint64_t bytes) {
  return row.size ? bytes : std::min(bytes, kLexiconEstimate);
}

using net::PartFile;

// Accepts tabs and printable ASCII; a Location with other bytes is refused before it is parsed.
bool header_readable(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 32 && u <= 126);
  });
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string unexpected(const std::string& host) {
  return "The voice download was sent somewhere unexpected (" + host + "), so it stopped.";
}

shell::Status url_ok(const shell::Url& url, const Sources& s) {
  const std::string host = lower(url.host);
  // Host names ignore case. The file domain is matched with a leading dot, so a host that merely
  // ends in the same letters does not pass, and neither does the bare domain unless it is also one
  // of the two named hosts. An empty file domain turns that rule off.
  const bool known = host == lower(s.model_host) || host == lower(s.raw_host) ||
                     (!s.file_domain.empty() && host.size() > s.file_domain.size() + 1 &&
                      host.ends_with("." + lower(s.file_domain)));
  if (url.scheme != "https" || !url.username.empty() || url.password || !known)
    return shell::Status::failure(unexpected(url.host));
  return {};
}

net::ClientBuilder builder_for(const Sources& s) {
  net::ClientBuilder b = net::client_builder();
  b.read_timeout(s.read_timeout);
  // Any one of the test settings confines the client to loopback, so extra roots are not accepted
  // on a client that can reach other machines.
  if (s.loopback_only || !s.test_roots.empty() || !s.loopback_hosts.empty()) {
    b.loopback_only();
    if (!s.test_roots.empty()) b.test_roots(s.test_roots);
    for (const auto& [host, port] : s.loopback_hosts) b.resolve(host, port, {"127.0.0.1"});
  }
  return b;
}

// Holds references to locals of download() and must not outlive that call.
struct Fetch {
  const net::Client& client;
  const Sources& sources;
  const fs::path& pack;
  const std::function<void(const shell::json&)>& send;
};

// Fetches one file of the table into place; answers the bytes it took.
shell::Result<std::uint64_t> fetch(const Fetch& f, const PackFile& row, std::uint64_t running) {
  using R = shell::Result<std::uint64_t>;
  const std::string& base =
      row.source == Source::Model ? f.sources.model_base : f.sources.lexicon_base;
  auto first = shell::Url::parse(base + "/" + row.remote);
  if (!first) return R::failure("The voice download address could not be read.");
  shell::Url hop = std::move(*first);
  // Kept outside the loop so the count covers the whole chain of redirects.
  int redirects = 0;
  const fs::path final_path = f.pack / row.local;
  // A file of unknown size still has a ceiling, so an endless answer cannot fill the disk.
  const std::uint64_t limit = row.size ? row.size : kUnsizedLimit;
  const auto started = std::chrono::steady_clock::now();

  for (;;) {
    // Runs for the first address and again for each redirect target, before any request goes out.
    if (auto ok = url_ok(hop, f.sources); !ok) return R::failure(ok.error());

    // The part file, digest and counters start afresh for each hop, so nothing from a redirect
    // answer mixes into the file.
    PartFile part(part_path(final_path));
    std::optional<std::string> stop;
    std::optional<shell::Url> next;
    long status = 0;
    std::uint64_t count = 0, reported = 0;
    crypto_hash_sha256_state digest;
    crypto_hash_sha256_init(&digest);
    // Keeps the message for the user and returns false, which ends the stream. After the stream,
    // `stop` means refused, `next` means redirected, and a stop with neither means cancelled.
    auto halt = [&](std::string answer) {
      stop = std::move(answer);
      return false;
    };
    auto on_head = [&](const net::Head& head) {
      status = head.status;
      if (status >= 300 && status <= 399) {
        auto location = head.header("Location");
        if (!location || !header_readable(*location))
          return halt("The voice download moved and did not say where.");
        if (++redirects > kMaxRedirects)
          return halt("The voice download redirected too many times.");
        // Resolved against the current hop, since a Location may be relative.
        next = hop.resolve(*location);
        return next ? false : halt("The voice download moved somewhere unreadable.");
      }
      if (status < 200 || status > 299) {
        return halt("The voice download answered " + std::to_string(status) + " for " + row.local +
                    ".");
      }
      // Created once a 2xx status is seen, so a redirect or an error answer leaves no part file
      // behind.
      if (int err = part.create(/*replace=*/true, 0644)) return halt(write_failed(err));
      return true;
    };
    auto on_data = [&](std::string_view piece) {
      if (DOWNLOAD_CANCEL.load(std::memory_order_seq_cst)) return halt("Stopped.");
      count += piece.size();
      // Tested before the write, so the piece that crosses the limit is not stored.
      if (count > limit) return halt(row.local + " was larger than expected, so it was not kept.");
      crypto_hash_sha256_update(&digest, reinterpret_cast<const unsigned char*>(piece.data()),
                                piece.size());
      if (int err = part.write(piece)) return halt(write_failed(err));
      if (count - reported >= kProgressStep) {
        reported = count;
        // `running` here is the byte count before this file, not the flag of the same name above.
        f.send(progress(running + counted(row, count)));
      }
      return true;
    };

    net::Request get;
    get.url = hop.text;
    // Also while nothing arrives, so a stalled server does not hold a cancel for a minute.
    get.stop = [] { return DOWNLOAD_CANCEL.load(std::memory_order_seq_cst); };
    auto streamed = f.client.stream(get, on_head, on_data);
    auto ms = net::elapsed_ms(started, std::chrono::steady_clock::now());
    if (!streamed) {
      net::log_failure(*logger(), "GET", row.local, ms, streamed.failure());
      const std::string why = net::reason(streamed.failure());
      // With a head received the server was reached and the transfer broke midway; without one the
      // connection itself failed.
      if (streamed.failure().head) return R::failure("The voice download broke off (" + why + ")");
      return R::failure("Couldn't reach the voice download (" + why + ")");
    }
    net::log_status(*logger(), "GET", row.local, status, ms);
    // The specific message goes first, because a halted stream also counts as stopped and would
    // otherwise be reported as a plain cancel.
    if (stop) return R::failure(*stop);
    if (streamed->stopped && !next) return R::failure("Stopped.");
    if (next) {
      hop = std::move(*next);
      continue;
    }
    // The stream ended without a halt or a redirect, yet no head was ever accepted, so there is
    // nothing to check.
    if (!part.created()) return R::failure("The voice download broke off (no answer)");
    if (int err = part.flush()) return R::failure(write_failed(err));

    unsigned char bytes[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&digest, bytes);
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    // sodium_bin2hex writes lowercase, so the digests in the table must be lowercase too. For a
    // file of unknown size the digest alone decides.
    if (hex != row.digest || (row.size && count != row.size)) {
      logger()->warn("voice pack: {} arrived as {} ({} bytes), expected {}", row.local, hex, count,
                     row.digest);
      return R::failure(row.local + " did not match what Lumora expects, so it was not kept.");
    }
    // The checks above must stay ahead of this: once the file has its final name, its digest is
    // not looked at again here.
    if (int err = part.commit(final_path)) return R::failure(write_failed(err));
    return count;
  }
}

}  // namespace

// Callers get a snapshot: replacing the sources later does not change the set a running download
// holds.
std::shared_ptr<const Sources> sources() {
  std::lock_guard hold(sources_lock());
  return installed();
}

void use_test_sources(Sources s) {
  std::lock_guard hold(sources_lock());
  installed() = std::make_shared<const Sources>(std::move(s));
}

shell::Result<fs::path> data_folder(const shell::App& app) {
  const fs::path& data = app.paths().data_dir;
  if (data.empty()) {
    return shell::Result<fs::path>::failure(
        "Couldn't find Lumora's data folder (neither HOME nor XDG_DATA_HOME is set)");
  }
  return data;
}

bool ready(const fs::path& data_dir) {
  const fs::path pack = engine::pack_folder(data_dir);
  auto s = sources();
  return std::all_of(s->files.begin(), s->files.end(),
                     [&](const PackFile& row) { return in_place(pack, row); });
}

// Unsized files are counted at the estimate, not at their real size, to match how the total was
// made up.
std::uint64_t bytes_present(const fs::path& pack, const std::vector<PackFile>& files) {
  std::uint64_t sum = 0;
  for (const auto& row : files)
    if (in_place(pack, row)) sum += row.size ? row.size : kLexiconEstimate;
  return sum;
}

fs::path part_path(const fs::path& file) {
  std::string extension = file.extension().string();
  // "us_gold.json" becomes "us_gold.json.part"; a name without an extension, such as "model",
  // becomes "model.bin.part".
  if (extension.empty() || extension == ".") extension = ".bin";
  fs::path out = file;
  out.replace_extension(extension + ".part");
  return out;
}

shell::Status url_ok(const std::string& address, const Sources& s) {
  auto url = shell::Url::parse(address);
  if (!url) return shell::Status::failure(unexpected(""));
  return url_ok(*url, s);
}

shell::Status download(const fs::path& data_dir,
                       const std::function<void(const shell::json&)>& send) {
  bool idle = false;
  // Claims the slot in one atomic step, so of two simultaneous calls one is turned away.
  if (!running.compare_exchange_strong(idle, true))
    return shell::Status::failure(std::string(kAlreadyDownloading));
  // Frees the slot on each way out, exceptions included. It is declared after the claim so that a
  // refused call does not free the slot of the one running.
  struct Done {
    ~Done() { running.store(false); }
  } done;
  // Must follow the claim: a refused second call would otherwise wipe a cancel meant for the
  // running download.
  DOWNLOAD_CANCEL.store(false, std::memory_order_seq_cst);

  const fs::path pack = engine::pack_folder(data_dir);
  std::error_code ec;
  fs::create_directories(pack / "voices", ec);
  if (ec) return shell::Status::failure("Couldn't make the voice folder (" + ec.message() + ")");

  auto s = sources();
  auto client = builder_for(*s).build();
  if (!client) return shell::Status::failure(client.error());

  std::uint64_t count = bytes_present(pack, s->files);
  send(progress(count));
  Fetch f{client.value(), *s, pack, send};
  for (const auto& row : s->files) {
    // A retry after a failure resumes file by file; whatever was already committed is not fetched
    // again.
    if (in_place(pack, row)) continue;
    auto took = fetch(f, row, count);
    if (!took) return shell::Status::failure(took.error());
    count += counted(row, took.value());
  }
  // The estimates can leave the sum short of the total, so the end is reported in full.
  send(progress(kPackBytes));
  send(shell::json{{"kind", "done"}});
  return {};
}

void voice_download(shell::Invoke& call) {
  auto channel = args::channel(call, "onEvent");
  if (!channel) return call.responder->error(channel.error());
  auto data = data_folder(*call.app);
  if (!data) return call.responder->error(data.error());
  // The job carries its own copies and does not touch `call`. From here the answer comes from the
  // job, once the download has ended.
  call.app->runtime().spawn_network(
      [responder = call.responder, data = data.value(), channel = std::move(channel.value())] {
        // A page that went away does not stop the download: sends to it just fail.
        auto sent = download(data, [&](const shell::json& message) { channel.send(message); });
        if (!sent) return responder->error(sent.error());
        responder->null();
      });
}

void voice_download_cancel(shell::Invoke& call) {
  // Just raises the flag and answers at once, without waiting. The download notices it at the next
  // piece or poll, and its own call then fails with "Stopped."
  DOWNLOAD_CANCEL.store(true, std::memory_order_seq_cst);
  call.responder->null();
}

}  // namespace app_lib::voice::pack
