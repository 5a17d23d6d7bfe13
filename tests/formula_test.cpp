// The formula parser, exact fractions and the quadrature.

#include <gtest/gtest.h>

#include <cmath>

#include "formula/expression.h"
#include "formula/quadrature.h"
#include "formula/rational.h"
#include "platform/text/cp932.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Parses the text as CP932 and evaluates it at x. A text that does not parse records a failure
// with the parser's message and returns NAN. No EXPECT_NEAR holds for NAN, so the row fails again
// by its text while the loop goes on to the next one.
double valueOf(const std::string& utf8Text, double x, char variable = 'x') {
    const ParsedExpression p = parseExpression(sjis(utf8Text), variable, variable == 'x' ? 'y' : 'x');
    EXPECT_TRUE(p.expression) << utf8Text << ": " << utf8(p.error);
    return p.expression ? (*p.expression)(x) : NAN;
}

// The points are picked so that a rival reading gives another number. At x = 4, "1/2x" is 2 as
// (1/2)x but 0.125 as 1/(2x); "2^3^2" is 512 from the right but 64 from the left; "sin 2x" at π/4
// is 1, while (sin 2)x would be about 0.71.
TEST(FormulaParser, ReadsTextbookForms) {
    struct Case {
        const char* text;
        double x;
        double value;
    };
    const Case cases[] = {
        {"x^2", 3, 9},
        {"2x", 3, 6},
        {"2x^2", 3, 18},  // the power before the product
        {"-x^2", 3, -9},  // and before the sign
        {"2^-1", 0, 0.5},
        {"2^3^2", 0, 512},  // powers from the right
        {"3sin x", kPi / 2, 3},
        {"sin 2x", kPi / 4, 1},  // a bare argument takes the product after it
        {"sin x cos x", kPi / 4, 0.5},
        {"sin(x)^2", kPi / 4, 0.5},
        {"pi x^2", 2, 4 * kPi},
        {"πx^2", 2, 4 * kPi},
        {"√x", 9, 3},
        {"√(1-x^2)", 0.6, 0.8},
        {"√2x", 8, std::sqrt(2.0) * 8},  // √ takes only what stands right after it
        {"sqrt(x+7)", 2, 3},
        {"(x+1)(x-1)", 3, 8},
        {"x(x-1)", 3, 6},
        {"1/2x", 4, 2},  // left to right: (1/2) x
        {"6÷3×2", 0, 4},
        {"x*x/x", 5, 5},
        {"exp(x)", 1, std::exp(1.0)},
        {"ln x", std::exp(2.0), 2},
        {"log(e^3)", 0, 3},
        {"abs(x-5)", 2, 3},
        {"tan x", kPi / 4, 1},
        {"2e", 0, 2 * std::exp(1.0)},
        {"y = x + 1", 1, 2},   // the label's own "y =" may be typed
        {"Ｘ＾２＋１", 2, 5},  // full-width, as the kana keyboard types them
        {"３．５ｘ", 2, 7},
        {"（ｘ－１）×（ｘ＋１）", 3, 8},
        {"  x  ", 4, 4},
        {"X^2", 3, 9},
        {".5x", 4, 2},
    };
    // The tolerance is absolute and leaves room for rounding in π/4, e and the library functions.
    for (const Case& c : cases) EXPECT_NEAR(valueOf(c.text, c.x), c.value, 1e-12) << c.text;
    EXPECT_DOUBLE_EQ(valueOf("y^2", 3, 'y'), 9);
}

// Places count characters from 1, not bytes: "ｘ＋＃" fails at 3 although each character takes two
// bytes in CP932. Something missing at the end is placed one past the last character, so "sin"
// gives 4, while an unclosed bracket is placed at the bracket itself.
TEST(FormulaParser, NamesThePlaceOfEachMistake) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"2*(x+1", "3文字目：閉じかっこがありません"},
        {"x+1)", "4文字目：開きかっこがありません"},
        {"x+", "3文字目：ここに数か式が要ります"},
        {"*x", "1文字目：「*」の前に数か式が要ります"},
        {"x**2", "3文字目：「*」の前に数か式が要ります"},
        {"()", "2文字目：かっこの中に式がありません"},
        {"2y", "2文字目：「y」は使えない名前です（変数は x）"},
        {"sinh x", "4文字目：「h」は使えない名前です（変数は x）"},
        {"sin", "4文字目：sin のあとに数か式が要ります"},
        {"sin*x", "4文字目：sin のあとに数か式が要ります"},
        {"1.2.3", "4文字目：数の書き方が違います（小数点が二つ）"},
        {"x#2", "2文字目：「#」は式に使えない文字です"},
        {"x,2", "2文字目：「,」は式に使えない文字です"},
        {"ｘ＋＃", "3文字目：「#」は式に使えない文字です"},  // named in its ASCII form
        {"", "式がありません"},
        {"   ", "式がありません"},
        {"x = 2", "3文字目：「=」は式に使えない文字です"},
        {"(x#", "3文字目：「#」は式に使えない文字です"},
        {"(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((x",
         "31文字目：かっこや関数の重なりが深すぎます"},
    };
    for (const Case& c : cases) {
        const ParsedExpression p = parseExpression(sjis(c.text), 'x', 'y');
        EXPECT_FALSE(p.expression) << c.text;
        // The parser reports in CP932, so the message is converted back before it meets the UTF-8
        // literal; the wording must match exactly.
        EXPECT_EQ(utf8(p.error), c.message) << c.text;
    }
    // One character more than the 120 that the message allows.
    EXPECT_EQ(utf8(parseExpression(sjis(std::string(121, 'x')), 'x').error), "式が長すぎます（120文字まで）");
}

// undefinedOn tries separate points and names one where the value fails. For exp(x) the limit is
// ln of the largest double, about 709.78, so 709.961 is a tried point just beyond it; a change to
// the spacing of the points changes this expected text.
TEST(FormulaParser, RefusesWhereACurveIsUndefined) {
    struct Case {
        const char* text;
        double from, to;
        const char* message;  // empty: defined everywhere
    };
    const Case cases[] = {
        {"√x", 0, 4, ""},
        {"√x", -1, 4, "x＝-1 で √ の中が負になります"},
        {"√(1-x^2)", -1, 1, ""},
        {"log x", 0, 2, "x＝0 で log の中が 0 以下になります"},
        {"1/x", -1, 1, "x＝0 で 0 で割ることになります"},
        {"1/(x-2)", 0, 2, "x＝2 で 0 で割ることになります"},
        {"tan x", 0, 2, ""},  // π/2 lies between the points tried; the quadrature refuses it
        {"x^-1", 0, 1, "x＝0 で 累乗の値がありません"},
        {"exp(x)", 0, 1000, "x＝709.961 で 値が大きすぎます"},
    };
    for (const Case& c : cases) {
        const ParsedExpression p = parseExpression(sjis(c.text), 'x');
        // Stops the test here, because the next line dereferences the expression.
        ASSERT_TRUE(p.expression) << c.text;
        EXPECT_EQ(utf8(undefinedOn(*p.expression, c.from, c.to)), c.message) << c.text;
    }
}

// Decimals count as exact fractions: 0.1 is 1/10 and 2.25 is 9/4. "x - x" is still a polynomial
// but has no coefficients, which differs from having no polynomial at all, hence the separate
// flag.
TEST(FormulaParser, KnowsPolynomialsExactly) {
    struct Case {
        const char* text;
        std::vector<Rational> coefficients;  // from the constant up; none: not a polynomial
        bool polynomial = true;
    };
    const Case cases[] = {
        {"x^2", {{0, 1}, {0, 1}, {1, 1}}},
        {"(x+1)^2/2", {{1, 2}, {1, 1}, {1, 2}}},
        {"0.1x - 2.25", {{-9, 4}, {1, 10}}},
        {"x - x", {}},
        {"3x/4", {{0, 1}, {3, 4}}},
        {"√x", {}, false},
        {"pi x", {}, false},
        {"x^0.5", {}, false},
        {"1/x", {}, false},
        {"2^x", {}, false},
    };
    for (const Case& c : cases) {
        const auto p = parseExpression(c.text, 'x').expression->polynomial();
        ASSERT_EQ(p.has_value(), c.polynomial) << c.text;
        if (!p) continue;
        // Equal sizes are required before the loop, which indexes both lists with the same i.
        ASSERT_EQ(p->size(), c.coefficients.size()) << c.text;
        for (std::size_t i = 0; i < p->size(); ++i) {
            // Numerator and denominator are compared apart, so an unreduced 2/4 would not pass for
            // 1/2.
            EXPECT_EQ((*p)[i].num, c.coefficients[i].num) << c.text << " " << i;
            EXPECT_EQ((*p)[i].den, c.coefficients[i].den) << c.text << " " << i;
        }
    }
    // Coefficients beyond 64 bits are no exact polynomial, not a wrong one.
    EXPECT_FALSE(parseExpression("(1000000x+1)^4", 'x').expression->polynomial());
}

TEST(Rationals, IntegratePolynomialsInLowestTerms) {
    // pi * integral of x^4 over [0, 2] = 32 pi / 5.
    const auto v = polyIntegral(*parseExpression("x^4", 'x').expression->polynomial(), {0, 1}, {2, 1});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text(), "32/5");
    // Reduction divides by 2 and moves the sign to the numerator: 6/-4 becomes -3/2.
    EXPECT_EQ(makeRational(6, -4)->text(), "-3/2");
    EXPECT_FALSE(makeRational(1, 0));
    // Twice INT64_MAX does not fit in 64 bits, so the product must come back empty rather than
    // wrapped.
    EXPECT_FALSE((Rational{INT64_MAX, 1} * Rational{2, 1}));
}

// The exact values come from antiderivatives; for the peak, the integral of 1/(1+100x²) over [-1,
// 1] is 2·atan(10)/10.
TEST(Quadrature, ReachesTheTolerance) {
    struct Case {
        std::function<double(double)> f;
        double a, b, exact;
    };
    const Case cases[] = {
        {[](double x) { return x * x; }, 0, 2, 8.0 / 3},
        {[](double x) { return std::sin(x) * std::sin(x); }, 0, kPi, kPi / 2},
        {[](double x) { return std::sqrt(x); }, 0, 4, 16.0 / 3},                       // a root's end
        {[](double x) { return 1 / (1 + 100 * x * x); }, -1, 1, std::atan(10.0) / 5},  // a sharp peak
        {[](double x) { return std::exp(x); }, 0, 30, std::expm1(30.0)},
    };
    for (const Case& c : cases) {
        const Integral i = integrate(c.f, c.a, c.b);
        EXPECT_TRUE(i.converged);
        // The tolerance is relative to the exact value: for e^30 - 1, about 1.07e13, it allows an
        // error of roughly 10.
        EXPECT_NEAR(i.value, c.exact, 1e-12 * std::fabs(c.exact)) << c.exact;
        // The integrator's own error estimate has to meet the same bound, not just the true error.
        EXPECT_LE(i.error, 1e-12 * std::fabs(c.exact));
    }
    // 1/|x - 1/3| has no integral: the result says so and where.
    const Integral bad = integrate([](double x) { return 1 / std::fabs(x - 1.0 / 3); }, 0, 1);
    EXPECT_FALSE(bad.converged);
    EXPECT_NEAR(bad.worstAt, 1.0 / 3, 1e-6);
}

}  // namespace
