#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// A calendar time without a zone: what a wall clock shows.
struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int dayOfWeek = 4;  // 0 = Sunday
};

// The calendar clock. Real by default; tests and headless runs set it, after which it advances
// only with simulated time (Advance), so chest, shop and login-day rules are reproducible.
class WallClock {
public:
    // Seconds since 1970-01-01 00:00:00 as a wall clock in the given zone shows them.
    static double LocalSeconds();
    static double UtcSeconds();
    static CivilTime LocalNow();
    static CivilTime UtcNow();

    // Fixes the local clock at LOCAL (a calendar time); the zone offset stays the system's
    // unless given (seconds east of UTC).
    static void SetLocal(const CivilTime& local, std::optional<int> utcOffsetSeconds = {});
    static void Advance(double seconds);
    static void UseRealClock();
    static bool IsSimulated();

    // Parses "2026-12-22T10:00:00"; none when malformed.
    static std::optional<CivilTime> Parse(const std::string& text);
    static double ToSeconds(const CivilTime& t);  // days-from-civil arithmetic, no zone
    static CivilTime FromSeconds(double seconds);
};

}  // namespace engine
