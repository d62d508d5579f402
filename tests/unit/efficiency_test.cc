// The efficiency from whole numbers against the extended steps it stands in for.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "base/text/text.h"
#include "bench/log_generator.h"
#include "scan/figures.h"

namespace tavrik {
namespace {

/// Whether the integer steps give the extended steps' result where they give one.
::testing::AssertionResult agrees(std::int64_t cps, std::int64_t baud) {
  const std::optional<std::int64_t> exact = integerEfficiency(cps, baud);
  if (!exact || *exact == extendedEfficiency(cps, baud)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << cps << " cps at " << baud << " baud: " << *exact << " against "
                                       << extendedEfficiency(cps, baud);
}

TEST(IntegerEfficiency, AgreesForEveryRateAtEveryLineSpeedOfTheBenchmark) {
  for (int baud : LogGenerator::lineSpeeds()) {
    for (std::int64_t cps = 0; cps <= 65535; ++cps) ASSERT_TRUE(agrees(cps, baud));
  }
}

TEST(IntegerEfficiency, LeavesExactHalvesToTheExtendedSteps) {
  // 12.5, 37.5 and 57.5: the last one is a half only in exact arithmetic.
  for (auto [cps, baud] : {std::pair{1, 80}, {3, 80}, {69, 1200}, {-69, 1200}, {69, -1200}}) {
    EXPECT_EQ(integerEfficiency(cps, baud), std::nullopt) << cps << " at " << baud;
  }
  EXPECT_EQ(integerEfficiency(1650, 14400), 115);
  EXPECT_EQ(integerEfficiency(-1650, 14400), -115);
  EXPECT_EQ(integerEfficiency(1650, -14400), -115);
  EXPECT_EQ(integerEfficiency(-1650, -14400), 115);
}

TEST(IntegerEfficiency, LeavesRatesBeyondItsBoundToTheExtendedSteps) {
  constexpr std::int64_t Bound = std::int64_t{1} << 48;
  EXPECT_NE(integerEfficiency(Bound, 3), std::nullopt);
  EXPECT_NE(integerEfficiency(-Bound, 3), std::nullopt);
  EXPECT_EQ(integerEfficiency(Bound + 1, 3), std::nullopt);
  EXPECT_EQ(integerEfficiency(std::numeric_limits<std::int64_t>::min(), 3), std::nullopt);
  EXPECT_EQ(integerEfficiency(5, 0), std::nullopt);
}

TEST(IntegerEfficiency, AgreesForRandomWideInputs) {
  std::mt19937_64 random(27);
  const auto wide = [&] {
    // Every width of number, either sign; the lowest int64_t too.
    const auto value = static_cast<std::int64_t>(random() >> (random() % 64));
    return random() % 2 == 0 ? value : -value - static_cast<std::int64_t>(random() % 2);
  };
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t baud = wide();
    if (baud == 0) continue;
    ASSERT_TRUE(agrees(wide(), baud));
    // A rate as near a half as whole numbers come: 1000 * cps / baud just beside n + 1/2.
    const std::uint64_t magnitude = baud < 0 ? 0 - static_cast<std::uint64_t>(baud) : static_cast<std::uint64_t>(baud);
    if (magnitude > (std::uint64_t{1} << 40)) continue;
    const std::uint64_t halves = 2 * (random() % 1000000) + 1;
    const auto nearHalf = static_cast<std::int64_t>((halves * magnitude + 1000) / 2000);
    for (std::int64_t step = -1; step <= 1; ++step) ASSERT_TRUE(agrees(nearHalf + step, baud));
  }
}

TEST(EfficiencyText, IsTheNumberAsIntegerToTextWritesItRightAlignedToFourBytes) {
  // At 1000 baud the efficiency is the rate itself.
  RateCache rates;
  for (std::int64_t cps = -20000; cps <= 200000; cps += cps < -1100 || cps > 1100 ? 97 : 1) {
    const Text number = integerToText(cps);
    const std::string expected = std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + std::string(number);
    ASSERT_EQ(rates.figuresOf(std::to_string(cps), "1000").efficiencyText(), expected) << cps;
  }
  EXPECT_EQ(workOutRate("9223372036854775807", "1").efficiencyText(), " 9223372036854775807");
  EXPECT_EQ(workOutRate("-9223372036854775808", "1").efficiencyText(), "-9223372036854775808");
}

}  // namespace
}  // namespace tavrik
