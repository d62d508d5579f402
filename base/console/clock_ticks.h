// The PC's system clock, which ticks 18.2 times a second: the unit of the
// tone's length and of the waits.
#pragma once

#include <cstdint>

namespace tavrik {

/// The clock's ticks in ten seconds.
inline constexpr std::int64_t TicksPerTenSeconds = 182;

/// The whole ticks nearest to seconds; the product never ends in a half tick.
constexpr std::int64_t ticksOfSeconds(int seconds) { return (seconds * TicksPerTenSeconds + 5) / 10; }

/// The whole milliseconds that ticks last, cut.
constexpr std::int64_t millisecondsOfTicks(std::int64_t ticks) { return ticks * 10000 / TicksPerTenSeconds; }

}  // namespace tavrik
