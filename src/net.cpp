/*
 * Runs HTTP requests through libcurl and reports each as an answer or a classified transport
 * failure. A builder's options are copied into a State, which copies of a client share together
 * with its connections, resolved names and TLS sessions. Client::stream opens a new easy handle
 * per request and blocks in curl_easy_perform while the header, body and progress callbacks fill
 * one Exchange on its stack; send is stream with a sink that collects the body. An HTTP error
 * status counts as an answer, and so does an exchange that a sink or the stop hook ended.
 */
#include "net.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "ca_bundle.hpp"

namespace app_lib::net {
namespace {

using Clock = std::chrono::steady_clock;

// build() calls this before it creates any libcurl object; call_once makes concurrent builders
// wait until the one set-up has finished.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for a negative char, which a byte above
           // 0x7F can be.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool icontains(std::string_view text, std::string_view part) {
  // std::search would find an empty part in any text. False lets stream() keep curl's detail when
  // host_of() found no host.
  if (part.empty()) return false;
  return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         }) != text.end();
}

// Gives an empty string when the URL does not parse.
std::string host_of(const std::string& url) {
  std::string host;
  CURLU* u = curl_url();
  char* part = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl_free(part);
  }
  curl_url_cleanup(u);
  // libcurl returns an IPv6 host in brackets, which getaddrinfo does not take: "[::1]" becomes
  // "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return host;
}

std::string with_query(CURL* h, const Request& request) {
  std::string url = request.url;
  char sep = url.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : request.query) {
    char* k = curl_easy_escape(h, key.data(), static_cast<int>(key.size()));
    char* v = curl_easy_escape(h, value.data(), static_cast<int>(value.size()));
    url += sep;
    url += k ? k : "";
    url += '=';
    url += v ? v : "";
    curl_free(k);
    curl_free(v);
    sep = '&';
  }
  return url;
}

// The resolver's own words for a name that did not resolve; curl's text names the host.
std::string resolver_message(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // A second, blocking lookup, made after curl's own has failed. If this one succeeds, curl's
  // general text is returned instead.
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (found) freeaddrinfo(found);
  // EAI_SYSTEM means that the real reason is in errno.
  if (rc == EAI_SYSTEM) return std::strerror(errno);
  if (rc != 0) return gai_strerror(rc);
  return curl_easy_strerror(CURLE_COULDNT_RESOLVE_HOST);
}

std::string os_error(long code) {
  // The GNU strerror_r may return a static text and leave buf untouched, so the returned pointer
  // is what counts.
  char buf[256];
  return strerror_r(static_cast<int>(code), buf, sizeof buf);
}

// Name lookup, TCP and TLS set-up count as connecting. A connect time-out is not listed because
// stream() tests for CURLE_OPERATION_TIMEDOUT first.
bool is_connect_phase(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

// One exchange in progress: the callbacks' shared record.
struct Exchange {
  // The three pointers borrow stream()'s arguments and are valid only within that call.
  const HeadSink* on_head = nullptr;
  const BodySink* on_data = nullptr;
  const std::function<bool()>* stop = nullptr;
  std::optional<std::chrono::milliseconds> idle;
  // Starts at creation, so the idle limit also covers connecting: with a 10-second limit, an
  // attempt still silent after 10 seconds ends before the 15-second connect limit.
  Clock::time_point last_activity = Clock::now();
  curl_off_t moved = 0;  // bytes sent and received so far
  Head head;
  bool head_done = false;
  // Marks a wanted end. A callback can stop curl only by making the transfer fail, and this flag
  // lets stream() tell that from a real failure.
  bool stopped = false;
  bool idle_expired = false;
  std::uint64_t bytes = 0;

  // Callers test head_done first, so the head sink runs once per exchange. An empty sink accepts
  // every head.
  bool finish_head() {
    head_done = true;
    head.at = Clock::now();
    if (*on_head && !(*on_head)(head)) {
      stopped = true;
      return false;
    }
    return true;
  }
};

std::string_view trim_line(std::string_view s) {
  while (!s.empty() &&
         (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// libcurl calls this once per complete header line; returning anything but the line's size aborts
// the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  std::string_view line(data, size * count);
  x->last_activity = Clock::now();
  if (x->head_done) return line.size();  // trailers
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line starts a new head (after an interim 1xx answer).
    x->head.headers.clear();
    // In "HTTP/1.1 200 OK" the first space is at index 8, so the three characters from index 9
    // give 200. A line without a space gives 0.
    auto sp = line.find(' ');
    x->head.status =
        sp == std::string_view::npos ? 0 : std::atol(std::string(line.substr(sp + 1, 3)).c_str());
    return line.size();
  }
  auto text = trim_line(line);
  // The blank line ends a head. After an interim answer such as 100 the final head is still to
  // come, so head_done stays false and the next status line starts afresh.
  if (text.empty()) {
    if (x->head.status >= 100 && x->head.status < 200) return line.size();
    return x->finish_head() ? line.size() : 0;
  }
  auto colon = text.find(':');
  if (colon != std::string_view::npos) {
    x->head.headers.emplace_back(std::string(trim_line(text.substr(0, colon))),
                                 std::string(trim_line(text.substr(colon + 1))));
  }
  return line.size();
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* x = static_cast<Exchange*>(user);
  size_t n = size * count;
  x->last_activity = Clock::now();
  // Sinks rely on seeing the head before any body, so a head still open is closed here.
  if (!x->head_done && !x->finish_head()) return 0;
  // Counted before the sink runs, so a piece that the sink refuses is still included in
  // Streamed::bytes.
  x->bytes += n;
  if (*x->on_data && !(*x->on_data)(std::string_view(data, n))) {
    x->stopped = true;
    return 0;
  }
  return n;
}

// libcurl also calls this while connecting and when nothing moves, about once a second, so the
// stop hook and the idle limit work without any data. A nonzero result aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto* x = static_cast<Exchange*>(user);
  if (*x->stop && (*x->stop)()) {
    x->stopped = true;
    return 1;
  }
  // Both counters are running totals, so a changed sum means that bytes moved in either direction.
  // A long upload thus keeps the exchange alive while the server is silent.
  if (down + up != x->moved) {
    x->moved = down + up;
    x->last_activity = Clock::now();
  }
  if (x->idle && Clock::now() - x->last_activity > *x->idle) {
    x->idle_expired = true;
    return 1;
  }
  return 0;
}

bool is_loopback(const curl_sockaddr& a) {
  if (a.family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&a.addr);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (a.family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a.addr);
    if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

// The one text form of an address, so "::FFFF:a.b.c.d" and "[::ffff:a.b.c.d]" compare equal.
std::optional<std::string> canonical_address(std::string_view text) {
  if (text.size() > 2 && text.front() == '[' && text.back() == ']')
    text = text.substr(1, text.size() - 2);
  std::string s(text);
  char out[INET6_ADDRSTRLEN] = {0};
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1 && inet_ntop(AF_INET, &v4, out, sizeof out))
    return std::string(out);
  if (inet_pton(AF_INET6, s.c_str(), &v6) == 1 && inet_ntop(AF_INET6, &v6, out, sizeof out))
    return std::string(out);
  return std::nullopt;
}

// Prints with inet_ntop as canonical_address() does, so open_socket() can compare the two as plain
// strings.
std::optional<std::string> address_of(const sockaddr* sa) {
  char out[INET6_ADDRSTRLEN] = {0};
  if (sa->sa_family == AF_INET &&
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, out, sizeof out))
    return std::string(out);
  if (sa->sa_family == AF_INET6 &&
      inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, out, sizeof out))
    return std::string(out);
  return std::nullopt;
}

// Frees the list at the end of its scope. libcurl keeps only the pointer, so the list must outlive
// the transfer that uses it.
struct Slist {
  curl_slist* list = nullptr;
  ~Slist() { curl_slist_free_all(list); }
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

}  // namespace

struct Client::State {
  explicit State(const ClientBuilder& b)
      : user_agent(b.user_agent_),
        connect_timeout(b.connect_timeout_),
        total_timeout(b.total_timeout_),
        idle_timeout(b.idle_timeout_),
        roots(b.roots_ ? *b.roots_ : std::string(built_in_roots())),
        loopback_only(b.loopback_only_),
        direct(b.direct_) {
    for (const auto& pin : b.pins_) pins.add(pin);
    if (b.only_to_) {
      // Set even before an address has parsed: if none of the entries is a valid address, the list
      // stays empty and every new connection is refused.
      only_to.emplace();
      for (const auto& a : *b.only_to_)
        if (auto c = canonical_address(a)) only_to->push_back(*c);
    }
  }
  // The share goes first, while the mutexes its callbacks use still exist. It is null if
  // curl_share_init failed.
  ~State() {
    if (share) curl_share_cleanup(share);
  }

  // The kind of shared data is the index, so each kind has its own mutex. Read access locks as
  // exclusively as write access.
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<State*>(user)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<State*>(user)->locks[data].unlock();
  }
  // Gets the numeric address curl is about to connect to, after lookup or pins, so the limits
  // apply to the address and not to the name. If both limits are set, both must hold.
  static curl_socket_t open_socket(void* user, curlsocktype, curl_sockaddr* address) {
    const auto* state = static_cast<State*>(user);
    if (state->loopback_only && !is_loopback(*address)) return CURL_SOCKET_BAD;
    if (state->only_to) {
      auto text = address_of(&address->addr);
      if (!text ||
          std::find(state->only_to->begin(), state->only_to->end(), *text) == state->only_to->end())
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps the socket from being inherited by programs this process starts.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  }

  std::string user_agent;
  std::chrono::milliseconds connect_timeout;
  std::optional<std::chrono::milliseconds> total_timeout;
  std::optional<std::chrono::milliseconds> idle_timeout;
  std::string roots;
  bool loopback_only;
  Slist pins;
  bool direct = false;
  std::optional<std::vector<std::string>> only_to;
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

std::optional<std::string> Head::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (iequals(key, name)) return value;
  return std::nullopt;
}

ClientBuilder& ClientBuilder::timeout(std::chrono::milliseconds total) {
  total_timeout_ = total;
  return *this;
}

ClientBuilder& ClientBuilder::read_timeout(std::chrono::milliseconds idle) {
  idle_timeout_ = idle;
  return *this;
}

ClientBuilder& ClientBuilder::resolve(std::string host, std::uint16_t port,
                                      std::vector<std::string> addresses) {
  std::string pin = host + ":" + std::to_string(port) + ":";
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i) pin += ',';
    bool v6 = addresses[i].find(':') != std::string::npos && addresses[i].front() != '[';
    pin += v6 ? "[" + addresses[i] + "]" : addresses[i];
  }
  pins_.push_back(std::move(pin));
  return *this;
}

ClientBuilder& ClientBuilder::test_roots(std::string pem) {
  roots_ = std::move(pem);
  return *this;
}

ClientBuilder& ClientBuilder::loopback_only() {
  loopback_only_ = true;
  return *this;
}

ClientBuilder& ClientBuilder::direct() {
  direct_ = true;
  return *this;
}

ClientBuilder& ClientBuilder::connect_only_to(std::vector<std::string> addresses) {
  only_to_ = std::move(addresses);
  return *this;
}

shell::Result<Client> ClientBuilder::build() const {
  global_init();
  auto state = std::make_shared<Client::State>(*this);
  state->share = curl_share_init();
  if (!state->share) return shell::Result<Client>::failure("failed to create the HTTP client");
  // One pool of connections, names and TLS sessions per client.
  CURLSHcode rc = curl_share_setopt(state->share, CURLSHOPT_LOCKFUNC, &Client::State::lock);
  if (rc == CURLSHE_OK)
    rc = curl_share_setopt(state->share, CURLSHOPT_UNLOCKFUNC, &Client::State::unlock);
  // The callbacks get a raw pointer to the State, whose address stays the same because copies of
  // the client hold the same shared_ptr.
  if (rc == CURLSHE_OK) rc = curl_share_setopt(state->share, CURLSHOPT_USERDATA, state.get());
  // Sharing starts only once the lock callbacks are in place. After an error the remaining steps
  // are skipped, so the first error is the one reported.
  for (auto data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION})
    if (rc == CURLSHE_OK) rc = curl_share_setopt(state->share, CURLSHOPT_SHARE, data);
  if (rc != CURLSHE_OK) return shell::Result<Client>::failure(curl_share_strerror(rc));
  return Client(std::move(state));
}

ClientBuilder client_builder() { return ClientBuilder(); }

shell::Result<Client> client(std::chrono::milliseconds total) {
  return client_builder().timeout(total).build();
}

Outcome<Response> Client::send(const Request& request) const {
  std::string body;
  auto streamed = stream(request, {}, [&body](std::string_view chunk) {
    body.append(chunk);
    return true;
  });
  if (!streamed) return streamed.failure();
  return Response{std::move(streamed->head), std::move(body)};
}

Outcome<Streamed> Client::stream(const Request& request, const HeadSink& on_head,
                                 const BodySink& on_data) const {
  const State& s = *state_;
  CURL* h = curl_easy_init();
  if (!h) return Failure{Failure::Kind::Other, {"failed to start the request"}, std::nullopt};
  Exchange x;
  x.on_head = &on_head;
  x.on_data = &on_data;
  x.stop = &request.stop;
  x.idle = s.idle_timeout;
  // Declared outside the handle's lifetime because libcurl writes into it during the transfer.
  // Still empty afterwards means that curl gave no detail.
  char error[CURL_ERROR_SIZE] = {0};

  std::string url = with_query(h, request);
  curl_easy_setopt(h, CURLOPT_SHARE, s.share);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(h, CURLOPT_USERAGENT, s.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connect_timeout.count()));
  if (s.total_timeout)
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(s.total_timeout->count()));
  // Keeps libcurl from using signals for time-outs, which would affect the whole multi-threaded
  // process.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  // Without this, a proxy's answer to CONNECT would reach on_header, and its blank line would
  // close the head before the server's own answer.
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Only the embedded roots: no bundle file or folder of the system.
  curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  // The PEM text is not copied; it stays valid because the client's State owns it for the whole
  // call.
  curl_blob roots{const_cast<char*>(s.roots.data()), s.roots.size(), CURL_BLOB_NOCOPY};
  curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &roots);
  if (s.pins.list) curl_easy_setopt(h, CURLOPT_RESOLVE, s.pins.list);
  // An empty proxy overrides the proxy variables of the environment.
  if (s.direct) curl_easy_setopt(h, CURLOPT_PROXY, "");
  if (s.only_to || s.loopback_only) {
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Client::State::open_socket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, state_.get());
  }

  Slist headers;
  for (const auto& [name, value] : request.headers) headers.add(name + ": " + value);
  // A name without a value removes curl's own Expect header, so an upload does not wait for a 100
  // answer.
  headers.add("Expect:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);

  // A GET with a body takes the last branch: its body is set as for a POST, and CUSTOMREQUEST puts
  // the GET back. A HEAD request ignores its body.
  if (request.method == "GET" && !request.body) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else {
    if (request.method != "POST")
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.body || request.method == "POST") {
      const std::string& b = request.body ? *request.body : std::string();
      // The size must come before COPYPOSTFIELDS, which copies that many bytes, including any zero
      // bytes. A copy is needed because b ends with this block.
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(b.size()));
      curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, b.c_str());
    }
  }

  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &x);
  // Progress calls are off by default; without this line neither the stop hook nor the idle limit
  // would work.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &x);

  CURLcode code = curl_easy_perform(h);
  // A body-less answer calls no body sink; its head is over all the same.
  if (code == CURLE_OK && !x.head_done && !x.finish_head()) x.stopped = true;

  Failure failure;
  // A wanted stop makes curl report an error, so the flag outranks the code. If the stop came
  // before the head was complete, the returned head may still have status 0.
  if (code == CURLE_OK || x.stopped) {
    curl_easy_cleanup(h);
    return Streamed{std::move(x.head), x.bytes, x.stopped};
  }
  // An idle expiry reaches curl as a callback abort, so only the flag shows that it was a
  // time-out.
  if (x.idle_expired || code == CURLE_OPERATION_TIMEDOUT) {
    failure.kind = Failure::Kind::Timeout;
    failure.causes.push_back(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
  } else {
    failure.kind = is_connect_phase(code) ? Failure::Kind::Connect : Failure::Kind::Other;
    std::string host = host_of(url);
    std::string detail = error;
    if (code == CURLE_COULDNT_RESOLVE_HOST) {
      failure.causes.push_back(resolver_message(host));
    } else if (code == CURLE_COULDNT_CONNECT) {
      long os = 0;
      curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &os);
      // Without a system error the causes stay empty, and reason() says "connection failed".
      if (os != 0) failure.causes.push_back(os_error(os));
    } else if (!detail.empty() && !icontains(detail, host)) {
      // curl's detail is used only when it does not mention the host, since reason() carries the
      // text into the log.
      failure.causes.push_back(detail);
    } else {
      failure.causes.push_back(curl_easy_strerror(code));
    }
  }
  // A head that was only partly read is left out.
  if (x.head_done) failure.head = std::move(x.head);
  // Comes after the CURLINFO_OS_ERRNO query, which needs the live handle.
  curl_easy_cleanup(h);
  return failure;
}

std::string reason(const Failure& failure) {
  if (failure.kind == Failure::Kind::Timeout) return "timed out";
  // Causes run from the outermost inwards, so the last one is the most specific.
  if (!failure.causes.empty()) return failure.causes.back();
  if (failure.kind == Failure::Kind::Connect) return "connection failed";
  return "request failed";
}

std::string_view built_in_roots() { return kBuiltInRoots; }

void log_status(spdlog::logger& log, std::string_view method, std::string_view label, long status,
                std::chrono::milliseconds elapsed) {
  log.info("{} {} {} {}ms", method, label, status, elapsed.count());
}

void log_failure(spdlog::logger& log, std::string_view method, std::string_view label,
                 std::chrono::milliseconds elapsed, const Failure& failure) {
  log.info("{} {} transport-error {}ms ({})", method, label, elapsed.count(), reason(failure));
}

std::chrono::milliseconds elapsed_ms(Clock::time_point from, Clock::time_point to) {
  // The cast cuts off fractions: 12.9 ms becomes 12.
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

}  // namespace app_lib::net
