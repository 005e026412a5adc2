/*
 * Checks the decisions behind dictation against plain values, with no recogniser or session
 * running. Most are pure functions tested by tables of inputs and wanted answers. A Tracker turns
 * the growing transcripts of one task into segments, and events turn segments into JSON. Tracker
 * and Budget keep state between calls, so the order and the millisecond times in their tests
 * matter.
 */
#include <gtest/gtest.h>

#include "recordings.hpp"
#include "speech.hpp"
#include "speech/events.hpp"
#include "speech/results.hpp"

namespace lumora_test {
namespace {

using namespace app_lib::speech;

// The accepted rows are two lower-case letters, alone or with a hyphen and two capitals; other
// forms are dropped without an error. A fallback equal to the request is not listed again: en-US
// gives en-US, en-AU.
TEST(CandidateLocales, WellFormedRequestsComeFirstAndTheFallbacksFollowOnce) {
  struct Case {
    std::optional<std::string> requested;
    std::vector<std::string> want;
  } cases[] = {
      {"fr-FR", {"fr-FR", "en-AU", "en-US"}},
      {"en-AU", {"en-AU", "en-US"}},
      {"en-US", {"en-US", "en-AU"}},
      {"de", {"de", "en-AU", "en-US"}},
      {std::nullopt, {"en-AU", "en-US"}},
      {"en_AU", {"en-AU", "en-US"}},
      {"en-us", {"en-AU", "en-US"}},
      {"EN", {"en-AU", "en-US"}},
      {"zh-Hant-TW", {"en-AU", "en-US"}},
      {"abcd-US", {"en-AU", "en-US"}},
      {"", {"en-AU", "en-US"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(candidate_locales(c.requested), c.want) << c.requested.value_or("(none)");
}

// The rows fix the order of the rules: no audio type or a restriction on either grant, then a
// denial, then a missing recogniser, then an undetermined grant. So a denied microphone is
// reported even when there is no recogniser either.
TEST(Availability, TheFirstMatchingRuleDecides) {
  using G = Grant;
  using A = Availability;
  struct Case {
    bool recognizer;
    G speech;
    std::optional<G> mic;
    A want;
  } cases[] = {
      {true, G::Authorized, std::nullopt, A::Restricted},  // no audio media type
      {true, G::Restricted, G::Authorized, A::Restricted},
      {true, G::Denied, G::Restricted, A::Restricted},
      {true, G::Denied, G::Authorized, A::PermissionDenied},
      {false, G::Authorized, G::Denied, A::PermissionDenied},
      {false, G::Authorized, G::Authorized, A::OnDeviceUnavailable},
      {false, G::NotDetermined, G::Authorized, A::OnDeviceUnavailable},
      {true, G::NotDetermined, G::Authorized, A::PermissionUndetermined},
      {true, G::Authorized, G::NotDetermined, A::PermissionUndetermined},
      {true, G::Authorized, G::Authorized, A::Available},
  };
  for (const auto& c : cases)
    EXPECT_EQ(code(decide_availability(c.recognizer, c.speech, c.mic)), code(c.want));
}

// Whole strings are compared, so key order and spacing count. An absent end or audio start leaves
// its key out instead of writing null.
TEST(SpeechEvents, CompactJsonWithKeysInOrderAndNoEndedAtOnUpdates) {
  EXPECT_EQ(SpeechEvent::of({"5-0-1", "hi", false, 10, std::nullopt}).to_json().dump(),
            R"({"kind":"segment","id":"5-0-1","text":"hi","final":false,"startedAt":10})");
  EXPECT_EQ(
      SpeechEvent::of({"5-0-1", "hi", true, 10, 12}).to_json().dump(),
      R"({"kind":"segment","id":"5-0-1","text":"hi","final":true,"startedAt":10,"endedAt":12})");
  EXPECT_EQ(SpeechEvent::failed(SpeechError::Interrupted).to_json().dump(),
            R"({"kind":"error","error":"interrupted"})");
  EXPECT_EQ(SpeechEvent::audio_stopped().to_json().dump(), R"({"kind":"audio_stopped"})");
  EXPECT_EQ(SpeechEvent::ended().to_json().dump(), R"({"kind":"ended"})");
  EXPECT_EQ((Started{7, "en-US", std::nullopt}).to_json().dump(),
            R"({"session":7,"locale":"en-US"})");
  EXPECT_EQ((Started{7, "en-US", 6}).to_json().dump(),
            R"({"session":7,"locale":"en-US","audioStartedAt":6})");
}

TEST(SpeechErrors, CodesInTheirOrder) {
  std::vector<std::string> codes;
  // The walk relies on the enumerators running from 0 without gaps and on Unknown being last. A
  // value added before Unknown fails the comparison until its code is listed.
  for (int e = 0; e <= static_cast<int>(SpeechError::Unknown); ++e)
    codes.emplace_back(code(static_cast<SpeechError>(e)));
  EXPECT_EQ(codes,
            (std::vector<std::string>{"permission_denied", "on_device_unavailable", "audio_engine",
                                      "interrupted", "recording_unavailable",
                                      "recording_in_progress", "microphone_busy", "unknown"}));
}

// Eight digits and six digits are enough, so 99999999-999999 passes although it is no date. The
// row with a trailing slash shows that the whole string has to match.
TEST(RecordingIds, OnlyTheShapeIsChecked) {
  EXPECT_TRUE(app_lib::recordings::valid_id("rec-20250301-091500"));
  EXPECT_TRUE(app_lib::recordings::valid_id("rec-99999999-999999"));
  for (const char* bad : {"rec-2025031-091500", "REC-20250301-091500", "rec-20250301_091500",
                          "rec-2025030a-091500", "rec-20250301-091500/", "rec-1", ""})
    EXPECT_FALSE(app_lib::recordings::valid_id(bad)) << bad;
}

// A reset needs a long old text and a new one that is not blank, is under half as long and does
// not begin the old one. Against 30 characters 14 is a reset and 15 is not; against 20 even 2 is
// not, since the old text is too short to judge.
TEST(IsReset, ALongTextReplacedByAShortUnrelatedOne) {
  std::string thirty = "the mitochondria is the power";  // 29
  thirty += "s";
  ASSERT_EQ(thirty.size(), 30u);
  struct Case {
    std::string old_text, new_text;
    bool want;
  } cases[] = {
      {thirty, "completely", true},
      {thirty, "The Mitoch", false},  // its beginning, ignoring case
      {"twenty characters!!!", "zz", false},
      {thirty, "   ", false},
      {thirty, "fifteen chars!!", false},  // not under half
      {thirty, "fourteen chars", true},
      // 24 accented letters are 48 bytes but 24 scalars; 11 scalars is under half.
      {"éééééééééééééééééééééééé", "aaaaaaaaaaa", true},
      {"ééééééééééééééééééééééé", "aaaaaaaaaaa", false},  // 23 scalars
      {"ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ", "éé", false},          // lower-cased prefix
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_reset(c.old_text, c.new_text), c.want) << c.old_text << " -> " << c.new_text;
}

// Ids read session, task, index. Text is trimmed before it is compared, so the 1300 partial
// repeats the 1200 one and yields nothing. The start stays at the first partial, 1100, and
// finishing supplies the end.
TEST(Tracker, RepeatsAreSuppressedAndTheFinalKeepsTheId) {
  Tracker t(9, 2, 1000);
  auto a = t.partial("hello", 1100);
  auto b = t.partial(" hello there ", 1200);
  auto c = t.partial("hello there", 1300);
  auto d = t.finish(std::string("hello there."), 1400);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], (Segment{"9-2-0", "hello", false, 1100, std::nullopt}));
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], (Segment{"9-2-0", "hello there", false, 1100, std::nullopt}));
  EXPECT_TRUE(c.empty());
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0], (Segment{"9-2-0", "hello there.", true, 1100, 1400}));
  // A finished tracker gives no more segments, so a late report cannot reopen the id.
  EXPECT_TRUE(t.partial("more", 1500).empty());
  EXPECT_TRUE(t.finish(std::string("more"), 1500).empty());
}

TEST(Tracker, AResetClosesTheOldSegmentAndOpensTheNextIndexAtTheShortText) {
  Tracker t(1, 0, 100);
  t.partial("this sentence is thirty chars", 200);
  t.partial("this sentence is thirty chars!", 300);
  // 9 characters against 30 is under half and no prefix, so one call returns two segments. The old
  // one ends at 300, its last partial, not at 900 when the reset showed.
  auto r = t.partial("new start", 900);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (Segment{"1-0-0", "this sentence is thirty chars!", true, 200, 300}));
  EXPECT_EQ(r[1], (Segment{"1-0-1", "new start", false, 900, std::nullopt}));
  // A short text that begins the old one is the same segment.
  Tracker same(1, 0, 100);
  same.partial("this sentence is thirty chars!", 200);
  auto u = same.partial("This sent", 300);
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].id, "1-0-0");
  EXPECT_FALSE(u[0].final);
}

TEST(Tracker, FinishingStartsAtTheTaskStartWhenNothingCameBefore) {
  Tracker first(3, 1, 500);
  auto f = first.finish(std::string("straight to final"), 800);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0], (Segment{"3-1-0", "straight to final", true, 500, 800}));

  Tracker blank(3, 1, 500);
  EXPECT_TRUE(blank.finish(std::nullopt, 800).empty());
  Tracker open(3, 1, 500);
  open.partial("half", 600);
  // Without a final text the last partial becomes final, ending at 600 when it came, not at 900.
  auto g = open.finish(std::nullopt, 900);  // an error closes what is open
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0], (Segment{"3-1-0", "half", true, 600, 600}));

  Tracker reset(3, 1, 500);
  reset.partial("a fairly long transcription here", 600);
  // A final can itself be a reset: the partial closes at 600, and the new text both starts and
  // ends at 900.
  auto h = reset.finish(std::string("other"), 900);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0], (Segment{"3-1-0", "a fairly long transcription here", true, 600, 600}));
  EXPECT_EQ(h[1], (Segment{"3-1-1", "other", true, 900, 900}));
}

// A code counts only within its domain: 203 is Benign in one and Unclassified in another. Domains
// match in full, so a trailing X loses the class.
TEST(ErrorClasses, TheWholeTable) {
  using E = ErrorClass;
  struct Case {
    const char* domain;
    int code;
    E want;
  } cases[] = {
      {"kLSRErrorDomain", 201, E::Unavailable},
      {"kLSRErrorDomain", 300, E::Unavailable},
      {"kLSRErrorDomain", 203, E::Unclassified},
      {"kAFAssistantErrorDomain", 203, E::Benign},
      {"kAFAssistantErrorDomain", 216, E::Benign},
      {"kAFAssistantErrorDomain", 301, E::Benign},
      {"kAFAssistantErrorDomain", 1110, E::Benign},
      {"kAFAssistantErrorDomain", 1101, E::Audio},
      {"kAFAssistantErrorDomain", 1700, E::Unavailable},
      {"kAFAssistantErrorDomain", 201, E::Unclassified},
      {"kLSRErrorDomainX", 201, E::Unclassified},
      {"pocketsphinx", 1, E::Unclassified},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(classify(c.domain, c.code)), static_cast<int>(c.want))
        << c.domain << " " << c.code;
}

TEST(Budget, FiveRestartsInAnyTwentySeconds) {
  Budget b;
  for (std::uint64_t t : {1000, 2000, 3000, 4000, 5000}) EXPECT_TRUE(b.allow(t));
  EXPECT_FALSE(b.allow(6000));
  EXPECT_FALSE(b.allow(21000));  // 1000 is exactly 20 000 ms before: still counted
  // Refused calls are not counted. The window now holds 2000 to 5000, four restarts, so a fifth
  // fits; counting 6000 and 21000 would have refused it.
  EXPECT_TRUE(b.allow(21001));   // now it has left the window
  EXPECT_FALSE(b.allow(21002));
}

}  // namespace
}  // namespace lumora_test
