/*
 * Works out the words the notch shows from the content, the current time and the phase, without
 * touching shared state. text_for is the entry point: it asks activity_of for the single most
 * pressing item, lets wings word it, then adds the lines for the phase. Moments are milliseconds
 * since 1970 in UTC; the offset in minutes is added only to find a local day or clock time. Time
 * left is rounded up and time elapsed is rounded down.
 */
#include "companion/notch/texts.hpp"

#include <algorithm>
#include <array>

namespace app_lib::notch {
namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kNextWindow = 900'000;
constexpr std::int64_t kDueWindow = 10'800'000;

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Integer division in C++ rounds toward zero, which would put moments just before 1970 in the
// wrong day. This rounds down instead: -1 divided by a day gives -1, not 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Rounds up, so one millisecond left still reads as 1 minute, and 60,001 ms reads as 2. A moment
// already reached gives 0.
std::int64_t minutes_until(std::int64_t moment, std::int64_t now) {
  std::int64_t d = moment - now;
  return d <= 0 ? 0 : (d + kMinute - 1) / kMinute;
}

// The caller decides `under_hour`, and it must be true for anything below 60 minutes, or 25 would
// read "0h 25m". 125 gives "2h 5m" and 120 gives "2h".
std::string duration(std::int64_t m, bool under_hour) {
  if (under_hour) return std::to_string(m) + "m";
  if (m % 60 == 0) return std::to_string(m / 60) + "h";
  return std::to_string(m / 60) + "h " + std::to_string(m % 60) + "m";
}

// Days since 1970-01-01 on the local calendar; two moments share a local day exactly when these
// numbers match.
std::int64_t local_day(std::int64_t moment, std::int32_t offset_min) {
  return floor_div(moment + std::int64_t(offset_min) * kMinute, kDay);
}

bool has_text(const std::optional<std::string>& s) { return s && !s->empty(); }

std::string unit_or(const std::optional<std::string>& unit, const std::string& fallback) {
  return has_text(unit) ? *unit : fallback;
}

// The end is excluded, so of two back-to-back slots only the later one is on at the moment they
// meet.
bool on_now(const Slot& s, std::int64_t now) { return s.start <= now && now < s.end; }

// List order decides between overlapping slots, not start time. The pointer refers into `slots`
// and lasts only as long as that vector is unchanged.
const Slot* first_on(const std::vector<Slot>& slots, std::int64_t now) {
  for (const auto& s : slots)
    if (on_now(s, now)) return &s;
  return nullptr;
}

// The earliest of the items that pass, the earlier in the list on a tie.
template <typename T, typename Key, typename Pass>
const T* earliest(const std::vector<T>& items, Key key, Pass pass) {
  const T* best = nullptr;
  for (const auto& item : items)
    if (pass(item) && (!best || key(item) < key(*best))) best = &item;
  return best;
}

std::string with_place(std::string line, const Slot& s) {
  if (has_text(s.place)) line += " \u00b7 " + *s.place;
  return line;
}

// A running study block wins over a running class, and both win over a class still to come.
// Upcoming classes count only if they start on the same local day as now, so one at 8am tomorrow
// still gives "No more classes today".
std::string peek_first(const NotchContent& c, std::int64_t now) {
  if (const Slot* b = first_on(c.blocks, now))
    return "Study block: " + b->title + " \u00b7 " + remaining(b->end, now) + " left";
  if (const Slot* s = first_on(c.classes, now))
    return with_place(peek_label(*s) + " \u00b7 ends in " + remaining(s->end, now), *s);
  std::int64_t today = local_day(now, c.tz_offset_min);
  const Slot* next = earliest(
      c.classes, [](const Slot& s) { return s.start; },
      [&](const Slot& s) { return s.start > now && local_day(s.start, c.tz_offset_min) == today; });
  if (next) {
    std::int64_t m = minutes_until(next->start, now);
    // Up to 59 minutes is a countdown; from 60 on the start is given as a clock time.
    std::string at =
        m <= 59 ? "in " + std::to_string(m) + " min" : clock(next->start, c.tz_offset_min);
    return with_place(peek_label(*next) + " \u00b7 " + at, *next);
  }
  return "No more classes today";
}

std::string peek_second(const NotchContent& c, std::int64_t now,
                        const std::optional<std::string>& seen) {
  // A seen line that plain reduces to nothing falls through to the next due item instead of
  // showing a bare "New: ".
  if (seen) {
    std::string line = plain(*seen);
    if (!line.empty()) return "New: " + line;
  }
  const Due* d = earliest(
      c.due, [](const Due& d) { return d.at; }, [&](const Due& d) { return d.at > now; });
  if (!d) return "Nothing due this week";
  std::string w = when(d->at, now, c.tz_offset_min);
  if (has_text(d->unit)) return "Next due: " + d->title + ", " + *d->unit + " \u00b7 " + w;
  return "Next due: " + d->title + " \u00b7 " + w;
}

// With no activity the Text keeps its defaults, kind 0 and empty wings.
void wings(Text& t, const std::optional<Activity>& a, const NotchContent& c, std::int64_t now) {
  if (!a) return;
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, activity::Recording>) {
          t.label = x.label, t.detail = elapsed(x.started, now), t.kind = 4;
        } else if constexpr (std::is_same_v<T, activity::Block>) {
          t.label = x.label, t.detail = remaining(x.end, now) + " left", t.hue = x.hue;
          t.kind = 1;
        } else if constexpr (std::is_same_v<T, activity::Class>) {
          t.label = x.label, t.detail = "ends " + remaining(x.end, now), t.hue = x.hue;
          t.kind = 1;
        } else if constexpr (std::is_same_v<T, activity::Next>) {
          t.label = x.label, t.detail = remaining(x.start, now), t.hue = x.hue, t.kind = 1;
        } else if constexpr (std::is_same_v<T, activity::Due>) {
          t.label = x.label, t.detail = clock(x.at, c.tz_offset_min), t.kind = 2;
        } else {
          // Reached by Unread, which has no label or detail. A new alternative added to Activity
          // without its own branch would also land here and show as unread.
          t.kind = 3;
        }
      },
      *a);
}

}  // namespace

std::string remaining(std::int64_t moment, std::int64_t now) {
  std::int64_t m = minutes_until(moment, now);
  return duration(m, m <= 59);
}

std::string elapsed(std::int64_t started, std::int64_t now) {
  std::int64_t d = now - started;
  // The floor of one minute covers a recording that has just begun, and also a start slightly
  // ahead of now, where the difference is negative.
  std::int64_t m = std::max<std::int64_t>(1, floor_div(d, kMinute));
  return duration(m, d < kHour);
}

std::string clock(std::int64_t moment, std::int32_t offset_min) {
  std::int64_t local = moment + std::int64_t(offset_min) * kMinute;
  // Flooring keeps this between 0 and one millisecond short of a day, even for negative local
  // times. Moment 0 with an offset of -60 is day -1 and 82,800,000 ms into it, which reads "11pm".
  std::int64_t time = local - floor_div(local, kDay) * kDay;
  int hour = int(time / kHour), minute = int(time % kHour / kMinute);
  // Hours 0 and 12 both show as 12; `half` tells midnight from noon.
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  const char* half = hour < 12 ? "am" : "pm";
  if (minute == 0) return std::to_string(h12) + half;
  return std::to_string(h12) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute) + half;
}

// The countdown is tested before the calendar, so something 20 minutes away reads "in 20 min" even
// when it falls after midnight.
std::string when(std::int64_t at, std::int64_t now, std::int32_t offset_min) {
  std::int64_t m = minutes_until(at, now);
  if (m <= 59) return "in " + std::to_string(m) + " min";
  std::int64_t day = local_day(at, offset_min);
  std::int64_t delta = day - local_day(now, offset_min);
  if (delta <= 0) return "today " + clock(at, offset_min);
  if (delta == 1) return "tomorrow " + clock(at, offset_min);
  // Stops at 6 days because a seventh would carry the same weekday name as today.
  if (delta <= 6) {
    std::int64_t weekday = ((day + 4) % 7 + 7) % 7;  // the first day of 1970 was a Thursday
    return std::string(kWeekdays[weekday]) + " " + clock(at, offset_min);
  }
  // The civil date of a day number (days from 1970-01-01).
  std::int64_t z = day + 719468;
  std::int64_t era = floor_div(z, 146097);
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t mday = doy - (153 * mp + 2) / 5 + 1;
  // Months are numbered from March here, so 0 to 9 are March to December, and 10 and 11 are
  // January and February.
  std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return std::to_string(mday) + " " + kMonths[month - 1];
}

std::string peek_label(const Slot& slot) {
  if (has_text(slot.unit) && slot.title.find(*slot.unit) == std::string::npos)
    return *slot.unit + " " + slot.title;
  return slot.title;
}

// The order of the tests is the priority: recording, running block, running class, class starting
// within 15 minutes, item due within 3 hours, then unread. Both windows include their far edge, so
// a class exactly 15 minutes away already counts.
std::optional<Activity> activity_of(const NotchContent& c, std::int64_t now, bool unread) {
  if (c.recording) {
    const std::string& label = c.recording->label;
    // plain only tests whether the label has anything visible in it; the label itself is passed on
    // unchanged.
    return activity::Recording{c.recording->started, plain(label).empty() ? "Recording" : label};
  }
  if (const Slot* b = first_on(c.blocks, now))
    return activity::Block{b->end, b->hue, unit_or(b->unit, "Study")};
  if (const Slot* s = first_on(c.classes, now))
    return activity::Class{s->end, s->hue, unit_or(s->unit, s->title)};
  const Slot* next = earliest(
      c.classes, [](const Slot& s) { return s.start; },
      [&](const Slot& s) { return now < s.start && s.start <= now + kNextWindow; });
  if (next) return activity::Next{next->start, next->hue, unit_or(next->unit, next->title)};
  const Due* d = earliest(
      c.due, [](const Due& d) { return d.at; },
      [&](const Due& d) { return now < d.at && d.at <= now + kDueWindow; });
  if (d) return activity::Due{d->at, unit_or(d->unit, d->title)};
  if (unread) return activity::Unread{};
  return std::nullopt;
}

Text text_for(const Phase& phase, const NotchContent& c, std::int64_t now, bool unread,
              const std::optional<std::string>& seen) {
  Text t;
  if (std::holds_alternative<phase::Hidden>(phase)) return t;
  // The wings are filled for every phase except Hidden, so the lines below only add to them.
  wings(t, activity_of(c, now, unread), c, now);
  if (auto* said = std::get_if<phase::Said>(&phase)) {
    t.line1 = said->text;
  } else if (std::holds_alternative<phase::Peek>(phase)) {
    t.line1 = peek_first(c, now);
    t.line2 = peek_second(c, now, seen);
  } else if (auto* drag = std::get_if<phase::Drag>(&phase)) {
    t.line1 = c.unit ? "File to " + *c.unit : "File to your notes";
    if (c.ask) t.line2 = "Ask Vessa about it";
    // Hovering the ask half while asking is off counts as filing, which matches the missing second
    // line. With no side under the pointer, t.side stays empty.
    if (drag->side) t.side = *drag->side == DropSide::Ask && c.ask ? DropSide::Ask : DropSide::File;
  }
  return t;
}

}  // namespace app_lib::notch
