/*
 * Keeps one process-wide calendar clock that either follows the system or stands at a set time and
 * moves only through Advance. Both modes yield seconds since 1970 as a double, and the civil
 * conversions turn these into date fields and back with integer day arithmetic. SetLocal enters
 * the simulated mode and UseRealClock leaves it; one shared state holds the mode, the local
 * seconds and the zone offset.
 */
#include "engine/core/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {
struct ClockState {
    bool simulated = false;
    double localSeconds = 0;
    int offset = 0;
};
ClockState& State() {
    static ClockState s;
    return s;
}

// Seconds east of UTC in the system's zone at the instant T, daylight saving included.
int SystemOffsetAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<int>(local.tm_gmtoff);
}

double RealUtc() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Counts days from 1970-01-01 in 400-year eras of 146097 days, with years starting in March so
// that the leap day comes last. 2000-03-01 gives era 5 and doe 0, so 5 * 146097 - 719468 = 11017.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

double WallClock::ToSeconds(const CivilTime& t) {
    return static_cast<double>(DaysFromCivil(t.year, t.month, t.day)) * 86400.0 + t.hour * 3600.0 +
           t.minute * 60.0 + t.second;
}

CivilTime WallClock::FromSeconds(double seconds) {
    // Rounds down, not toward zero, so times before 1970 work: -0.5 becomes -1, then day -1 with
    // 86399 seconds left, 1969-12-31 23:59:59.
    int64_t whole = static_cast<int64_t>(std::floor(seconds));
    int64_t days = whole >= 0 ? whole / 86400 : (whole - 86399) / 86400;
    int64_t rem = whole - days * 86400;
    CivilTime c;
    c.hour = static_cast<int>(rem / 3600);
    c.minute = static_cast<int>(rem % 3600 / 60);
    c.second = static_cast<int>(rem % 60);
    int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    c.year = static_cast<int>(y + (m <= 2));
    c.month = static_cast<int>(m);
    c.day = static_cast<int>(d);
    // The remainder lies in -6..6, so adding 11 keeps the sum positive; day -1 gives 10 % 7 = 3, a
    // Wednesday.
    c.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return c;
}

double WallClock::LocalSeconds() {
    auto& s = State();
    if (s.simulated) return s.localSeconds;
    double utc = RealUtc();
    return utc + SystemOffsetAt(static_cast<std::time_t>(utc));
}

double WallClock::UtcSeconds() {
    auto& s = State();
    // The offset stays as SetLocal fixed it, even when Advance carries the clock past a daylight
    // saving change.
    if (s.simulated) return s.localSeconds - s.offset;
    return RealUtc();
}

CivilTime WallClock::LocalNow() {
    return FromSeconds(LocalSeconds());
}
CivilTime WallClock::UtcNow() {
    return FromSeconds(UtcSeconds());
}

void WallClock::SetLocal(const CivilTime& local, std::optional<int> utcOffsetSeconds) {
    auto& s = State();
    s.simulated = true;
    s.localSeconds = ToSeconds(local);
    if (utcOffsetSeconds) {
        s.offset = *utcOffsetSeconds;
    } else {
        // The zone offset that applies around that local time on this system.
        s.offset = SystemOffsetAt(static_cast<std::time_t>(s.localSeconds));
    }
}

void WallClock::Advance(double seconds) {
    if (State().simulated) State().localSeconds += seconds;
}

void WallClock::UseRealClock() {
    State().simulated = false;
}
bool WallClock::IsSimulated() {
    return State().simulated;
}

std::optional<CivilTime> WallClock::Parse(const std::string& text) {
    CivilTime c;
    char tail = 0;
    // The widths are upper limits, so the length check rejects short fields such as "2026-1-2";
    // TAIL makes the count 7 when anything follows the seconds.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &c.year, &c.month, &c.day, &c.hour,
                        &c.minute, &c.second, &tail);
    if (n != 6 || text.size() != 19) return std::nullopt;
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.hour > 23 || c.minute > 59 || c.second > 59 ||
        c.hour < 0 || c.minute < 0 || c.second < 0)
        return std::nullopt;
    // A day past the month's end runs on into the next month, so February 30 comes back as March
    // 2. The round trip also fills in dayOfWeek.
    CivilTime check = FromSeconds(ToSeconds(c));
    if (check.day != c.day || check.month != c.month) return std::nullopt;  // 2026-02-30 and the like
    return check;
}

}  // namespace engine
