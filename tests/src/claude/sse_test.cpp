/*
 * Checks the event-stream parser at two levels: parse_block on the text of one block, and
 * SseParser on a body that arrives in pieces. whole pushes a body in one go and in_pieces pushes
 * the same bytes cut at given offsets; both then call finish(), which hands over a last block with
 * no blank line after it. One test demands that the two agree for the bodies in kBodies, another
 * pins what most of those bodies yield. The other tests push by hand to check when a block is
 * released, how long scanning takes and what happens past the size limit.
 */
#include "claude/sse.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace app_lib::claude {
namespace {

SseEvent ev(std::string name, std::optional<std::string> data = std::nullopt) {
  return SseEvent{std::move(name), std::move(data)};
}

TEST(ParseBlock, FieldsAndLines) {
  struct Case {
    std::string block;
    std::optional<SseEvent> want;
  };
  // A block yields an event if it has an event or a data line; comments, id and retry alone give
  // nothing. Without an event line the name is "message", but an empty event line gives "". One
  // space after the colon is dropped, field names are case-sensitive, and a CR is removed only at
  // the end of a line, so "a\rb" stays whole.
  std::vector<Case> cases = {
      {"event: ping\ndata: {}", ev("ping", "{}")},
      {"data: hello", ev("message", "hello")},
      {"event: content_block_stop", ev("content_block_stop")},
      {": keep-alive", std::nullopt},
      {"", std::nullopt},
      {"id: 7\nretry: 100", std::nullopt},
      {"data:  two spaces", ev("message", " two spaces")},
      {"data:none", ev("message", "none")},
      {"data", ev("message", "")},
      {"data: a\ndata: b", ev("message", "a\nb")},
      {"data: a\r\ndata: b\r", ev("message", "a\nb")},
      {"data: a\rb", ev("message", "a\rb")},
      {"event:\ndata: x", ev("", "x")},
      {"event: one\nevent: two\ndata: x", ev("two", "x")},
      {"Event: x\nDATA: y\ndata: z", ev("message", "z")},
      {"data: a: b", ev("message", "a: b")},
      {": comment\nevent: e\n\n: more", ev("e")},
      {"data:\ndata:", ev("message", "\n")},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_block(c.block), c.want) << c.block;
}

std::vector<SseEvent> whole(std::string_view body) {
  SseParser p;
  auto events = p.push(body);
  if (auto last = p.finish()) events.push_back(*last);
  return events;
}

std::vector<SseEvent> in_pieces(std::string_view body, const std::vector<std::size_t>& cuts) {
  SseParser p;
  std::vector<SseEvent> events;
  std::size_t at = 0;
  // Cuts are offsets into body in ascending order: {2, 5} pushes bytes 0-1, then 2-4, then the
  // rest. Equal cuts, or a cut at 0, push an empty piece, which must change nothing.
  for (std::size_t cut : cuts) {
    for (auto& e : p.push(body.substr(at, cut - at))) events.push_back(std::move(e));
    at = cut;
  }
  for (auto& e : p.push(body.substr(at))) events.push_back(std::move(e));
  if (auto last = p.finish()) events.push_back(*last);
  return events;
}

const std::vector<std::string> kBodies = {
    "event: message_start\ndata: {\"type\":\"message_start\"}\n\n"
    "event: content_block_delta\ndata: {\"delta\":{\"text\":\"G'day "
    "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}}\n\n"
    ": ping\n\nevent: message_stop\ndata: {}\n\n",
    "event: a\r\ndata: 1\r\n\r\nevent: b\r\ndata: 2\r\n\r\ndata: \xe6\x97\xa5\xe6\x9c\xac\r\n\r\n",
    "data: crlf then lf\r\n\ndata: next\n\n",
    "data: no end\n\ndata: the last one, unclosed",
    "\n\n\r\n\r\n\n\n",
    "data: a\n\r\ndata: b\r\r\n\n",
    "data: broken \xe2\x82 utf8 \xff\n\n",
};

TEST(SseParser, EverySplitGivesTheSameEventsAsOnePush) {
  for (const auto& body : kBodies) {
    auto want = whole(body);
    for (std::size_t cut = 0; cut <= body.size(); ++cut)
      ASSERT_EQ(in_pieces(body, {cut}), want) << "cut at " << cut << " of " << body;
    // Two cuts spread one block end over up to three pushes. Stepping b by 3 runs about a third of
    // the pairs.
    for (std::size_t a = 0; a <= body.size(); ++a)
      for (std::size_t b = a; b <= body.size(); b += 3)
        ASSERT_EQ(in_pieces(body, {a, b}), want) << a << "," << b;
    // Cuts at 1 to size - 1 make pieces of one byte, so no multi-byte character or CRLF arrives
    // whole.
    std::vector<std::size_t> bytes;
    for (std::size_t i = 1; i < body.size(); ++i) bytes.push_back(i);
    ASSERT_EQ(in_pieces(body, bytes), want);
  }
}

TEST(SseParser, WhatTheFixturesHold) {
  EXPECT_EQ(whole(kBodies[0]),
            (std::vector<SseEvent>{
                ev("message_start", "{\"type\":\"message_start\"}"),
                ev("content_block_delta",
                   "{\"delta\":{\"text\":\"G'day \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}}"),
                ev("message_stop", "{}")}));
  EXPECT_EQ(whole(kBodies[2]),
            (std::vector<SseEvent>{ev("message", "crlf then lf"), ev("message", "next")}));
  EXPECT_EQ(whole(kBodies[3]), (std::vector<SseEvent>{ev("message", "no end"),
                                                      ev("message", "the last one, unclosed")}));
  EXPECT_TRUE(whole(kBodies[4]).empty());
  // "\n\r\n" and "\r\r\n" end no block; the block ends at the final "\n\n".
  EXPECT_EQ(whole(kBodies[5]), (std::vector<SseEvent>{ev("message", "a\nb\r")}));
  // The cut-off sequence e2 82 becomes one replacement character, not two, and the lone ff
  // another.
  EXPECT_EQ(whole(kBodies[6]),
            (std::vector<SseEvent>{ev("message", "broken \xef\xbf\xbd utf8 \xef\xbf\xbd")}));
}

TEST(SseParser, ABlockArrivesOnlyWhenItsEndDoes) {
  SseParser p;
  // The block end is "\r\n\r\n" here, so its first three bytes release nothing.
  EXPECT_TRUE(p.push("data: x\r\n\r").empty());
  auto got = p.push("\n");
  EXPECT_EQ(got, std::vector<SseEvent>{ev("message", "x")});
  EXPECT_TRUE(p.push("data: y\n").empty());
  EXPECT_EQ(p.push("\n"), std::vector<SseEvent>{ev("message", "y")});
  EXPECT_FALSE(p.finish());
}

TEST(SseParser, KeepsScanningFromWhereItStopped) {
  // One long block fed a byte at a time: scanning from the start on every piece would take
  // billions of steps here.
  std::string body = "data: " + std::string(1 << 19, 'x') + "\n\n";
  SseParser p;
  std::vector<SseEvent> got;
  auto started = std::chrono::steady_clock::now();
  for (char c : body)
    for (auto& e : p.push(std::string_view(&c, 1))) got.push_back(std::move(e));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data->size(), std::size_t(1) << 19);
}

TEST(SseParser, AnUnfinishedBlockPastTheLimitEndsTheStream) {
  SseParser p;
  auto first = p.push("data: 1\n\ndata: ");
  EXPECT_EQ(first, std::vector<SseEvent>{ev("message", "1")});
  std::string piece(1 << 20, 'y');
  // Stops at the first push that overflows; the bound on sent ends the loop if none does.
  for (std::size_t sent = 0; sent <= SseParser::kMaxBlock && !p.overflowed(); sent += piece.size())
    EXPECT_TRUE(p.push(piece).empty());
  EXPECT_TRUE(p.overflowed());
  // After the overflow a blank line no longer closes the block and finish() gives nothing, so the
  // cut-off text never comes out as an event.
  EXPECT_TRUE(p.push("\n\n").empty());
  EXPECT_FALSE(p.finish());
}

}  // namespace
}  // namespace app_lib::claude
