/*
 * Checks the path from a scanned transfer line to the best transfers kept. A ScanState, here
 * mostly built by hand, goes through computeTransferFigures together with a RateCache and fills a
 * TransferFigures, which updateBestTransfers then weighs against a BestTransfers. The cache is
 * also tested alone, by holding what figuresOf remembers against what workOutRate computes without
 * a cache. Several texts are views, so the tests take care that states and lines outlive the
 * checks that read them.
 */
#include "scan/figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "scan/scanner.h"
#include "tests/unit/piece_source.h"

namespace tavrik {
namespace {

/// The state after a transfer line; cps, kilobytes and direction view texts that the caller keeps.
ScanState scanState(std::string_view userName, std::string_view baud, std::string_view protocol,
                    std::string_view cps, std::string_view kilobytes, std::string_view direction) {
  ScanState state;
  state.userName.assign(userName);
  state.baud.assign(baud);
  state.protocol.assign(protocol);
  state.cps = cps;
  state.kilobytes = kilobytes;
  state.direction = direction;
  return state;
}

// Fixes the fields that have no part in the arithmetic. The default for kilobytes must not be "0",
// since that text would drop the transfer before a figure is worked out.
ScanState transferState(std::string_view cps, std::string_view baud,
                        std::string_view kilobytes = "350") {
  return scanState("JOHN DOE", baud, "Zmodem", cps, kilobytes, "Down");
}

// One rate and line speed with the figures expected from them. The case owns its texts because
// ScanState holds cps as a view, which stays valid while the case does.
struct FigureCase {
  std::string cps;
  std::string baud;
  // The rate as a whole number, with halves rounded to even: "1650.5" gives 1650.
  std::int64_t cpsValue;
  std::int64_t efficiencyValue;
  // A column for the sign followed by the digits, padded on the left to at least four characters.
  // Longer numbers widen the text: 96 gives "  96", 1000 gives " 1000" and -2083 gives "-2083".
  std::string efficiencyText;
};

class TransferFiguresTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(TransferFiguresTest, ComputesRateAndEfficiency) {
  const FigureCase& c = GetParam();
  RateCache rates;
  TransferFigures figures;
  // The temporary state is gone after this statement, so the checks below read the numbers and the
  // efficiency text, not the scanned texts.
  ASSERT_TRUE(computeTransferFigures(transferState(c.cps, c.baud), rates, figures));
  EXPECT_EQ(figures.cpsValue, c.cpsValue);
  EXPECT_EQ(figures.efficiencyValue, c.efficiencyValue);
  EXPECT_EQ(figures.transfer.efficiencyText, c.efficiencyText);
}

// The limits at which figures stop: a rate such as 1e300 does not fit 64 bits and is held at the
// nearest end of the range instead of wrapping.
constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Smallest = std::numeric_limits<std::int64_t>::min();

// The efficiency is rate * 1000 / line speed, rounded with halves to even. For 1650 at 14400 that
// is 114.58, so 115; 1 at 80 gives 12.5, so 12, while 3 at 80 gives 37.5, so 38. A line speed that
// reads as zero gives 0 rather than a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferFiguresTest,
    ::testing::Values(FigureCase{"1650", "14400", 1650, 115, " 115"},
                      FigureCase{"230", "2400", 230, 96, "  96"},
                      FigureCase{"5", "2400", 5, 2, "   2"},
                      FigureCase{"1", "80", 1, 12, "  12"},
                      FigureCase{"3", "80", 3, 38, "  38"},
                      FigureCase{"1650.5", "2400", 1650, 688, " 688"},
                      // 57.5 exactly in the 64-bit format, just below it in doubles.
                      FigureCase{"69", "1200", 69, 58, "  58"},
                      FigureCase{"100.4", "2400", 100, 42, "  42"},
                      FigureCase{"3300", "33600", 3300, 98, "  98"},
                      FigureCase{"11000", "115200", 11000, 95, "  95"},
                      // Each digit count of the usual values, and the first beyond them.
                      FigureCase{"9", "1000", 9, 9, "   9"},
                      FigureCase{"10", "1000", 10, 10, "  10"},
                      FigureCase{"99", "1000", 99, 99, "  99"},
                      FigureCase{"100", "1000", 100, 100, " 100"},
                      FigureCase{"999", "1000", 999, 999, " 999"},
                      FigureCase{"1000", "1000", 1000, 1000, " 1000"},
                      FigureCase{"1", "5", 1, 200, " 200"},
                      FigureCase{"-5", "2400", -5, -2, "  -2"},
                      FigureCase{"-50", "2400", -50, -21, " -21"},
                      FigureCase{"-5000", "2400", -5000, -2083, "-2083"},
                      FigureCase{"", "2400", 0, 0, "   0"},
                      FigureCase{"1650", "00", 1650, 0, "   0"},
                      FigureCase{"1650", "", 1650, 0, "   0"},
                      FigureCase{"1e300", "1", Largest, Largest, " 9223372036854775807"},
                      FigureCase{"-1e300", "1", Smallest, Smallest, "-9223372036854775808"}));

struct CountCase {
  std::string baud;
  std::string kilobytes;
  // The expected result of computeTransferFigures; false means that the transfer is dropped.
  bool counts;
};

class TransferCountsTest : public ::testing::TestWithParam<CountCase> {};

// The test for dropping looks at the text, not at its number. "00", "0.0", " 0" and the empty text
// stand for zero as well, yet such transfers count.
TEST_P(TransferCountsTest, DropsOnlyTheTextZero) {
  const CountCase& c = GetParam();
  RateCache rates;
  TransferFigures figures;
  EXPECT_EQ(computeTransferFigures(transferState("1650", c.baud, c.kilobytes), rates, figures), c.counts);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransferCountsTest,
                         ::testing::Values(CountCase{"0", "350", false},
                                           CountCase{"14400", "0", false},
                                           CountCase{"0", "0", false},
                                           CountCase{"14400", "", true},
                                           CountCase{"00", "350", true},
                                           CountCase{"0.0", "350", true},
                                           CountCase{"", "350", true},
                                           CountCase{"14400", "00", true},
                                           CountCase{" 0", "350", true}));

TEST(TransferFigures, RecordTakesTheScannedTexts) {
  RateCache rates;
  TransferFigures figures;
  // A named state, because the user name and the other scanned texts are read after the call and
  // may still refer to it.
  const ScanState state = transferState("1650", "14400");
  ASSERT_TRUE(computeTransferFigures(state, rates, figures));
  const TransferView& r = figures.transfer;
  EXPECT_EQ(r.userName, "JOHN DOE");
  EXPECT_EQ(r.protocol, "Zmodem");
  EXPECT_EQ(r.baud, "14400");
  EXPECT_EQ(r.kilobytes, "350");
  EXPECT_EQ(r.cps, "1650");
  EXPECT_EQ(r.direction, "Down");
  EXPECT_EQ(r.efficiencyText, " 115");
}

TEST(TransferFigures, DroppedTransferLeavesTheFiguresAlone) {
  RateCache rates;
  TransferFigures figures;
  const ScanState counted = transferState("1650", "14400");
  ASSERT_TRUE(computeTransferFigures(counted, rates, figures));
  // The same figures object is passed again with a line speed of "0". The refusal has to come
  // before anything is written to it, or the earlier transfer would be left half replaced.
  EXPECT_FALSE(computeTransferFigures(transferState("99", "0"), rates, figures));
  EXPECT_EQ(figures.cpsValue, 1650);
  EXPECT_EQ(figures.efficiencyValue, 115);
  EXPECT_EQ(figures.transfer.cps, "1650");
  EXPECT_EQ(figures.transfer.efficiencyText, " 115");
}

TEST(TransferFigures, EachTransferGetsTheEfficiencyOfItsOwnLineSpeed) {
  // The rate 1650 comes back at 14400 after another pair, and then with an empty line speed. A
  // cache that looked at the rate alone would answer 115 there instead of 0.
  const FigureCase transfers[] = {{"1650", "14400", 1650, 115, " 115"},
                                  {"1650", "14400", 1650, 115, " 115"},
                                  {"230", "2400", 230, 96, "  96"},
                                  {"1650", "14400", 1650, 115, " 115"},
                                  {"1650", "", 1650, 0, "   0"},
                                  {"3300", "33600", 3300, 98, "  98"}};
  RateCache rates;
  TransferFigures figures;
  for (const FigureCase& c : transfers) {
    ASSERT_TRUE(computeTransferFigures(transferState(c.cps, c.baud), rates, figures));
    EXPECT_EQ(figures.efficiencyValue, c.efficiencyValue) << c.baud;
    EXPECT_EQ(figures.transfer.efficiencyText, c.efficiencyText) << c.baud;
  }
}

TEST(TransferFigures, LaterTransferReplacesEveryText) {
  RateCache rates;
  TransferFigures figures;
  ASSERT_TRUE(computeTransferFigures(transferState("1650", "14400"), rates, figures));
  // Empty texts would reveal leftovers from the first transfer. The empty kilobytes do not drop
  // the line, as they are not the text "0", and the empty line speed makes the efficiency 0.
  const ScanState later = scanState("", "", "", "5", "", "Upld");
  ASSERT_TRUE(computeTransferFigures(later, rates, figures));
  const TransferView& r = figures.transfer;
  EXPECT_EQ(r.userName, "");
  EXPECT_EQ(r.protocol, "");
  EXPECT_EQ(r.baud, "");
  EXPECT_EQ(r.kilobytes, "");
  EXPECT_EQ(r.cps, "5");
  EXPECT_EQ(r.direction, "Upld");
  EXPECT_EQ(r.efficiencyText, "   0");
}

TEST(TransferFigures, NumbersAreReadAsTheGeneralReaderReadsThem) {
  // Plain digits take a short way; every other form goes through textToNumber.
  const char* const texts[] = {"0", "007", "1650", "32767", "32768", "123456789012345",
                               "1234567890123456", "99999999999999999999", "12a", " 12", "12 ",
                               "1 2", "+5", "-5", "1.5", "2.5", "1e3", "1D2", "&H10", "&O17",
                               "&777", "&HFFFF", "\t9", ".5", "", "x"};
  for (const char* text : texts) {
    // The expected number comes from the general reader itself, so this checks that both ways
    // agree, including for numbers too long for 64 bits, rather than checking fixed results.
    const std::int64_t expected = roundToInteger(textToNumber(text));
    // A new cache for each text keeps an earlier answer from standing in for a fresh reading.
    RateCache rates;
    TransferFigures rate;
    ASSERT_TRUE(computeTransferFigures(transferState(text, "2400"), rates, rate));
    EXPECT_EQ(rate.cpsValue, expected) << "cps «" << text << "»";
    TransferFigures speed;
    if (std::string_view(text) == "0") continue;  // a line speed "0" drops the transfer
    // The line speed shows in the efficiency: that of its number in plain digits.
    ASSERT_TRUE(computeTransferFigures(transferState("10000000", text), rates, speed));
    // The line speed is rounded to a whole number before the division. "1.5" counts as 2, so the
    // efficiency is 5000000000 and not the 6666666667 that 1.5 itself would give.
    EXPECT_EQ(speed.efficiencyValue, workOutRate("10000000", std::to_string(expected)).efficiencyValue)
        << "baud «" << text << "»";
  }
}

/// Expects the remembered figures of a pair to be those worked out afresh.
void expectFreshFigures(RateCache& rates, std::string_view cps, std::string_view baud) {
  // The reference points at figures that the cache holds, so it is compared before figuresOf is
  // called again. The fresh figures are a value of their own.
  const RateFigures& kept = rates.figuresOf(cps, baud);
  const RateFigures fresh = workOutRate(cps, baud);
  EXPECT_EQ(kept.cpsValue, fresh.cpsValue) << "«" << cps << "» at «" << baud << "»";
  EXPECT_EQ(kept.efficiencyValue, fresh.efficiencyValue) << "«" << cps << "» at «" << baud << "»";
  EXPECT_EQ(kept.efficiencyText(), fresh.efficiencyText()) << "«" << cps << "» at «" << baud << "»";
}

TEST(RateCache, RememberedFiguresMatchFreshOnes) {
  // Many distinct pairs, at line speeds that change and come back.
  RateCache rates;
  // The second round asks for the same 4878 pairs again, when the cache has already had to deal
  // with all of them, so an entry mistaken for another pair's shows up as a wrong figure.
  for (int round = 0; round < 2; ++round) {
    for (int baud : {80, 300, 1200, 2400, 14400, 33600, 115200, -2400, 7}) {
      for (int cps = -50; cps < 20000; cps += 37) {
        expectFreshFigures(rates, std::to_string(cps), std::to_string(baud));
        // Stops at the first wrong pair, since a broken cache would otherwise report thousands of
        // failures.
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// An entry not yet used holds no pair, not even the pair of two empty texts.
TEST(RateCache, TwoEmptyTextsAreWorkedOutOnAFreshCache) {
  RateCache rates;
  expectFreshFigures(rates, "", "");
  // The second call may be answered from the entry that the first one filled, so both the unused
  // and the used entry are covered.
  expectFreshFigures(rates, "", "");
}

TEST(RateCache, RateTextsOfEveryLengthAreRememberedApart) {
  // Texts that a word holds are remembered by their bytes, longer ones are not.
  const char* const texts[] = {"", "7", "07", "007", "1234", "12345678", "012345678", "123456789",
                               "7 ", "7.5", "1e3"};
  RateCache rates;
  for (int round = 0; round < 2; ++round) {
    for (const char* text : texts) {
      EXPECT_EQ(rates.figuresOf(text, "2400").cpsValue, roundToInteger(textToNumber(text)))
          << "«" << text << "»";
      expectFreshFigures(rates, text, "2400");
      // The same two texts with their roles exchanged form another pair. If the order did not
      // count, 7 at 2400, with an efficiency of 3, could be returned for 2400 at 7.
      expectFreshFigures(rates, "2400", text);
    }
  }
}

// Texts read as whole words are remembered as the same texts copied exactly,
// and never as others: a text and its bytes reversed stay apart.
TEST(RateCache, TextsReadAsWordsAreRememberedAsCopiedOnes) {
  // Includes texts that are each other's reverse, texts of exactly eight characters, and one of
  // nine that no longer fits a 64-bit word.
  const char* const texts[] = {"", "7", "07", "1234", "4321", "12345678", "87654321", "012345678"};
  RateCache rates;
  for (int round = 0; round < 4; ++round) {
    for (const char* text : texts) {
      // Sixteen bytes leave room to read a whole word from the start of the text without leaving
      // the array, which is what passing true for readable permits.
      std::array<char, 16> cps{};
      std::array<char, 16> baud{};
      std::fill(cps.begin(), cps.end(), '9');  // scrap after the text
      std::fill(baud.begin(), baud.end(), '5');
      const std::string_view cpsText(std::strcpy(cps.data(), text), std::strlen(text));
      // No zero byte follows the five digits, just more fives. A word read that failed to cut off
      // the scrap would take the line speed for 144005 or longer.
      std::memcpy(baud.data(), "14400", 5);
      const std::string_view baudText(baud.data(), 5);
      // Alternating by round means that a pair first met through one way of reading is asked for
      // through the other in the next round, and both must lead to the same figures.
      const bool readable = round % 2 == 0;
      const RateFigures fresh = workOutRate(text, "14400");
      const RateFigures& kept = rates.figuresOf(cpsText, baudText, readable);
      EXPECT_EQ(kept.cpsValue, fresh.cpsValue) << "«" << text << "», readable " << readable;
      EXPECT_EQ(kept.efficiencyText(), fresh.efficiencyText()) << "«" << text << "», readable " << readable;
      // Called after the checks on kept, because a further call may overwrite what that reference
      // points at. The negated flag lets both ways of reading run in every round.
      const RateFigures& swapped = rates.figuresOf(baudText, cpsText, !readable);
      EXPECT_EQ(swapped.cpsValue, workOutRate("14400", text).cpsValue) << "«" << text << "» as the line speed";
    }
  }
}

TEST(RateCache, FiguresOfALongerTextLastUntilTheNextCall) {
  RateCache rates;
  // Nine digits do not fit a word, and 123456789 * 1000 / 10 is 12345678900. Each text is compared
  // within its own statement, before the next call can replace it.
  EXPECT_EQ(rates.figuresOf("123456789", "10").efficiencyText(), " 12345678900");
  // The quotient is a tiny negative number that rounds to 0, and the text shows no minus sign.
  EXPECT_EQ(rates.figuresOf("-5", "123456789").efficiencyText(), "   0");
  EXPECT_EQ(rates.figuresOf("24", "2400").efficiencyText(), "  10");
}

TEST(TransferFigures, AreAValueThatCopiesKeepTheirTexts) {
  RateCache rates;
  TransferFigures figures;
  const ScanState state = transferState("1000", "80");
  ASSERT_TRUE(computeTransferFigures(state, rates, figures));
  const TransferFigures copy = figures;
  // 1000 * 1000 / 80 is 12500, a text wider than the usual four characters, so the copy has to
  // carry the longer form too.
  EXPECT_EQ(copy.transfer.efficiencyText, " 12500");
  EXPECT_EQ(copy.transfer.userName, "JOHN DOE");
  EXPECT_EQ(copy.efficiencyValue, 12500);
}

/// Takes a transfer of userName with the given rate and efficiency into best.
void take(BestTransfers& best, std::string_view userName, std::int64_t cpsValue,
          std::int64_t efficiencyValue, bool calcTopEff = true) {
  // These figures end with the function, so best has to keep a record of its own. Fields not set
  // here, the efficiency text among them, stay empty.
  TransferFigures figures;
  figures.transfer.userName = userName;
  figures.cpsValue = cpsValue;
  figures.efficiencyValue = efficiencyValue;
  updateBestTransfers(best, figures, calcTopEff);
}

// A transfer that equals the best replaces it, so the comparison is "at least", not "greater".
TEST(BestTransfers, EqualValueGoesToTheLaterTransfer) {
  BestTransfers best;
  take(best, "FIRST", 100, 50);
  take(best, "SECOND", 100, 50);
  EXPECT_EQ(best.bestCps->userName, "SECOND");
  EXPECT_EQ(best.bestEfficiency->userName, "SECOND");
}

TEST(BestTransfers, RateAndEfficiencyAreKeptApart) {
  BestTransfers best;
  // Lower in rate but higher in efficiency, so it takes over one of the two records. The next
  // transfer, at 150 and 60, lies below both bests and changes nothing.
  take(best, "FAST", 200, 40);
  take(best, "EFFICIENT", 100, 90);
  take(best, "WORSE", 150, 60);
  EXPECT_EQ(best.bestCps->userName, "FAST");
  EXPECT_EQ(best.bestCpsValue, 200);
  EXPECT_EQ(best.bestEfficiency->userName, "EFFICIENT");
  EXPECT_EQ(best.bestEfficiencyValue, 90);
}

// Both best values start at 0 with an empty record, and a tie goes to the newcomer, so even an
// idle transfer gets its name recorded.
TEST(BestTransfers, ZeroRateReplacesTheEmptyBest) {
  BestTransfers best;
  take(best, "IDLE", 0, 0);
  EXPECT_EQ(best.bestCps->userName, "IDLE");
  EXPECT_EQ(best.bestCpsValue, 0);
  EXPECT_EQ(best.bestEfficiency->userName, "IDLE");
  EXPECT_EQ(best.bestEfficiencyValue, 0);
}

TEST(BestTransfers, NegativeValueNeverReplaces) {
  BestTransfers best;
  take(best, "MINUS", -5, -2);
  // The records can be read before any transfer has qualified: the pointers lead to an empty
  // record, not to null.
  EXPECT_EQ(best.bestCps->userName, "");
  EXPECT_EQ(best.bestCpsValue, 0);
  EXPECT_EQ(best.bestEfficiency->userName, "");
  EXPECT_EQ(best.bestEfficiencyValue, 0);
  take(best, "IDLE", 0, 0);
  take(best, "MINUS", -5, -2);
  EXPECT_EQ(best.bestCps->userName, "IDLE");
  EXPECT_EQ(best.bestEfficiency->userName, "IDLE");
}

TEST(BestTransfers, WithoutCalcTopEffOnlyTheRateIsKept) {
  BestTransfers best;
  take(best, "FAST", 200, 90, false);
  EXPECT_EQ(best.bestCps->userName, "FAST");
  EXPECT_EQ(best.bestCpsValue, 200);
  EXPECT_EQ(best.bestEfficiency->userName, "");
  EXPECT_EQ(best.bestEfficiency->efficiencyText, "");
  EXPECT_EQ(best.bestEfficiencyValue, 0);
}

TEST(BestTransfers, LaterTransfersLeaveTheBestAlone) {
  BestTransfers best;
  RateCache rates;
  TransferFigures figures;
  const ScanState faster = transferState("1650", "14400");
  ASSERT_TRUE(computeTransferFigures(faster, rates, figures));
  updateBestTransfers(best, figures, true);
  // 20 at 2400 gives an efficiency of 8, below 115, and a rate below 1650, so neither best may
  // change although the figures object is reused.
  const ScanState slower = scanState("SLOW POKE", "2400", "Xmodem", "20", "5", "Upld");
  ASSERT_TRUE(computeTransferFigures(slower, rates, figures));
  updateBestTransfers(best, figures, true);
  for (const TransferRecord* kept : {best.bestCps.get(), best.bestEfficiency.get()}) {
    EXPECT_EQ(kept->userName, "JOHN DOE");
    EXPECT_EQ(kept->baud, "14400");
    EXPECT_EQ(kept->cps, "1650");
    EXPECT_EQ(kept->efficiencyText, " 115");
  }
  EXPECT_EQ(figures.transfer.userName, "SLOW POKE");
}

TEST(BestTransfers, BestKeepsItsTextsWhenTheLineIsOverwritten) {
  BestTransfers best;
  RateCache rates;
  TransferFigures figures;
  std::string line = "1650 350";
  ScanState state = scanState("JOHN DOE", "14400", "Zmodem", std::string_view(line).substr(0, 4),
                              std::string_view(line).substr(5), "Down");
  ASSERT_TRUE(computeTransferFigures(state, rates, figures));
  updateBestTransfers(best, figures, true);
  // The new text has the same length, so it lands in the same storage. A best record that still
  // viewed the line would now read 9999 and 999.
  line.replace(0, line.size(), "9999 999");
  state.userName.assign("SOMEONE ELSE");
  for (const TransferRecord* kept : {best.bestCps.get(), best.bestEfficiency.get()}) {
    EXPECT_EQ(kept->userName, "JOHN DOE");
    EXPECT_EQ(kept->cps, "1650");
    EXPECT_EQ(kept->kilobytes, "350");
  }
}

// Reads of a few bytes make the decoder gather each line in a buffer of its own.
TEST(BestTransfers, TheBestRecordSharesTheLongTextsOfTheTransferJustCounted) {
  // Texts this long make copying worth avoiding; the pointer checks below tell sharing from
  // copying, which comparing contents could not.
  const std::string name(100, 'N');
  const std::string protocol(40, 'P');
  const std::string kilobytes(100, '3');
  testing::PieceSource source("12:00:00 AB   User: " + name + " at 14400 baud\r\n" +
                                  "12:00:01 AB Download [" + protocol + "] A.ZIP\r\n" +
                                  "12:00:09 AB Downloads " + kilobytes + " kilobytes, 1650 cps\r\n",
                              7);
  LineDecoder decoder(source);
  ScanState state;
  // Done before the first line is scanned, so that the state can share the decoder's lines from
  // the start.
  state.shareLinesOf(decoder);
  BestTransfers best;
  RateCache rates;
  TransferFigures figures;
  for (DecodedLine line; decoder.next(line);) {
    // The user, protocol and rate arrive on three separate lines. Figures are computed when
    // scanLogLine reports a transfer, not from a state that is still being filled.
    if (scanLogLine(state, line.text, false) && computeTransferFigures(state, rates, figures)) {
      updateBestTransfers(best, figures, true);
    }
  }
  const TransferRecord& kept = *best.bestCps;
  // A single transfer is best in both respects, and one record serves for both instead of two
  // equal ones.
  EXPECT_EQ(best.bestEfficiency.get(), &kept);
  EXPECT_EQ(kept.userName.view().data(), state.userName.view().data());
  EXPECT_EQ(kept.protocol.view().data(), state.protocol.view().data());
  EXPECT_EQ(kept.kilobytes.view().data(), state.kilobytes.data()) << "shared with its line";
  // The contents are checked as well, because the decoder has moved on to its end since and equal
  // addresses do not show that the bytes are intact.
  EXPECT_EQ(kept.userName, name);
  EXPECT_EQ(kept.protocol, protocol);
  EXPECT_EQ(kept.kilobytes, kilobytes);
  EXPECT_EQ(kept.cps, "1650");
}

}  // namespace
}  // namespace tavrik
