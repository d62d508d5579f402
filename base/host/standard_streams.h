// The descriptors of the three standard streams.
#pragma once

namespace tavrik {

inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;
inline constexpr int StandardError = 2;

}  // namespace tavrik
