// The number functions: type tests, the random generator with random and
// choose, arithmetic with its failing computations, min, max, mean and
// median, and geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "functions/Function_Math.h"
#include "functions/Support_Random.h"
#include "lang_util.h"

using namespace lang_test;

namespace {

class MathFunctions : public LanguageTest {
protected:
  // The program runs, shows `message` as a non-fatal error and gives 0.
  void ExpectMessage(const std::string& program, const std::string& message) {
    g_Error.errorOccurred = false;
    EXPECT_VALUE(program, Real(0));
    EXPECT_TRUE(g_Error.errorOccurred) << program;
    EXPECT_EQ(Visible(g_Error.errorLast.Str()), Visible(CreateEventError(message))) << program;
  }
};

struct Case {
  const char* program;
  Expected value;
};

constexpr double kPi = 3.141592653589793;

}  // namespace

TEST_F(MathFunctions, TypeTestsReadTheKind) {
  const Case cases[] = {
      {"return is_real(1)", Real(1)},         {"return is_real('1')", Real(0)},
      {"return is_string('')", Real(1)},      {"return is_string(0)", Real(0)},
      {"return is_real(is_string(1))", Real(1)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

// The generator's sequence is fixed by its step; random and choose draw
// from it, and so does everything else in the runner.
TEST_F(MathFunctions, RandomGeneratorSteps) {
  random_gen::Seed(1);
  EXPECT_EQ(random_gen::Real(), (1u * 134775813u + 1u) / 4294967296.0);
  EXPECT_EQ(random_gen::State(), 134775814u);
  random_gen::Seed(0xffffffffu);
  // (2^32 - 1) * 134775813 + 1 wraps to 2^32 - 134775812.
  const uint32_t next = 0u - 134775812u;
  EXPECT_EQ(random_gen::Below(10), static_cast<uint32_t>((uint64_t{next} * 10) >> 32));
  EXPECT_EQ(random_gen::State(), next);

  random_gen::Seed(12345);
  const double expected = 7 * ((12345u * 134775813u + 1u) / 4294967296.0);
  ExpectQuiet("return random(7)", Real(expected));

  // choose picks argument number Below(count).
  random_gen::Seed(777);
  const uint32_t pick = random_gen::Below(4);
  random_gen::Seed(777);
  const char* names[] = {"a", "b", "c", "d"};
  ExpectQuiet("return choose('a', 'b', 'c', 'd')", Str(names[pick]));
  ExpectQuiet("return choose()", Real(0));
  ExpectQuiet("return choose(5)", Real(5));
}

TEST_F(MathFunctions, RandomStaysInRangeAndChooseReachesEveryArgument) {
  random_gen::Seed(99);
  std::set<double> seen;
  for (int i = 0; i < 200; ++i) {
    RValue r = Value("return random(10)");
    EXPECT_GE(r.real, 0);
    EXPECT_LT(r.real, 10);
    seen.insert(Value("return choose(1, 2, 3)").real);
  }
  EXPECT_EQ(seen, (std::set<double>{1, 2, 3}));
}

TEST_F(MathFunctions, SeedingFromTheClockHonoursAFixedSeed) {
  random_gen::SetFixedSeed(4242u);
  EXPECT_EQ(random_gen::State(), 4242u);
  random_gen::Seed(1);
  random_gen::SeedFromClock();
  EXPECT_EQ(random_gen::State(), 4242u);
  random_gen::SetFixedSeed(std::nullopt);
}

TEST_F(MathFunctions, Numbers) {
  const Case cases[] = {
      {"return abs(-2.5)", Real(2.5)},
      {"return sign(-3)", Real(-1)},
      {"return sign(0)", Real(0)},
      {"return sign(0.001)", Real(1)},
      {"return sqr(-3)", Real(9)},
      {"return sqrt(16)", Real(4)},
      {"return exp(0)", Real(1)},
      // round: half to even, into a 64-bit integer
      {"return round(2.5)", Real(2)},
      {"return round(3.5)", Real(4)},
      {"return round(-2.5)", Real(-2)},
      {"return round(-2.6)", Real(-3)},
      {"return round(5000000000.4)", Real(5000000000.0)},
      {"return floor(-0.5)", Real(-1)},
      {"return ceil(-0.5)", Real(0)},
      {"return floor(2)", Real(2)},
      {"return ceil(2.000001)", Real(3)},
      // beyond 32 bits floor and ceil stay right instead of wrapping
      {"return floor(3000000000.5)", Real(3000000000.0)},
      {"return ceil(-3000000000.5)", Real(-3000000000.0)},
      {"return frac(-1.25)", Real(-0.25)},
      {"return frac(3.75)", Real(0.75)},
      {"return ln(1)", Real(0)},
      {"return log2(8)", Real(3)},
      {"return log10(1000)", Real(3)},
      {"return logn(2, 1024)", Real(10)},
      {"return sin(0)", Real(0)},
      {"return cos(0)", Real(1)},
      {"return tan(0)", Real(0)},
      {"return arcsin(1)", Real(kPi / 2)},
      {"return arccos(1)", Real(0)},
      {"return arctan(0)", Real(0)},
      {"return arctan2(1, 0)", Real(kPi / 2)},  // arctan2(y, x)
      {"return arctan2(0, -1)", Real(kPi)},
      {"return arctan2(0, 0)", Real(0)},
      {"return degtorad(180)", Real(kPi)},
      {"return radtodeg(pi)", Real(180)},
      {"return power(2, 10)", Real(1024)},
      {"return power(-2, 3)", Real(-8)},
      {"return power(0, 0)", Real(1)},
      // a string counts as its real part, normally 0
      {"return abs('x') + sqr('5')", Real(0)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(MathFunctions, FailingComputationsShowTheirMessageAndGiveZero) {
  const struct {
    const char* program;
    const char* message;
  } cases[] = {
      {"return ln(0)", "Error in function ln()."},
      {"return ln(-1)", "Error in function ln()."},
      {"return log2(0)", "Error in function log2()."},
      {"return log10(-5)", "Error in function log10()."},
      {"return arcsin(1.5)", "Error in function arcsin()."},
      {"return arccos(-1.0001)", "Error in function arccos()."},
      {"return power(0, -1)", "Error in function power()."},
      {"return power(-8, 1/3)", "Error in function power()."},
      {"return power(10, 400)", "Error in function power()."},
      {"return logn(1, 5)", "Error in function logn()."},
      {"return logn(2, 0)", "Error in function logn()."},
      {"return logn(-2, 4)", "Error in function logn()."},
      {"return arctan2(sqrt(-1), 1)", "Error in function arctan2()."},
  };
  for (const auto& c : cases) ExpectMessage(c.program, c.message);
}

TEST_F(MathFunctions, MinMaxMeanMedian) {
  const Case cases[] = {
      {"return min(3, 1, 2)", Real(1)},
      {"return max(3, 1, 2)", Real(3)},
      {"return max('b', 'a', 'c')", Str("c")},
      {"return min('b', 'a', 'c')", Str("a")},
      // a string replaces a real result through its real part (0 < 5) ...
      {"return min(5, 'x')", Str("x")},
      // ... but not when its real part is not smaller
      {"return min(-1, 'x')", Real(-1)},
      // a real replaces a string result only through its text (empty)
      {"return min('b', 7)", Real(7)},
      {"return max('b', 7)", Str("b")},
      {"return min()", Real(0)},
      {"return max(4)", Real(4)},
      {"return min(2, 2)", Real(2)},
      {"return min3(3, 1, 2)", Real(1)},
      {"return max3(3, 9, 2)", Real(9)},
      {"return max3('a', 'c', 'b')", Str("c")},
      {"return mean(1, 2, 3, 4)", Real(2.5)},
      {"return mean()", Real(0)},
      {"return mean('a', 4)", Real(2)},
      // the middle value; with an even count the lower of the two middle ones
      {"return median(1, 2, 3)", Real(2)},
      {"return median(3, 1, 2)", Real(2)},
      {"return median(3, 9)", Real(3)},
      {"return median(9, 3)", Real(3)},
      {"return median(4)", Real(4)},
      {"return median(4, 1, 3, 2)", Real(2)},
      {"return median(5, 5, 1)", Real(5)},
      {"return median()", Real(0)},
      // the argument itself is the result, whatever its kind
      {"return median('s', 1, 2)", Real(1)},
      {"return median(-1, 'mid', 2)", Str("mid")},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
}

TEST_F(MathFunctions, Geometry) {
  const Case cases[] = {
      {"return point_distance(1, 1, 4, 5)", Real(5)},
      {"return point_distance(0, 0, 0, 0)", Real(0)},
      {"return point_direction(0, 0, 10, 0)", Real(0)},
      {"return point_direction(0, 0, 0, -10)", Real(90)},
      {"return point_direction(0, 0, -10, 0)", Real(180)},
      {"return point_direction(0, 0, 0, 10)", Real(270)},
      {"return point_direction(5, 5, 5, 5)", Real(0)},
      {"return point_direction(0, 0, 10, -10)", Real(45)},
      {"return point_direction(0, 0, 10, 10)", Real(315)},
      // right angles and whole results come out exact
      {"return lengthdir_x(10, 90)", Real(0)},
      {"return lengthdir_y(10, 90)", Real(-10)},
      {"return lengthdir_x(10, 180)", Real(-10)},
      {"return lengthdir_y(10, 0)", Real(0)},
      {"return lengthdir_x(2, 60)", Real(1)},
      {"return lengthdir_y(1, 270)", Real(1)},
  };
  for (const Case& c : cases) ExpectQuiet(c.program, c.value);
  // A result farther than 0.0001 from a whole number is left as it is.
  EXPECT_DOUBLE_EQ(Value("return lengthdir_x(10, 45)").real, 10 * std::cos(kPi / 4));
  EXPECT_EQ(LengthDirX(1.00005, 0), 1.0);
  EXPECT_EQ(LengthDirX(1.0002, 0), 1.0002);
  EXPECT_DOUBLE_EQ(PointDirection(0, 0, -1, 1), 225);
}
