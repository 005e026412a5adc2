/*
 * Performs one blocking HTTPS GET with libcurl and streams the body to a sink in chunks. While
 * curl_easy_perform runs, curl calls on_header and on_write, which share a State with the limits,
 * the flags and the running result. Either callback can end the transfer early, and the flags then
 * tell get() whether that was an oversized body or the sink's own wish to stop.
 */
#include "http.hpp"

#include <curl/curl.h>

#include <mutex>

#include "shell/log.hpp"

namespace shell::plugins::updater {
namespace {

// One exists per get() call, on its stack. The borrowed pointers stay valid because the transfer
// ends before get() returns.
struct State {
  const Request* request;
  const Sink* sink;
  CURL* curl;
  bool started = false;
  bool too_big = false;
  bool stopped = false;
  Transfer transfer;
};

// Tells the sink about the response once, at the first body bytes or, for an empty body, after the
// transfer. An unknown length, -1 from curl, is passed as nullopt.
void start(State& s) {
  if (s.started) return;
  s.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(s.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  curl_easy_getinfo(s.curl, CURLINFO_RESPONSE_CODE, &s.transfer.status);
  if (s.sink->on_start &&
      !s.sink->on_start(s.transfer.status,
                        length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt))
    s.stopped = true;
}

// At the end of the final head, a declared length over the limit ends the transfer before a byte
// of the body is read.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& s = *static_cast<State*>(user);
  std::size_t n = size * count;
  // curl calls this for each header line, redirects included. Only the blank line that ends a
  // head, "\r\n" or "\n", goes further, and the status check then leaves out redirects.
  if (n > 2 || (n == 2 && data[0] != '\r') || (n == 1 && data[0] != '\n')) return n;
  long status = 0;
  curl_easy_getinfo(s.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return n;
  curl_off_t length = -1;
  curl_easy_getinfo(s.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length >= 0 && static_cast<std::uint64_t>(length) > s.request->max_bytes) {
    s.too_big = true;
    // Returning a count other than n makes curl abort.
    return 0;
  }
  return n;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& s = *static_cast<State*>(user);
  std::size_t n = size * count;
  start(s);
  if (s.stopped) return 0;
  // Catches bodies that declare no length. With a limit of 100 and 90 received, a chunk of 20
  // makes 110 and is refused whole, while a chunk of 10 still fits.
  if (s.transfer.received + n > s.request->max_bytes) {
    s.too_big = true;
    return 0;  // aborts the transfer
  }
  s.transfer.received += n;
  if (s.sink->on_chunk)
    s.sink->on_chunk(std::span<const std::uint8_t>(reinterpret_cast<std::uint8_t*>(data), n));
  return n;
}

}  // namespace

Result<Transfer> get(const Request& request, const Sink& sink) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return Result<Transfer>::failure("could not start a network request");
  State state{&request, &sink, curl};
  char error[CURL_ERROR_SIZE] = {0};
  std::string accept = "Accept: " + request.accept;
  curl_slist* headers = curl_slist_append(nullptr, accept.c_str());

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects are bound to https as well, so one leading to plain http fails.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Keeps curl from using signals for timeouts, which does not suit a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Lumora-updater");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 64L * 1024);
  // At least 1 ms, because curl takes 0 as its own default rather than as no waiting.
  long ms = static_cast<long>(std::max<std::int64_t>(1, request.timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
  // With stall_timeout a long download may outlast the timeout as long as bytes keep coming. curl
  // counts this in whole seconds, so the value is rounded up: 1500 ms becomes 2 s. Otherwise the
  // timeout bounds the whole transfer.
  if (request.stall_timeout) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (ms + 999) / 1000));
  } else {
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
  }
  curl_blob trust{};
  if (!request.trust_pem.empty()) {
    trust.data = const_cast<char*>(request.trust_pem.data());
    trust.len = request.trust_pem.size();
    trust.flags = CURL_BLOB_COPY;
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &trust);
  }

  auto began = std::chrono::steady_clock::now();
  CURLcode code = curl_easy_perform(curl);
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - began)
                     .count();
  // A stop by the sink reaches curl as a write error but is a normal outcome here.
  if (state.stopped) code = CURLE_OK;
  if (code == CURLE_OK && !state.stopped) {
    start(state);  // an empty body still has a head
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &state.transfer.status);
  }
  // curl does not copy the header list, so it can be freed only after the transfer.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);

  auto log = log::target("shell::updater");
  if (code != CURLE_OK) {
    log->info("GET {} transport-error {}ms {}B", request.label, elapsed, state.transfer.received);
    if (state.too_big)
      return Result<Transfer>::failure("the " + request.label + " is larger than " +
                                       std::to_string(request.max_bytes) + " bytes");
    // curl's error buffer usually says more than the general text for the code, which serves when
    // the buffer is empty.
    std::string why = error[0] ? error : curl_easy_strerror(code);
    return Result<Transfer>::failure(why);
  }
  log->info("GET {} {} {}ms {}B", request.label, state.transfer.status, elapsed,
            state.transfer.received);
  // An HTTP status such as 404 is still a success here; the caller must check the status.
  return state.transfer;
}

}  // namespace shell::plugins::updater
