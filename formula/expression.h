// Formulas as a textbook writes them: y = x^2, 3sin x, √(1 − x^2), pi x^2.
// One parser for the window, the page and the command line. Text is CP932;
// full-width digits, letters and operators read as their ASCII forms.
//
//   + − × ÷ * / ^, parentheses, implicit products (2x, 3sin x, (x+1)(x−1)),
//   sqrt and √, sin cos tan exp log ln abs (log is the natural logarithm),
//   π or pi, e, and the one variable.
//
// A function without parentheses takes the product that follows it up to the
// next function name, sign or operator: sin 2x = sin(2x), sin x cos x =
// sin(x) cos(x). √ takes what stands right after it: √2x = √2 · x, √x^2 = (√x)^2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/rational.h"

// Typed formulas longer than this are refused; it also bounds the nesting.
constexpr std::size_t kMaxFormulaCharacters = 120;

class Expression {
public:
    enum class Op : uint8_t { Number, Variable, Neg, Add, Sub, Mul, Div, Pow, Sqrt, Sin, Cos, Tan, Exp, Log, Abs };
    struct Node {
        Op op = Op::Number;
        int a = -1, b = -1;             // operands: earlier nodes
        double value = 0;               // of a number
        std::optional<Rational> exact;  // of a number written with digits
    };

    // The value at x; NaN or an infinity where the formula is undefined there.
    double operator()(double x) const;
    // Where the value at x stops being a finite number: the operation that
    // fails first, or nothing when the value is finite.
    std::optional<Op> failingOp(double x) const;
    // The value at x with every sign made positive (|a| + |b| for a - b):
    // what the rounding of the value at x is a small fraction of.
    double magnitude(double x) const;
    // The formula as a polynomial with rational coefficients, when it is one
    // (numbers written with digits, +, −, ×, ÷ by a constant, whole powers).
    std::optional<Polynomial> polynomial() const;
    // The square of the formula as such a polynomial: also where the
    // formula is the root or the absolute value of one (√(1 − x^2)).
    std::optional<Polynomial> squaredPolynomial() const;
    char variable() const { return variable_; }

private:
    friend class ExpressionParser;
    std::vector<Node> nodes_;  // operands before the node that uses them; the last is the whole
    char variable_ = 'x';
};

struct ParsedExpression {
    std::optional<Expression> expression;
    std::string error;  // CP932, naming the place ("3文字目：閉じかっこがありません"); empty on success
};

// Reads `text` (CP932) with `variable` as its one variable. A leading
// "y =" naming `dependent` (when given) is allowed and skipped.
ParsedExpression parseExpression(std::string_view text, char variable, char dependent = 0);

// The shortest text of a number with at most six significant digits, as
// messages and tables write it ("0.5", "-2", "3.14159").
std::string formulaNumberText(double v);

// Where the formula is undefined or infinite on [from, to]: a message
// naming the place and the reason ("x＝0 で 0 で割ることになります"), or empty.
// It is tried at both ends and at 4095 equally spaced points between.
std::string undefinedOn(const Expression& e, double from, double to);
