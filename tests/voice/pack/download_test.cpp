// The voice pack download against the pack's repositories played on 127.0.0.1 over TLS.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <atomic>
#include <future>

#include "../engine/pack_fixture.hpp"
#include "pack_server.hpp"
#include "support/log_capture.hpp"
#include "voice/engine/engine.hpp"
#include "voice/pack.hpp"

namespace app_lib::voice::pack {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using voice_test::content;
using voice_test::PackServer;
using voice_test::Route;
using voice_test::sha256_hex;
using voice_test::TempFolder;
using voice_test::write_all;

// A small pack with the real names: a model, five voices and four lexicons without sizes.
struct SmallPack {
  // In download order, which the tests rely on when they index the requests the server saw.
  std::vector<PackFile> files;
  // Keyed by local name. Tests may swap an entry to serve wrong bytes while the digest in the
  // table stays that of the original.
  std::map<std::string, std::string> bodies;

  // By default the ten files come to 3000 + 5 * 1000 + 4 * 200 = 8800 bytes, far below the
  // kPackBytes that progress is reported against.
  explicit SmallPack(std::size_t model_size = 3000, std::size_t voice_size = 1000,
                     std::size_t lexicon_size = 200) {
    // Size and digest are taken from the generated body, so a row and its bytes agree. An unsized
    // row stores 0, which leaves existence as the only test for a copy already on disk.
    auto add = [&](std::string local, std::string remote, std::size_t size, bool sized,
                   Source source) {
      std::string body = content(local, size);
      files.push_back({local, remote, sha256_hex(body), sized ? size : 0, source});
      // The move comes last because the hash and the size above still read the body.
      bodies[local] = std::move(body);
    };
    add("model.onnx", "onnx/model.onnx", model_size, true, Source::Model);
    for (const char* v : voice_test::kVoiceFiles) {
      std::string path = std::string("voices/") + v + ".bin";
      add(path, path, voice_size, true, Source::Model);
    }
    for (const char* l : {"us_gold.json", "us_silver.json", "gb_gold.json", "gb_silver.json"})
      add(l, l, lexicon_size, false, Source::Lexicon);
  }
};

// What the download sent, in order.
struct Events {
  // Guards sent, since the cancel and one-at-a-time tests read it while a download on another
  // thread appends.
  std::mutex lock;
  std::vector<shell::json> sent;
  // The returned function keeps a pointer to this object, so the Events must outlive the download
  // it is given to.
  std::function<void(const shell::json&)> sink() {
    return [this](const shell::json& m) {
      std::lock_guard hold(lock);
      sent.push_back(m);
    };
  }
  // Returns a copy, so callers can walk it while more messages arrive. The mutex is not recursive:
  // received() and done() go through here and must not hold it themselves.
  std::vector<shell::json> all() {
    std::lock_guard hold(lock);
    return sent;
  }
  std::vector<std::uint64_t> received() {
    std::vector<std::uint64_t> out;
    for (const auto& m : all())
      if (m["kind"] == "progress") out.push_back(m["received"].get<std::uint64_t>());
    return out;
  }
  // The last message has to equal the bare done object exactly. An extra field, or anything sent
  // after it, makes this false.
  bool done() {
    auto a = all();
    return !a.empty() && a.back() == shell::json{{"kind", "done"}};
  }
};

// Each test gets a fresh data folder and server, but the sources and the cancel flag are
// process-wide, so SetUp and TearDown put those back.
class Download : public ::testing::Test {
 protected:
  // The cancel tests leave the flag set, and this keeps it from reaching the next test.
  void SetUp() override { DOWNLOAD_CANCEL = false; }
  void TearDown() override { use_test_sources(released_sources()); }

  fs::path pack() const { return engine::pack_folder(data.path); }
  void use(const Sources& s) { use_test_sources(s); }
  shell::Status run(Events& events) { return download(data.path, events.sink()); }
  // Names of the temporary files still under the pack, subfolders included. The existence check
  // matters because the directory iterator throws on a missing folder, which is the state after a
  // failure on the very first file or a wipe.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    if (!fs::exists(pack())) return out;
    for (const auto& e : fs::recursive_directory_iterator(pack()))
      if (e.path().extension() == ".part") out.push_back(e.path().filename().string());
    return out;
  }

  TempFolder data;
  PackServer server;
};

TEST_F(Download, FetchesEveryFileInOrderAndReportsProgress) {
  SmallPack small;
  Sources s = server.sources(small.files);
  server.serve_files(s, small.bodies);
  use(s);
  Events events;
  auto done = run(events);
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(events.done());
  // The last value is the fixed kPackBytes although only 8800 bytes were served, so the closing
  // report is the whole and not a sum of what arrived.
  auto received = events.received();
  EXPECT_EQ(received.front(), 0u);
  EXPECT_EQ(received.back(), kPackBytes);
  for (const auto& [local, body] : small.bodies)
    EXPECT_EQ(voice_test::read_all(pack() / local), body);
  EXPECT_TRUE(leftovers().empty());
  EXPECT_TRUE(ready(data.path));
  auto asked = server.asked();
  // Index 0 is the model, 1 to 5 the voices and 6 to 9 the lexicons, so the last request is for
  // gb_silver.json.
  ASSERT_EQ(asked.size(), 10u);
  EXPECT_EQ(asked[0], "models.test /repo/resolve/0123/onnx/model.onnx");
  EXPECT_EQ(asked[1], "models.test /repo/resolve/0123/voices/af_heart.bin");
  EXPECT_EQ(asked[9], "raw.test /data/gb_silver.json");
}

TEST_F(Download, ResumesAtTheFirstMissingOrWrongFile) {
  SmallPack small;
  Sources s = server.sources(small.files);
  server.serve_files(s, small.bodies);
  use(s);
  write_all(pack() / "model.onnx", small.bodies["model.onnx"]);
  write_all(pack() / "voices/af_heart.bin", "short");  // the wrong size: fetched again
  write_all(pack() / "us_gold.json", "anything");      // a lexicon only has to exist
  Events events;
  ASSERT_TRUE(run(events));
  // The model counts its 3000 bytes, the short voice counts nothing, and the lexicon counts the
  // flat estimate although it holds only 8 bytes.
  EXPECT_EQ(events.received().front(), 3000u + kLexiconEstimate);
  auto asked = server.asked();
  // Ten files less the model and us_gold.json, which are taken as they are.
  ASSERT_EQ(asked.size(), 8u);
  EXPECT_EQ(asked[0], "models.test /repo/resolve/0123/voices/af_heart.bin");
  EXPECT_EQ(voice_test::read_all(pack() / "us_gold.json"), "anything");
}

TEST_F(Download, WithTheWholePackInPlaceNothingIsAsked) {
  // The real table, with addresses on the local server and no routes set. A stray request would
  // get a 404 and show up in asked().
  Sources s = server.sources(released_sources().files);
  use(s);
  // The released table gives the model its real size, so only a full-size file passes as present.
  voice_test::install_pack(data.path, {.full_size_model = true});
  Events events;
  ASSERT_TRUE(run(events));
  // One report for the starting count and one for the end, both at the whole, with nothing between
  // them.
  const std::vector<shell::json> want{
      {{"kind", "progress"}, {"received", kPackBytes}, {"total", kPackBytes}},
      {{"kind", "progress"}, {"received", kPackBytes}, {"total", kPackBytes}},
      {{"kind", "done"}}};
  EXPECT_EQ(events.all(), want);
  EXPECT_TRUE(server.asked().empty());
}

TEST_F(Download, CountsWhatIsAlreadyThere) {
  const auto table = released_sources().files;
  EXPECT_EQ(bytes_present(pack(), table), 0u);
  for (const char* l : {"us_gold.json", "us_silver.json", "gb_gold.json", "gb_silver.json"})
    write_all(pack() / l, "{}");
  // Four lexicons at an estimate of 3,150,000 each; the two bytes in each file play no part.
  EXPECT_EQ(bytes_present(pack(), table), 12'600'000u);
  voice_test::write_padded_model(pack() / "model.onnx");
  fs::remove(pack() / "us_silver.json");
  fs::create_directories(pack() / "us_silver.json");  // not a regular file
  // The directory standing in for us_silver.json is not counted, which leaves the model plus three
  // estimates: 325,532,232 + 9,450,000 = 334,982,232.
  EXPECT_EQ(bytes_present(pack(), table), 325'532'232u + 3 * kLexiconEstimate);

  // Only the lexicons there: the download starts its count at their estimate.
  use(server.sources(table));
  // The model is first in the table and no route serves it, so the run ends with its 404 before it
  // gets to the directory in a lexicon's place.
  fs::remove(pack() / "model.onnx");
  Events events;
  auto failed = run(events);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "The voice download answered 404 for model.onnx.");
  EXPECT_EQ(events.received().front(), 9'450'000u);
  EXPECT_FALSE(events.done());
}

TEST_F(Download, ProgressNeverPassesTheWhole) {
  // The model and voices in place, and lexicons larger than the estimate.
  Sources s = server.sources(released_sources().files);
  std::map<std::string, std::string> bodies;
  for (auto& row : s.files) {
    // Rows with a size are the model and the voices, which are installed below and need no body
    // here.
    if (row.size) continue;
    // Each lexicon is 850,000 bytes over its estimate, 3,400,000 for the four, so a plain running
    // sum would overshoot the total.
    bodies[row.local] = content(row.local, 4'000'000);
    // The released digest cannot match made-up bytes, so the row gets the digest of what is really
    // served.
    row.digest = sha256_hex(bodies[row.local]);
  }
  server.serve_files(s, bodies);
  use(s);
  voice_test::install_pack(data.path, {.full_size_model = true, .lexicons = false});
  Events events;
  auto done = run(events);
  ASSERT_TRUE(done) << done.error();
  auto received = events.received();
  // Guards the loop below against passing on a near-empty list, and shows that reports come during
  // the bodies and not just once per file.
  ASSERT_GT(received.size(), 10u);
  for (std::size_t i = 1; i < received.size(); ++i) {
    EXPECT_LE(received[i], kPackBytes);
    EXPECT_GE(received[i], received[i - 1]);
  }
}

// Each case spoils one file of a good pack. The download must fail with the right message, leave
// neither that file nor its temporary, and keep the files fetched before it.
TEST_F(Download, FilesThatDoNotMatchAreNotKept) {
  struct Case {
    const char* name;
    std::string file;
    std::string body;  // served instead of the file's own bytes
    std::string error;
  };
  SmallPack small;
  // A body that is too short, at 999 of 1000 bytes, is told by its digest, while 1001 bytes trips
  // the size limit instead. A lexicon has no size in the table, so its limit is the general 32
  // MiB, which the 33 MiB body passes.
  const Case cases[] = {
      {"wrong digest", "voices/bf_emma.bin", content("other", 1000),
       "voices/bf_emma.bin did not match what Lumora expects, so it was not kept."},
      {"one byte short", "voices/bf_emma.bin", small.bodies["voices/bf_emma.bin"].substr(1),
       "voices/bf_emma.bin did not match what Lumora expects, so it was not kept."},
      {"one byte over", "voices/bf_emma.bin", small.bodies["voices/bf_emma.bin"] + "x",
       "voices/bf_emma.bin was larger than expected, so it was not kept."},
      {"a lexicon past 32 MiB", "gb_gold.json", std::string(33 * 1024 * 1024 + 10, 'a'),
       "gb_gold.json was larger than expected, so it was not kept."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the files kept from the previous case would count as present and would not be
    // fetched again.
    fs::remove_all(pack());
    Sources s = server.sources(small.files);
    auto bodies = small.bodies;
    bodies[c.file] = c.body;
    server.serve_files(s, bodies);
    use(s);
    lumora::testing::LogLines log;
    Events events;
    auto failed = run(events);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), c.error);
    EXPECT_FALSE(events.done());
    EXPECT_FALSE(fs::exists(pack() / c.file));
    EXPECT_TRUE(leftovers().empty());
    // The files before it stay in place.
    EXPECT_TRUE(fs::exists(pack() / "model.onnx"));
    // Only a digest mismatch is expected to log what arrived; the oversize cases are told by their
    // error alone.
    if (c.error.find("did not match") != std::string::npos) {
      EXPECT_TRUE(log.has("app_lib::voice::pack: voice pack: " + c.file + " arrived as "));
    }
  }
}

// Walks the redirect rules: at most three hops, https only, no user name, and only the pack's own
// hosts or a subdomain of the file domain. The bare file domain is refused.
TEST_F(Download, RedirectsAreFollowedOnlyWhereThePackLives) {
  SmallPack small;
  struct Case {
    const char* name;
    // Each key is "host path", split at its first space before it is handed to the server.
    std::vector<std::pair<std::string, Route>> hops;  // model host's path, then the others
    std::string error;                                // empty when the download works
  };
  const std::string model = "/repo/resolve/0123/onnx/model.onnx";
  auto to = [](std::string where) {
    return Route{.status = 302, .headers = {{"Location", std::move(where)}}};
  };
  auto origin = [&](const char* host) { return server.origin(host); };
  // The three-hop case ends in a body after exactly three redirects. In the four-hop case the
  // fourth redirect is the one refused, so /d needs no route.
  const Case cases[] = {
      {"a relative location",
       {{"models.test " + model, to("/blobs/1")},
        {"models.test /blobs/1", Route{.body = small.bodies["model.onnx"]}}},
       ""},
      {"three hops to the file service",
       {{"models.test " + model, to(origin("cdn.files.test") + "/a")},
        {"cdn.files.test /a", to("/b")},
        {"cdn.files.test /b", to("/c")},
        {"cdn.files.test /c", Route{.body = small.bodies["model.onnx"]}}},
       ""},
      {"four hops",
       {{"models.test " + model, to("/a")},
        {"models.test /a", to("/b")},
        {"models.test /b", to("/c")},
        {"models.test /c", to("/d")}},
       "The voice download redirected too many times."},
      {"another host",
       {{"models.test " + model, to(origin("elsewhere.test") + "/x")}},
       "The voice download was sent somewhere unexpected (elsewhere.test), so it stopped."},
      {"plain http",
       {{"models.test " + model, to("http://models.test/x")}},
       "The voice download was sent somewhere unexpected (models.test), so it stopped."},
      {"a user name",
       {{"models.test " + model, to("https://me@models.test/x")}},
       "The voice download was sent somewhere unexpected (models.test), so it stopped."},
      {"the domain itself",
       {{"models.test " + model, to("https://files.test/x")}},
       "The voice download was sent somewhere unexpected (files.test), so it stopped."},
      {"no location",
       {{"models.test " + model, Route{.status = 301}}},
       "The voice download moved and did not say where."},
      {"a control byte",
       {{"models.test " + model, to("/a\x01")}},
       "The voice download moved and did not say where."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(pack());
    // Paths such as /a are used by more than one case, so old routes would otherwise answer for
    // the new one.
    server.clear();
    // The server's request list survives clear(), so the count is remembered to cut out this
    // case's requests below.
    const std::size_t before = server.asked().size();
    Sources s = server.sources(small.files);
    for (const auto& [where, route] : c.hops) {
      auto space = where.find(' ');
      server.set(where.substr(0, space), where.substr(space + 1), route);
    }
    use(s);
    Events events;
    auto outcome = download(data.path, events.sink());
    auto all = server.asked();
    std::vector<std::string> asked(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    if (c.error.empty()) {
      // Only the model was served: the first voice answers 404.
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error(), "The voice download answered 404 for voices/af_heart.bin.");
      EXPECT_EQ(voice_test::read_all(pack() / "model.onnx"), small.bodies["model.onnx"]);
    } else {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error(), c.error);
      // The certificate and the loopback table both cover elsewhere.test, so a request there would
      // succeed and be recorded. Its absence shows that the address was checked before connecting.
      // Searching with rfind from position 0 tests for a prefix.
      for (const auto& a : asked) EXPECT_EQ(a.rfind("elsewhere.test", 0), std::string::npos);
    }
  }
}

TEST_F(Download, TransportFailuresSayWhere) {
  SmallPack small;
  struct Case {
    const char* name;
    Route route;
    std::string error;
  };
  const std::string body = small.bodies["model.onnx"];
  // Errors are compared as prefixes. The dropped connection's entry stops at the bracket because
  // the reason inside depends on the TLS and socket layers. The two timeouts come from the 800 ms
  // read timeout in the server's sources.
  const Case cases[] = {
      {"a status", Route{.status = 503, .body = "busy"},
       "The voice download answered 503 for model.onnx."},
      {"a dropped connection", Route{.body = body, .drop_after = 1000},
       "The voice download broke off ("},
      {"a body that stops", Route{.body = body, .stall_after = 1000},
       "The voice download broke off (timed out)"},
      {"no answer at all", Route{.silent = true}, "Couldn't reach the voice download (timed out)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(pack());
    Sources s = server.sources(small.files);
    // The model is fetched first, so one route is enough: the run fails before it asks for
    // anything else.
    server.set("models.test", "/repo/resolve/0123/onnx/model.onnx", c.route);
    use(s);
    Events events;
    auto failed = run(events);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().rfind(c.error, 0), 0u) << failed.error();
    EXPECT_TRUE(leftovers().empty());
    EXPECT_FALSE(fs::exists(pack() / "model.onnx"));
  }
}

TEST_F(Download, AFullDiskFailsTheFileAndKeepsNothingOfIt) {
  // The 256 KiB model cannot fit on the 64 KiB file system, so the write fails partway through the
  // first file.
  SmallPack small(256 * 1024);
  Sources s = server.sources(small.files);
  server.serve_files(s, small.bodies);
  use(s);
  // A 64 KiB file system over the data folder, in a mount namespace of this thread's own, so
  // nothing outside the test sees it.
  std::optional<shell::Status> outcome;
  std::string skipped;
  bool part_left = true;
  std::thread([&] {
    // Unsharing affects just the calling thread, hence the separate one. The tree is made private
    // before the mount, or the tmpfs could propagate back to the parent namespace. These calls
    // need privileges, and a refusal skips the test.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        ::mount("tmpfs", data.path.c_str(), "tmpfs", 0, "size=64k") != 0) {
      skipped = std::string("no private mount here: ") + std::strerror(errno);
      return;
    }
    Events events;
    outcome = run(events);
    // Has to be looked at here: the tmpfs is invisible to the main thread, which would see the
    // empty folder underneath.
    part_left = !leftovers().empty();
    ::umount(data.path.c_str());
  }).join();
  if (!outcome) GTEST_SKIP() << skipped;
  ASSERT_FALSE(*outcome);
  EXPECT_EQ(outcome->error(), "Couldn't write the voice (No space left on device)");
  EXPECT_FALSE(part_left);
}

TEST_F(Download, AnEarlierTemporaryFileIsReplacedAndALinkNeverFollowed) {
  SmallPack small;
  Sources s = server.sources(small.files);
  server.serve_files(s, small.bodies);
  use(s);
  write_all(data.path / "precious.txt", "keep me");
  fs::create_directories(pack() / "voices");
  // If the download opened the existing name for writing, the model's bytes would go through the
  // link and overwrite precious.txt.
  fs::create_symlink(data.path / "precious.txt", pack() / "model.onnx.part");
  // The stale file is an ordinary one, so both kinds of leftover are covered in one run.
  write_all(pack() / "voices/af_heart.bin.part", "an earlier attempt");
  Events events;
  auto done = run(events);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(voice_test::read_all(data.path / "precious.txt"), "keep me");
  EXPECT_EQ(voice_test::read_all(pack() / "model.onnx"), small.bodies["model.onnx"]);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(Download, CancelStopsAtTheNextPiece) {
  SmallPack small(2 * 1024 * 1024);
  Sources s = server.sources(small.files);
  server.serve_files(s, small.bodies);
  // Replaces the route that serve_files just set. 2 MiB in 300 KiB pieces is seven writes with six
  // pauses, about 600 ms in which to cancel.
  server.set("models.test", "/repo/resolve/0123/onnx/model.onnx",
             Route{.body = small.bodies["model.onnx"], .piece = 300 * 1024, .pause = 100ms});
  use(s);
  DOWNLOAD_CANCEL = true;  // a cancel before the start has no effect on it
  Events events;
  auto running = std::async(std::launch::async, [&] { return run(events); });
  // Waits up to two seconds for the second report. The flag is cleared at the start of a download,
  // so a cancel set too early would be lost.
  for (int i = 0; i < 100 && events.received().size() < 2; ++i) std::this_thread::sleep_for(20ms);
  ASSERT_GE(events.received().size(), 2u);
  DOWNLOAD_CANCEL = true;
  auto failed = running.get();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Stopped.");
  EXPECT_TRUE(leftovers().empty());
  EXPECT_FALSE(fs::exists(pack() / "model.onnx"));
}

TEST_F(Download, CancelReachesAStalledServer) {
  SmallPack small;
  Sources s = server.sources(small.files);
  // Well above the 800 ms default, which would otherwise end the stall as a timeout before the
  // cancel could be seen to work.
  s.read_timeout = 20s;
  server.set("models.test", "/repo/resolve/0123/onnx/model.onnx",
             Route{.body = small.bodies["model.onnx"], .stall_after = 100});
  use(s);
  Events events;
  auto started = std::chrono::steady_clock::now();
  auto running = std::async(std::launch::async, [&] { return run(events); });
  // Time for the download to start, clear the flag and reach the stall after 100 bytes.
  std::this_thread::sleep_for(300ms);
  DOWNLOAD_CANCEL = true;
  auto failed = running.get();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Stopped.");
  // Far below the 20 s read timeout and the 10 s the server holds the connection, so only the
  // cancel can have ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(Download, OneAtATime) {
  SmallPack small(1024 * 1024);
  Sources s = server.sources(small.files);
  server.serve_files(s, small.bodies);
  // Four pieces with three pauses of 150 ms keep the first download busy for about 450 ms while
  // the second is tried.
  server.set("models.test", "/repo/resolve/0123/onnx/model.onnx",
             Route{.body = small.bodies["model.onnx"], .piece = 256 * 1024, .pause = 150ms});
  use(s);
  Events first, second;
  auto running = std::async(std::launch::async, [&] { return run(first); });
  // The first progress report shows that the first download has begun; starting the second sooner
  // could let it win.
  for (int i = 0; i < 100 && first.received().empty(); ++i) std::this_thread::sleep_for(10ms);
  auto refused = run(second);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kAlreadyDownloading);
  // A refused call must not send anything, or its listener would take another download's state for
  // its own.
  EXPECT_TRUE(second.all().empty());
  auto done = running.get();
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(voice_test::read_all(pack() / "model.onnx"), small.bodies["model.onnx"]);
  // Once it is over, the next one runs.
  Events third;
  // All files are in place by now, so this run mainly shows that the first one gave up its turn.
  EXPECT_TRUE(run(third));
}

TEST(Pack, ReadyNeedsEveryFileAtItsSize) {
  TempFolder data;
  const fs::path pack = engine::pack_folder(data.path);
  EXPECT_FALSE(ready(data.path));
  voice_test::install_pack(data.path, {.full_size_model = true});
  EXPECT_TRUE(ready(data.path));
  // A finished model under its temporary name does not count, so an interrupted download cannot
  // look ready.
  fs::rename(pack / "model.onnx", pack / "model.onnx.part");
  EXPECT_FALSE(ready(data.path));
  fs::rename(pack / "model.onnx.part", pack / "model.onnx");
  write_all(pack / "voices/bm_george.bin", voice_test::voice_file(4, 522'236));
  EXPECT_FALSE(ready(data.path));
  // Each fault is undone before the next is made, so every false result has one cause.
  write_all(pack / "voices/bm_george.bin", voice_test::voice_file(4));
  fs::remove(pack / "gb_silver.json");
  EXPECT_FALSE(ready(data.path));
  // A link to a regular file counts as the file.
  write_all(data.path / "elsewhere.json", "{}");
  fs::create_symlink(data.path / "elsewhere.json", pack / "gb_silver.json");
  EXPECT_TRUE(ready(data.path));
}

// The temporary name adds .part after the whole file name and keeps the folder. A name with no
// extension gets .bin first, so voices/plain becomes voices/plain.bin.part.
TEST(Pack, TemporaryNames) {
  struct Case {
    const char* file;
    const char* part;
  } cases[] = {{"model.onnx", "model.onnx.part"},
               {"voices/bf_emma.bin", "voices/bf_emma.bin.part"},
               {"gb_gold.json", "gb_gold.json.part"},
               {"voices/plain", "voices/plain.bin.part"}};
  for (const auto& c : cases) EXPECT_EQ(part_path(c.file), fs::path(c.part)) << c.file;
}

// Hosts compare without regard to case. A subdomain of hf.co passes, but hf.co itself and
// evilhf.co do not, so the match needs a dot before the domain.
TEST(Pack, AddressesThePackMayComeFrom) {
  const Sources s = released_sources();
  struct Case {
    const char* address;
    bool ok;
  } cases[] = {{"https://huggingface.co/x", true}, {"https://HuggingFace.co/x", true},
               {"https://cdn-lfs.hf.co/x", true},  {"https://raw.githubusercontent.com/x", true},
               {"https://hf.co/x", false},         {"https://evilhf.co/x", false},
               {"http://huggingface.co/x", false}, {"https://u:p@huggingface.co/x", false},
               {"https://example.com/x", false}};
  for (const auto& c : cases) EXPECT_EQ(url_ok(c.address, s).ok(), c.ok) << c.address;
  // The message names the host in lower case, however the address spelled it.
  EXPECT_EQ(url_ok("https://Example.com/x", s).error(),
            "The voice download was sent somewhere unexpected (example.com), so it stopped.");
}

}  // namespace
}  // namespace app_lib::voice::pack
