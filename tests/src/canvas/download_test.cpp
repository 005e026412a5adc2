/*
 * Runs a Canvas file download against a TLS server on loopback and checks the result, the folders
 * on disk, the requests sent and the log. A fixture builds a throwaway home with notes, data and
 * outside folders; a test then sets routes on the platform, calls the download and inspects what
 * came of it. The download first looks up the file's record with the token, then fetches the link
 * in it without the token, following redirects. Routes must be set before the call, and setting
 * one again replaces it, which the loops over cases rely on.
 */
#include "canvas/download.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "canvas/dest.hpp"
#include "fake_platform.hpp"
#include "support/log_capture.hpp"
#include "support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using namespace canvas_testing;
using app_lib::canvas::DownloadRoots;
using app_lib::canvas::kMaxDownloadBytes;
using app_lib::canvas::kOutsideRoots;
using shell::json;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything in a folder, for checking that nothing was left behind.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that does not exist gives an empty range instead of an
  // exception, so an empty listing means no folder or nothing in it.
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

Reply redirect(int status, const std::string& location) {
  return Reply::with(status, "", {{"Location", location}});
}

// An answer that ends when the connection closes, with no length announced.
Reply until_close(std::string body, lumora::testing::HeaderList headers = {}) {
  // Without a Content-Length the size is known only by counting what arrives, which the
  // unannounced case of the size limit needs.
  std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
  for (const auto& [k, v] : headers) head += k + ": " + v + "\r\n";
  return Reply{{{head + "\r\n" + std::move(body), {}}}, false, true};
}

// The paths derive from home and members are built in declaration order, so home has to stay in
// front of them.
class CanvasDownload : public ::testing::Test {
 protected:
  CanvasDownload() {
    // The unit folder is not made here, so a successful fetch into it also shows that missing
    // folders are created.
    fs::create_directories(notes);
    fs::create_directories(data / "downloads");
    fs::create_directories(outside);
    // Writing is allowed below the two listed folders; data is passed again on its own as the
    // folder that is closed except for its downloads.
    roots = {{notes, data / "downloads"}, data};
  }

  void record(json file, int status = 200) {
    platform.on(kSite, "/api/v1/files/42", Reply::with(status, file.dump()));
  }
  // A record whose bytes lie at the path of the file host.
  void record_at(const std::string& host, const std::string& path, json extra = json::object()) {
    extra["url"] = platform.url(host, path);
    if (!extra.contains("display_name")) extra["display_name"] = "slides.pdf";
    record(extra);
  }
  shell::Result<app_lib::canvas::DownloadResult> fetch(
      const fs::path& dest, std::optional<std::string> filename = std::nullopt) {
    return app_lib::canvas::download(platform.base(), kToken, 42, dest, filename, roots);
  }
  // Only the lookup may carry the token.
  void expect_token_only_on_the_lookup() {
    for (const auto& r : platform.requests()) {
      // The target decides, not the host: a redirect can lead back to the site, and that hop must
      // go without the token too. A lookup that lacks the header fails as well.
      bool lookup = r.target.starts_with("/api/v1/files/");
      EXPECT_EQ(r.header("Authorization").has_value(), lookup)
          << r.header("Host").value_or("") << r.target;
    }
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  }

  lumora::testing::TempHome home;
  fs::path notes = fs::canonical(home.root) / "notes";
  fs::path data = fs::canonical(home.root) / "data";
  fs::path outside = fs::canonical(home.root) / "outside";
  fs::path unit = notes / "COMP1000" / "Lectures" / "Week 01";
  DownloadRoots roots;
  lumora::testing::LogLines log;
  FakePlatform platform;
};

TEST_F(CanvasDownload, LooksUpWithTheTokenAndFetchesWithoutIt) {
  // The link has a query and the route below has none, because the platform cuts the query off
  // before it looks up a route. The two content types differ so that the result shows which one is
  // taken.
  record({{"url", platform.url(kFiles, "/f/42/slides.pdf?verifier=abc")},
          {"display_name", "Week 1: Cells.pdf"},
          {"size", 9},
          {"content-type", "application/octet-stream"}});
  platform.on(kFiles, "/f/42/slides.pdf",
              Reply::with(200, "%PDF-1.7\n", {{"Content-Type", "application/pdf"}}));

  auto got = fetch(unit);
  ASSERT_TRUE(got) << got.error();
  fs::path file = unit / "Week 1: Cells.pdf";
  EXPECT_EQ(json(got->to_json()),
            json({{"path", file.string()}, {"bytes", 9}, {"content_type", "application/pdf"}}));
  EXPECT_EQ(read(file), "%PDF-1.7\n");
  EXPECT_EQ(listing(unit), std::vector<std::string>{"Week 1: Cells.pdf"});

  auto seen = platform.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/api/v1/files/42");
  EXPECT_EQ(seen[0].header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  EXPECT_EQ(seen[1].target, "/f/42/slides.pdf?verifier=abc");
  EXPECT_EQ(seen[1].header("Accept"), "*/*");
  expect_token_only_on_the_lookup();

  auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  // The elapsed time varies, so the lines are matched by their ends. The download's line gives the
  // file id in place of the link.
  EXPECT_TRUE(lines[0].starts_with("app_lib::canvas: GET /api/v1/files/42 200 ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("app_lib::canvas: GET files/42 download 200 ")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("ms 9B")) << lines[1];
}

TEST_F(CanvasDownload, FollowsFiveRedirectsAndRefusesTheSixth) {
  // Each hop moves on, across the allowed hosts, once relatively and once back to the site.
  struct Hop {
    const char* host;
    const char* path;
    int status;
  };
  // A round ends at the hop whose index equals the number of redirects. With 5, hops 0 to 4
  // redirect and /r/5 serves the bytes. With 6, /r/5 redirects as well, and that sixth redirect is
  // refused, so /r/6 with the bytes is not reached.
  const Hop hops[] = {{kFiles, "/r/0", 302}, {kSite, "/r/1", 301},   {kSite, "/r/2", 303},
                      {kGate, "/r/3", 302},  {kBucket, "/r/4", 308}, {kCdn, "/r/5", 307},
                      {kFiles, "/r/6", 302}};
  for (int redirects : {5, 6}) {
    std::size_t before = platform.requests().size();
    record_at(kFiles, "/r/0");
    for (int i = 0; i < 7; ++i) {
      const Hop& hop = hops[i];
      if (i == redirects) {
        platform.on(hop.host, hop.path, Reply::with(200, "the bytes"));
        continue;
      }
      const Hop& next = hops[(i + 1) % 7];
      // This compares pointers, which works because entries for one host use the same constant.
      // The step from /r/1 to /r/2 stays on the site, so its Location is a bare path.
      std::string location = next.host == hop.host ? next.path : platform.url(next.host, next.path);
      platform.on(hop.host, hop.path, redirect(hop.status, location));
    }

    auto got = fetch(unit);
    auto seen = platform.requests();
    if (redirects == 5) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(read(unit / "slides.pdf"), "the bytes");
      EXPECT_EQ(seen.size() - before, 7u);  // the lookup and six hops
    } else {
      ASSERT_FALSE(got);
      // 307 is the status of /r/5: a redirect too many is reported as the status that came back.
      EXPECT_EQ(got.error(), "Canvas returned 307 for the file download");
      EXPECT_EQ(seen.size() - before, 7u);  // the seventh hop is never asked
      EXPECT_EQ(seen.back().target, "/r/5");
    }
    EXPECT_EQ(listing(unit), std::vector<std::string>{"slides.pdf"});
  }
  expect_token_only_on_the_lookup();
}

TEST_F(CanvasDownload, HopsOutsideTheAllowedHostsAreRefused) {
  const std::string port = std::to_string(platform.port());
  const std::string unexpected = "Canvas sent a download link to an unexpected host";
  struct Case {
    std::string record_url;  // empty: the file host redirects with `location`
    std::optional<std::string> location;
    std::string error;
  };
  // An allowed host is not enough by itself: plain http and a user name in the link are refused
  // too, and the message then names the host without the credentials. A Location with a byte
  // outside ASCII counts as no Location, so it is reported as a plain 302, the same as a missing
  // header.
  const Case cases[] = {
      {"http://" + std::string(kFiles) + ":" + port + "/f", {}, unexpected + " (" + kFiles + ")"},
      {"not a link", {}, unexpected},
      {"https:///f", {}, unexpected},
      {"", platform.url(kForeign, "/f"), unexpected + " (" + kForeign + ")"},
      {"", "http://" + std::string(kFiles) + ":" + port + "/f", unexpected + " (" + kFiles + ")"},
      {"", "https://me:pw@" + std::string(kFiles) + ":" + port + "/f",
       unexpected + " (" + kFiles + ")"},
      {"", "https://127.0.0.1:" + port + "/f", unexpected + " (127.0.0.1)"},
      {"", "https://quenby.edu.au:" + port + "/f", unexpected + " (quenby.edu.au)"},
      {"", "http://[bad", unexpected},
      {"", "https://" + std::string(kFiles) + "/caf\xc3\xa9",
       "Canvas returned 302 for the file download"},
      {"", std::nullopt, "Canvas returned 302 for the file download"},
  };
  for (const auto& c : cases) {
    if (!c.record_url.empty()) {
      record({{"url", c.record_url}, {"display_name", "slides.pdf"}});
    } else {
      record_at(kFiles, "/start");
      platform.on(kFiles, "/start", c.location ? redirect(302, *c.location) : Reply::with(302, ""));
    }
    auto got = fetch(unit);
    ASSERT_FALSE(got) << c.record_url << c.location.value_or("");
    EXPECT_EQ(got.error(), c.error);
    EXPECT_EQ(listing(unit), std::vector<std::string>{});
  }
  // The platform plays the foreign host as well and its certificate names it, so a followed link
  // would show up here.
  EXPECT_TRUE(platform.requests_to(kForeign).empty());
  EXPECT_TRUE(platform.requests_to("127.0.0.1").empty());
  expect_token_only_on_the_lookup();
}

TEST_F(CanvasDownload, FileHostStatusesOtherThanSuccessAreRefused) {
  for (int status : {400, 403, 404, 500}) {
    record_at(kFiles, "/f");
    platform.on(kFiles, "/f", Reply::with(status, "<html>no</html>"));
    auto got = fetch(unit);
    ASSERT_FALSE(got) << status;
    EXPECT_EQ(got.error(), "Canvas returned " + std::to_string(status) + " for the file download");
  }
  EXPECT_EQ(listing(unit), std::vector<std::string>{});
}

TEST_F(CanvasDownload, TheRecordDecidesBeforeTheFileHostIsAsked) {
  const std::string url = platform.url(kFiles, "/f");
  struct Case {
    int status;
    std::string body;
    std::string error;
  };
  // A failed lookup is reported by its status, with a message of its own for 401. In a record that
  // parses, locked wins over a usable link, and a link that is empty, missing or not a string
  // counts as locked too. The last case is refused on the recorded size alone.
  const Case cases[] = {
      {401, R"({"errors":[{"message":"Invalid access token."}]})",
       "Canvas rejected the token (401). Check it in Settings or make a new one."},
      {403, "{}", "Canvas returned 403 for files/42"},
      {404, "<html>", "Canvas returned 404 for files/42"},
      {200, "<html>", "Canvas returned non-JSON for files/42"},
      {200, json({{"url", url}, {"locked", true}}).dump(), "That file is locked in Canvas"},
      {200, json({{"url", ""}, {"locked", false}}).dump(), "That file is locked in Canvas"},
      {200, json({{"url", 7}}).dump(), "That file is locked in Canvas"},
      {200, "{}", "That file is locked in Canvas"},
      {200, "[]", "That file is locked in Canvas"},
      {200, json({{"url", url}, {"size", kMaxDownloadBytes + 1}}).dump(),
       "That file is larger than 200 MB"},
  };
  for (const auto& c : cases) {
    platform.on(kSite, "/api/v1/files/42", Reply::with(c.status, c.body));
    auto got = fetch(unit);
    ASSERT_FALSE(got) << c.body;
    EXPECT_EQ(got.error(), c.error);
  }
  EXPECT_TRUE(platform.requests_to(kFiles).empty());

  // Exactly the limit is allowed; a size that is not a whole number is not checked here.
  platform.on(kFiles, "/f", Reply::with(200, "small"));
  // 3e9 is over the limit but a floating-point number, and -1 is negative; both pass. The 5 bytes
  // reported are the length of the body, not the recorded size.
  for (json size : {json(kMaxDownloadBytes), json(3e9), json(-1)}) {
    record_at(kFiles, "/f", {{"size", size}});
    auto got = fetch(unit);
    ASSERT_TRUE(got) << size << ": " << got.error();
    EXPECT_EQ(got->bytes, 5u);
  }
}

TEST_F(CanvasDownload, TheSizeLimitHoldsByHeaderAndByStream) {
  record_at(kFiles, "/f");
  struct Case {
    const char* what;
    std::function<Reply()> reply;
    bool fits;
  };
  // The first case sends five bytes after announcing 209715201, one more than the limit, so the
  // refusal comes from the header and not from counting. The last announces no length, so counting
  // is all that can catch it.
  const Case cases[] = {
      {"announced one byte over",
       [] {
         return Reply{
             {{"HTTP/1.1 200 OK\r\nContent-Length: 209715201\r\n\r\nsmall", {}}}, false, true};
       },
       false},
      {"exactly the limit", [] { return Reply::with(200, std::string(kMaxDownloadBytes, 'x')); },
       true},
      {"one byte over, unannounced",
       [] { return until_close(std::string(kMaxDownloadBytes + 1, 'x')); }, false},
  };
  for (const auto& c : cases) {
    // The route refers to an entry of cases, so it must not be asked after the test body has
    // ended.
    platform.on(kFiles, "/f", [&c](const Received&) { return c.reply(); });
    auto got = fetch(unit);
    if (c.fits) {
      ASSERT_TRUE(got) << c.what << ": " << got.error();
      EXPECT_EQ(got->bytes, kMaxDownloadBytes);
      EXPECT_EQ(fs::file_size(unit / "slides.pdf"), kMaxDownloadBytes);
      // Removed so that the empty listing below holds for the case that fits as well.
      fs::remove(unit / "slides.pdf");
    } else {
      ASSERT_FALSE(got) << c.what;
      EXPECT_EQ(got.error(), "That file is larger than 200 MB") << c.what;
    }
    EXPECT_EQ(listing(unit), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(CanvasDownload, TheHeadersContentTypeWinsOverTheRecords) {
  struct Case {
    std::optional<std::string> in_record, in_header;
    std::string want;
  };
  // The header is taken with its parameters when it is there and readable. One with a byte outside
  // ASCII is passed over for the record's value, and with neither the result is an empty string.
  const Case cases[] = {
      {"application/pdf", "text/plain; charset=utf-8", "text/plain; charset=utf-8"},
      {"application/pdf", std::nullopt, "application/pdf"},
      {"application/pdf", "t\xc3\xa9xt/plain", "application/pdf"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    json extra = json::object();
    if (c.in_record) extra["content-type"] = *c.in_record;
    record_at(kFiles, "/f", extra);
    lumora::testing::HeaderList headers;
    if (c.in_header) headers.emplace_back("Content-Type", *c.in_header);
    platform.on(kFiles, "/f", Reply::with(200, "bytes", headers));
    auto got = fetch(unit);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->content_type, c.want);
  }
}

TEST_F(CanvasDownload, ALeftoverPartAndAnOldCopyAreReplaced) {
  fs::create_directories(unit);
  // What an earlier try that crashed left: a part of a writer that is gone, under the old
  // fixed name and the unique one. Neither is in the way; the start-up sweep removes the latter.
  const std::string earlier = ".slides.pdf.lumora-" + std::to_string(::getpid()) + "-0.tmp";
  std::ofstream(unit / "slides.pdf.part") << "half of an earlier try";
  std::ofstream(unit / earlier) << "half of an earlier try";
  std::ofstream(unit / "slides.pdf") << "last week's version";
  record_at(kFiles, "/f");
  platform.on(kFiles, "/f", Reply::with(200, "this week's version"));
  auto got = fetch(unit);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(read(unit / "slides.pdf"), "this week's version");
  EXPECT_EQ(listing(unit), (std::vector<std::string>{earlier, "slides.pdf", "slides.pdf.part"}));
}

TEST_F(CanvasDownload, NeverWritesThroughALinkOrOntoAFolder) {
  fs::create_directories(unit);
  std::ofstream(outside / "victim") << "keep me";
  record_at(kFiles, "/f");
  platform.on(kFiles, "/f", Reply::with(200, "overwritten"));
  struct Case {
    std::string name;
    bool link;     // else a folder
    bool refused;  // a link where the part once went is simply not used
  };
  // The first and last case block the final name itself, once by a link and once by a folder, and
  // are refused. In the middle one the link holds a name the download does not use, so it
  // succeeds.
  const Case cases[] = {
      {"slides.pdf", true, true}, {"slides.pdf.part", true, false}, {"slides.pdf", false, true}};
  for (const auto& c : cases) {
    if (c.link)
      fs::create_symlink(outside / "victim", unit / c.name);
    else
      fs::create_directory(unit / c.name);
    auto got = fetch(unit);
    EXPECT_EQ(read(outside / "victim"), "keep me");
    if (c.refused) {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error(), kOutsideRoots);
      EXPECT_EQ(listing(unit), std::vector<std::string>{c.name});
    } else {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(listing(unit), (std::vector<std::string>{"slides.pdf", c.name}));
      fs::remove(unit / "slides.pdf");
    }
    // For a link this removes the link itself and not the file it points to.
    fs::remove(unit / c.name);
  }
}

TEST_F(CanvasDownload, TheNameComesFromTheArgumentOrTheRecord) {
  platform.on(kFiles, "/f", Reply::with(200, "bytes"));
  struct Case {
    std::optional<std::string> display_name, filename;
    std::string want;
  };
  // The argument wins over the record even when empty: it then gives file-42 and not the record's
  // name. Folders and the leading dot go, so ../../.bashrc becomes bashrc. A name that Windows
  // reserves for a device, such as con, gets an underscore in front.
  const Case cases[] = {
      {"Week 1.pdf", std::nullopt, "Week 1.pdf"},
      {"Week 1.pdf", "brief.docx", "brief.docx"},
      {"Week 1.pdf", "", "file-42"},
      {"Week 1.pdf", "../../.bashrc", "bashrc"},
      {std::nullopt, std::nullopt, "file-42"},
      {"con.pdf", std::nullopt, "_con.pdf"},
  };
  for (const auto& c : cases) {
    // Built without record_at, which would fill in a display_name and hide the case that has none.
    json file = {{"url", platform.url(kFiles, "/f")}};
    if (c.display_name) file["display_name"] = *c.display_name;
    record(file);
    auto got = fetch(unit, c.filename);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->path, (unit / c.want).string());
    EXPECT_TRUE(fs::is_regular_file(unit / c.want)) << c.want;
  }
}

TEST_F(CanvasDownload, TheDestinationIsConfinedBeforeAnyTraffic) {
  record_at(kFiles, "/f");
  platform.on(kFiles, "/f", Reply::with(200, "bytes"));
  fs::create_directories(data / "voice" / "kokoro-1.0");
  struct Case {
    fs::path dest;
    DownloadRoots roots;
  };
  // A path with .. is refused even where it would resolve into the notes folder. In the last three
  // cases the notes folder is the data folder itself, lies inside it or contains it, and the data
  // folder stays closed each time. recordings/new does not exist, so a refusal that created
  // folders would be noticed.
  const Case cases[] = {
      {outside, roots},
      {"notes/COMP1000", roots},
      {notes / "COMP1000" / ".." / "COMP1000", roots},
      // The back end's own files in the data folder are out of reach, whatever the notes
      // folder is set to.
      {data, roots},
      {data / "voice" / "kokoro-1.0", roots},
      {data / "recordings" / "new", roots},
      {data, {{data}, data}},
      {data / "notes", {{data / "notes", data / "downloads"}, data}},
      {data / "calendar", {{home.root}, data}},
  };
  for (const auto& c : cases) {
    auto got = app_lib::canvas::download(platform.base(), kToken, 42, c.dest, "ai.json", c.roots);
    ASSERT_FALSE(got) << c.dest;
    EXPECT_EQ(got.error(), kOutsideRoots);
  }
  // Not even the lookup is sent, because the destination is judged first.
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_FALSE(fs::exists(data / "ai.json"));
  EXPECT_FALSE(fs::exists(data / "recordings"));

  // The downloads folder of the data folder, and a notes folder that holds the data folder.
  auto into_data = fetch(data / "downloads" / "COMP1000");
  ASSERT_TRUE(into_data) << into_data.error();
  EXPECT_TRUE(fs::is_regular_file(data / "downloads" / "COMP1000" / "slides.pdf"));
  // Here the root holds the data folder, yet Uni lies beside data and not in it, so it is allowed.
  auto home_vault = app_lib::canvas::download(platform.base(), kToken, 42, home.root / "Uni",
                                              std::nullopt, {{home.root}, data});
  ASSERT_TRUE(home_vault) << home_vault.error();
}

TEST_F(CanvasDownload, ABodyThatBreaksOffLeavesNothing) {
  record_at(kFiles, "/f");
  // The header promises 100 bytes and the connection ends after 10, so the break comes midway
  // through the body.
  platform.on(
      kFiles, "/f",
      Reply{{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b", {}}}, false, true});
  auto got = fetch(unit);
  ASSERT_FALSE(got);
  // A broken body is reported like a host that was not reached; the reason in brackets is left
  // open.
  EXPECT_TRUE(got.error().starts_with(std::string("Couldn't reach ") + kFiles + " ("))
      << got.error();
  EXPECT_EQ(listing(unit), std::vector<std::string>{});
}

}  // namespace
