/*
 * Turns a typed formula into a flat list of nodes and computes with that list. The text is first
 * brought to one plain character per column, then a recursive descent parser appends each node
 * after its operands. Thanks to that order, evaluation, the search for a failing operation, the
 * magnitude and the polynomial form are each a single forward pass, with the last node as the
 * result. Parse errors travel as a thrown Failure and leave parseExpression as a message;
 * undefined values travel as NaN, which undefinedOn looks for and puts into words.
 */
#include "formula/expression.h"

#include <cmath>
#include <cstdio>

#include "platform/text/cp932.h"
#include "texts/texts.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kE = 2.71828182845904523536;
constexpr char32_t kPiSign = U'π', kRootSign = U'√';

// The characters of a CP932 text as Unicode, one per column, the full-width
// forms and the textbook signs turned into ASCII (letters in lower case).
std::u32string normalised(std::string_view cp932) {
    const std::string text = utf8(cp932);
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8Length(text, i);
        char32_t c = static_cast<unsigned char>(text[i]);
        if (n > 1) {
            // Leaves the payload bits of the lead byte: five for a two-byte character, four for
            // three, three for four. For π, the bytes CF 80 give 0F, then 0F << 6 | 00 = 3C0.
            c &= 0x3f >> (n - 1);
            for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        i += n;
        // Done before the switch and the lower-casing, so both see plain ASCII: U+FF21 becomes 41,
        // 'A', and then 'a'.
        if (c >= 0xff01 && c <= 0xff5e) c -= 0xfee0;  // full-width ASCII
        switch (c) {
            case 0x3000: c = ' '; break;
            case 0x2212:
            case 0x2010:
            case 0x2013: c = '-'; break;
            case 0x00d7:
            case 0x30fb: c = '*'; break;
            case 0x00f7: c = '/'; break;
            case 0x03a0: c = kPiSign; break;
            default: break;
        }
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        out += c;
    }
    return out;
}

bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isLetter(char32_t c) { return c >= 'a' && c <= 'z'; }

// "3文字目：" and the rest.
std::string at(std::size_t column, const std::string& what) {
    return fillText(TextId::FormulaAt, {std::to_string(column), what});
}

// A character quoted for an error message. It comes from the normalised text, so a full-width
// letter is quoted as its lower-case ASCII form.
std::string shown(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s = static_cast<char>(c);
    } else {
        // Back to UTF-8, then to CP932 for the message.
        char u[4];
        int n = 0;
        if (c < 0x800) {
            u[n++] = static_cast<char>(0xc0 | c >> 6);
        } else if (c < 0x10000) {
            u[n++] = static_cast<char>(0xe0 | c >> 12);
            u[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3f));
        } else {
            u[n++] = static_cast<char>(0xf0 | c >> 18);
            u[n++] = static_cast<char>(0x80 | (c >> 12 & 0x3f));
            u[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3f));
        }
        // The two-, three- and four-byte forms all end with the lowest six bits.
        u[n++] = static_cast<char>(0x80 | (c & 0x3f));
        s = sjis(std::string_view(u, n));
    }
    return fillText(TextId::FormulaQuoted, {s});
}

// A word the parser knows. With Number as its op it stands for its value; with any other op it
// needs an argument.
struct Name {
    const char* text;
    Expression::Op op;  // Number for the constants
    double value;
};
// Tried in this order at each letter, so the longer names win.
constexpr Name kNames[] = {
    {"sqrt", Expression::Op::Sqrt, 0}, {"sin", Expression::Op::Sin, 0}, {"cos", Expression::Op::Cos, 0},
    {"tan", Expression::Op::Tan, 0},   {"exp", Expression::Op::Exp, 0}, {"log", Expression::Op::Log, 0},
    {"ln", Expression::Op::Log, 0},    {"abs", Expression::Op::Abs, 0}, {"pi", Expression::Op::Number, kPi},
};

// Carries the finished message from any depth of the parser to parseExpression.
struct Failure {
    std::string message;
};

}  // namespace

// One method for each level of binding, loosest first: sum, product, sign, power, primary. Each
// reads from pos_ onwards and returns the index of the node that holds its result. An object
// serves for one run, since the finished expression is moved out of it.
class ExpressionParser {
public:
    ExpressionParser(std::u32string text, char variable) : s_(std::move(text)) { e_.variable_ = variable; }

    Expression run() {
        skipBlanks();
        if (pos_ >= s_.size()) throw Failure{text(TextId::FormulaEmpty)};
        parseSum();
        skipBlanks();
        // parseSum stops at the first character that cannot continue the formula, so anything left
        // over is an error: in "x)" the bracket in column 2 has no opening.
        if (pos_ < s_.size()) {
            if (s_[pos_] == ')') throw Failure{at(column(), text(TextId::FormulaNoOpening))};
            throw Failure{at(column(), fillText(TextId::FormulaBadCharacter, {shown(s_[pos_])}))};
        }
        return std::move(e_);
    }

private:
    using Op = Expression::Op;

    std::size_t column() const { return pos_ + 1; }
    void skipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    // Steps over blanks before looking, so column() called afterwards names the character
    // returned. The end of the text reads as 0, which matches no token.
    char32_t peek() {
        skipBlanks();
        return pos_ < s_.size() ? s_[pos_] : 0;
    }

    // Returns an index and not a pointer, because a later push_back may move the nodes. Operands
    // are added first, so their indices are smaller than that of the node using them.
    int add(Expression::Node n) {
        e_.nodes_.push_back(n);
        return static_cast<int>(e_.nodes_.size()) - 1;
    }
    int binary(Op op, int a, int b) { return add({op, a, b, 0, std::nullopt}); }

    // Whether a factor starts here, to be multiplied without a sign.
    bool factorStarts() {
        // Signs are left out on purpose: after a factor they belong to the sum, so "2 -x" is a
        // difference and not a product.
        const char32_t c = peek();
        return isDigit(c) || c == '.' || isLetter(c) || c == '(' || c == kPiSign || c == kRootSign;
    }
    // Whether a function name starts here (it ends a function's bare argument).
    bool functionStarts() {
        const char32_t c = peek();
        if (c == kRootSign) return true;
        if (!isLetter(c)) return false;
        // Constants are passed over, so pi does not end an argument: sin 2pi x is the sine of the
        // whole product.
        for (const Name& n : kNames)
            if (n.op != Op::Number && matches(n.text)) return true;
        return false;
    }
    // Compares without moving pos_. What follows the name is not looked at, so "sinx" reads as sin
    // x.
    bool matches(const char* name) const {
        std::size_t i = 0;
        for (; name[i]; ++i)
            if (pos_ + i >= s_.size() || s_[pos_ + i] != static_cast<char32_t>(name[i])) return false;
        return true;
    }

    // Counts the nested calls for as long as it lives, which keeps the recursion from using up the
    // stack. A pair of parentheses costs two levels, one in parseSigned and one in parsePrimary,
    // so an x inside 29 pairs reaches 60 and passes, while a 30th pair is refused.
    struct Depth {
        explicit Depth(ExpressionParser& p) : p_(p) {
            if (++p_.depth_ > 60) throw Failure{at(p_.column(), text(TextId::FormulaTooDeep))};
        }
        ~Depth() { --p_.depth_; }
        ExpressionParser& p_;
    };

    int parseSum() {
        int left = parseProduct();
        for (;;) {
            const char32_t c = peek();
            if (c != '+' && c != '-') return left;
            ++pos_;
            // The result becomes the new left operand, so 5 - 2 - 1 is (5 - 2) - 1 = 2.
            left = binary(c == '+' ? Op::Add : Op::Sub, left, parseProduct());
        }
    }

    int parseProduct() {
        int left = parseSigned();
        for (;;) {
            const char32_t c = peek();
            if (c == '*' || c == '/') {
                ++pos_;
                left = binary(c == '*' ? Op::Mul : Op::Div, left, parseSigned());
            } else if (factorStarts()) {
                // A product without a sign binds no tighter than * and /: 1/2x is (1/2) · x. No
                // sign can stand here, so parsePower is enough.
                left = binary(Op::Mul, left, parsePower());
            } else {
                return left;
            }
        }
    }

    // A sign binds looser than a power and tighter than a product, so -x^2 is -(x^2) and 2*-3 is
    // allowed. A plus adds no node.
    int parseSigned() {
        Depth d(*this);
        const char32_t c = peek();
        if (c == '-' || c == '+') {
            ++pos_;
            const int operand = parseSigned();
            return c == '-' ? add({Op::Neg, operand, -1, 0, std::nullopt}) : operand;
        }
        return parsePower();
    }

    int parsePower() {
        const int base = parsePrimary();
        if (peek() != '^') return base;
        ++pos_;
        // Reading the exponent with parseSigned allows 2^-1 and groups to the right: 2^3^2 is
        // 2^(3^2) = 512.
        return binary(Op::Pow, base, parseSigned());
    }

    // A function's argument written without parentheses: an optional sign,
    // then the product of factors up to the next function name.
    int bareArgument() {
        Depth d(*this);
        const char32_t c = peek();
        if (c == '-' || c == '+') {
            ++pos_;
            const int operand = bareArgument();
            return c == '-' ? add({Op::Neg, operand, -1, 0, std::nullopt}) : operand;
        }
        // The first factor takes its power along, so sin x^2 is sin(x^2). An opening parenthesis
        // later on ends the argument: sin 2(x+1) is sin(2) · (x+1).
        int arg = parsePower();
        while (factorStarts() && !functionStarts() && peek() != '(') arg = binary(Op::Mul, arg, parsePower());
        return arg;
    }

    int parsePrimary() {
        Depth d(*this);
        const char32_t c = peek();
        // Taken after peek has skipped the blanks, and kept because the parsing below moves pos_.
        const std::size_t start = column();
        if (c == 0) throw Failure{at(start, text(TextId::FormulaNeedOperand))};
        if (isDigit(c) || c == '.') return number();
        if (c == '(') {
            ++pos_;
            if (peek() == ')') throw Failure{at(column(), text(TextId::FormulaEmptyParens))};
            const int inside = parseSum();
            if (peek() != ')') {
                if (pos_ < s_.size())
                    throw Failure{at(column(), fillText(TextId::FormulaBadCharacter, {shown(s_[pos_])}))};
                // At the end of the text there is no character to blame, so the message points at
                // the opening parenthesis.
                throw Failure{at(start, text(TextId::FormulaNoClosing))};
            }
            ++pos_;
            return inside;
        }
        if (c == kPiSign) {
            ++pos_;
            return add({Op::Number, -1, -1, kPi, std::nullopt});
        }
        if (c == kRootSign) {
            ++pos_;
            // The sign takes one primary, while the word sqrt is handled with the names below and
            // may take a bare product: √2x is √2 · x, but sqrt 2x is sqrt(2x).
            return add({Op::Sqrt, parsePrimary(), -1, 0, std::nullopt});
        }
        if (isLetter(c)) {
            // Names are tried before single letters; otherwise "exp" would begin with the constant
            // e.
            for (const Name& n : kNames) {
                if (!matches(n.text)) continue;
                pos_ += std::char_traits<char>::length(n.text);
                if (n.op == Op::Number) return add({Op::Number, -1, -1, n.value, std::nullopt});
                const char32_t next = peek();
                if (next == 0 || !(factorStarts() || next == '-' || next == '+'))
                    throw Failure{at(column(), fillText(TextId::FormulaNeedArgument, {n.text}))};
                // With a parenthesis the argument ends at its closing one, and a following power
                // applies to the function's value: sin(x)^2 is (sin x)^2.
                const int arg = next == '(' ? parsePrimary() : bareArgument();
                return add({n.op, arg, -1, 0, std::nullopt});
            }
            ++pos_;
            // The variable comes before the constant e, so a variable named e would win. A
            // variable of 0 equals no letter, which makes e the one single letter accepted in a
            // constant formula.
            if (c == static_cast<char32_t>(e_.variable_)) return add({Op::Variable, -1, -1, 0, std::nullopt});
            if (c == 'e') return add({Op::Number, -1, -1, kE, std::nullopt});
            if (e_.variable_ == 0) throw Failure{at(start, fillText(TextId::FormulaNotHere, {shown(c)}))};
            throw Failure{at(start, fillText(TextId::FormulaUnknownName, {shown(c), std::string(1, e_.variable_)}))};
        }
        if (c == ')') throw Failure{at(start, text(TextId::FormulaNoOpening))};
        if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^')
            throw Failure{at(start, fillText(TextId::FormulaNeedBefore, {shown(c)}))};
        throw Failure{at(start, fillText(TextId::FormulaBadCharacter, {shown(c)}))};
    }

    // Digits with at most one point; kept exactly as a fraction when the
    // digits fit.
    int number() {
        const std::size_t start = pos_;
        std::string digits;
        int decimals = 0;
        bool point = false;
        while (pos_ < s_.size() && (isDigit(s_[pos_]) || s_[pos_] == '.')) {
            if (s_[pos_] == '.') {
                if (point) throw Failure{at(pos_ + 1, text(TextId::FormulaTwoPoints))};
                point = true;
            } else {
                digits += static_cast<char>(s_[pos_]);
                if (point) ++decimals;
            }
            ++pos_;
        }
        // Catches a point standing alone.
        if (digits.empty()) throw Failure{at(start + 1, text(TextId::FormulaBadNumber))};
        // From here on this local hides the function text(), so failures that need a message have
        // to be thrown above.
        const std::string text(s_.begin() + start, s_.begin() + pos_);
        Expression::Node n{Op::Number, -1, -1, std::strtod(text.c_str(), nullptr), std::nullopt};
        // Leading zeros do not count towards the limit. A number of zeros alone has no significant
        // digit and gets the numerator 0.
        const std::size_t firstDigit = digits.find_first_not_of('0');
        const std::size_t significant = firstDigit == std::string::npos ? 0 : digits.size() - firstDigit;
        // Eighteen digits and a denominator of 10^18 both fit in 64 bits. 0.25 gives the digits
        // "025", two of them significant, and two decimals: 25/100. A longer number keeps just its
        // double, and a formula using it has no polynomial form.
        if (significant <= 18 && decimals <= 18) {
            int64_t numerator = significant ? std::stoll(digits.substr(firstDigit)) : 0, denominator = 1;
            for (int k = 0; k < decimals; ++k) denominator *= 10;
            n.exact = makeRational(numerator, denominator);
        }
        return add(n);
    }

    std::u32string s_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    Expression e_;
};

ParsedExpression parseExpression(std::string_view text, char variable, char dependent) {
    std::u32string s = normalised(text);
    // Measured in characters after normalising, not in bytes, and before any parsing.
    if (s.size() > kMaxFormulaCharacters)
        return {std::nullopt, fillText(TextId::FormulaTooLong, {std::to_string(kMaxFormulaCharacters)})};
    if (dependent) {
        // "y = ..." as the dialog's own label writes it: the blanks and the
        // name before the sign are left as they stand, so columns still count.
        std::size_t i = s.find_first_not_of(U" \t");
        if (i != std::u32string::npos && s[i] == static_cast<char32_t>(dependent)) {
            std::size_t j = s.find_first_not_of(U" \t", i + 1);
            // Without an equals sign the letter stays in place, and the parser judges it like any
            // other.
            if (j != std::u32string::npos && s[j] == '=')
                for (std::size_t k = 0; k <= j; ++k) s[k] = ' ';
        }
    }
    try {
        return {ExpressionParser(std::move(s), variable).run(), {}};
    } catch (const Failure& f) {
        return {std::nullopt, f.message};
    }
}

namespace {

// One operation on finished operands; those with a single operand ignore b. A point outside the
// domain gives NaN, while an overflow comes out as an infinity.
double apply(Expression::Op op, double a, double b) {
    using Op = Expression::Op;
    switch (op) {
        case Op::Neg: return -a;
        case Op::Add: return a + b;
        case Op::Sub: return a - b;
        case Op::Mul: return a * b;
        case Op::Div: return b == 0 ? NAN : a / b;
        case Op::Pow: {
            // A negative base only to a whole power (x^(1/3) of a negative
            // x has no real value here, as on a calculator).
            const double p = std::pow(a, b);
            // std::pow gives an infinity for 0 to a negative power, turned into NaN here. 0^0
            // keeps the 1 that std::pow returns.
            return a == 0 && b < 0 ? NAN : p;
        }
        case Op::Sqrt: return a < 0 ? NAN : std::sqrt(a);
        case Op::Sin: return std::sin(a);
        case Op::Cos: return std::cos(a);
        case Op::Tan: {
            // Where cos is 0 to the precision of a, tan has no value.
            const double c = std::cos(a);
            // No double is exactly π/2, so cos there is about 6e-17 instead of 0, and the quotient
            // would pass as a huge finite number.
            return std::fabs(c) < 1e-15 ? NAN : std::sin(a) / c;
        }
        case Op::Exp: return std::exp(a);
        case Op::Log: return a <= 0 ? NAN : std::log(a);
        case Op::Abs: return std::fabs(a);
        default: return a;
    }
}

}  // namespace

double Expression::operator()(double x) const {
    // Operands come before their node, so one pass in order evaluates all.
    double stack[kMaxFormulaCharacters * 2 + 8];
    // Typed formulas stay on the stack: 120 letters x in a row make 120 variables and 119
    // products, 239 nodes for 248 places. A longer list goes to the heap and is freed below.
    double* values = nodes_.size() <= std::size(stack) ? stack : new double[nodes_.size()];
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        values[i] = n.op == Op::Number     ? n.value
                    : n.op == Op::Variable ? x
                                           : apply(n.op, values[n.a], n.b >= 0 ? values[n.b] : 0);
    }
    // A default-made Expression has no nodes and therefore no value.
    const double v = nodes_.empty() ? NAN : values[nodes_.size() - 1];
    if (values != stack) delete[] values;
    return v;
}

std::optional<Expression::Op> Expression::failingOp(double x) const {
    std::vector<double> values(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        values[i] = n.op == Op::Number     ? n.value
                    : n.op == Op::Variable ? x
                                           : apply(n.op, values[n.a], n.b >= 0 ? values[n.b] : 0);
        // Inner operations come first in the list, so ln(sqrt(x)) at -1 reports Sqrt and not Log.
        // Operands are tested as well as the whole.
        if (!std::isfinite(values[i])) return n.op;
    }
    return std::nullopt;
}

double Expression::magnitude(double x) const {
    std::vector<double> values(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        switch (n.op) {
            case Op::Number: values[i] = std::fabs(n.value); break;
            case Op::Variable: values[i] = std::fabs(x); break;
            case Op::Neg:
            case Op::Abs: values[i] = values[n.a]; break;
            case Op::Add:
            // Adding for both signs shows what a difference cancels: 1000.5 - 1000 is 0.5, but its
            // magnitude is 2000.5.
            case Op::Sub: values[i] = values[n.a] + values[n.b]; break;
            default: values[i] = std::fabs(apply(n.op, values[n.a], n.b >= 0 ? values[n.b] : 0)); break;
        }
    }
    return nodes_.empty() ? NAN : values.back();
}

std::optional<Polynomial> Expression::polynomial() const {
    // One entry for each node, left unset where the node is no polynomial; that passes up to every
    // node built on it. Zero is the empty polynomial, and coefficients run from the constant term
    // upwards.
    std::vector<std::optional<Polynomial>> p(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        const std::optional<Polynomial>* a = n.a >= 0 ? &p[n.a] : nullptr;
        const std::optional<Polynomial>* b = n.b >= 0 ? &p[n.b] : nullptr;
        if ((a && !*a) || (b && !*b)) continue;  // an operand is no polynomial
        switch (n.op) {
            case Op::Number:
                if (n.exact) p[i] = n.exact->num == 0 ? Polynomial{} : Polynomial{*n.exact};
                break;
            // 0 + 1 · x, each coefficient a numerator and a denominator.
            case Op::Variable: p[i] = Polynomial{{0, 1}, {1, 1}}; break;
            case Op::Neg: p[i] = polyNeg(**a); break;
            case Op::Add: p[i] = polyAdd(**a, **b); break;
            case Op::Sub: p[i] = polyAdd(**a, polyNeg(**b)); break;
            case Op::Mul: p[i] = polyMul(**a, **b); break;
            case Op::Div:
                // Size 1 is a constant other than zero: x/4 becomes x times 1/4. A zero divisor is
                // empty and, like one containing x, leaves the node unset.
                if ((*b)->size() == 1)
                    if (const auto inverse = Rational{1, 1} / (**b)[0]) p[i] = polyMul(**a, Polynomial{*inverse});
                break;
            case Op::Pow: {
                // A whole, non-negative constant power.
                if ((*b)->size() > 1) break;
                const Rational k = (*b)->empty() ? Rational{} : (**b)[0];
                // x^(1/2) stops here with a denominator of 2. The upper limit also bounds the
                // number of multiplications below.
                if (k.den != 1 || k.num < 0 || static_cast<std::size_t>(k.num) > kMaxPolynomialDegree) break;
                if (k.num == 0 && (*a)->empty()) break;  // 0^0
                std::optional<Polynomial> power = Polynomial{{1, 1}};
                // A product that cannot be formed ends the loop and leaves the node unset.
                for (int64_t j = 0; j < k.num && power; ++j) power = polyMul(*power, **a);
                p[i] = power;
                break;
            }
            default: break;
        }
    }
    if (p.empty()) return std::nullopt;
    return p.back();
}

std::optional<Polynomial> Expression::squaredPolynomial() const {
    if (const auto p = polynomial()) return polyMul(*p, *p);
    if (nodes_.empty()) return std::nullopt;
    // The root, absolute value or negation at the top, of a polynomial.
    Expression inner = *this;
    // Absolute values and negations are peeled off, since squaring removes them, until a root or a
    // polynomial appears: -√(1 − x^2) loses its sign, then its root, and gives 1 − x^2. The list
    // gets shorter on each pass, so the loop ends.
    for (;;) {
        // A copy, because the resize below removes this node from the list.
        const Node top = inner.nodes_.back();
        if (top.op != Op::Sqrt && top.op != Op::Abs && top.op != Op::Neg) return std::nullopt;
        // The operand is the whole of the nodes up to it: a node's operands come right before it.
        inner.nodes_.resize(static_cast<std::size_t>(top.a) + 1);
        if (top.op == Op::Sqrt) return inner.polynomial();
        if (const auto p = inner.polynomial()) return polyMul(*p, *p);
    }
}

std::string formulaNumberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    std::string s = text;
    // A negative zero would otherwise show its sign in a message.
    if (s == "-0") s = "0";
    return s;
}

// Returns at the first failing point from the left when from is below to. An empty result says
// that the points tried are finite, not that every point between them is.
std::string undefinedOn(const Expression& e, double from, double to) {
    constexpr int kPoints = 4096;
    for (int k = 0; k <= kPoints; ++k) {
        // The last point is `to` itself, free of rounding. Multiplying before dividing keeps
        // simple places exact: on [-1, 1] the point k = 2048 is 0, so 1/x is caught.
        const double x = k == kPoints ? to : from + (to - from) * k / kPoints;
        const auto op = e.failingOp(x);
        if (!op) continue;
        using Op = Expression::Op;
        // The operations not named here are defined for every finite operand, so a failure in one
        // of them is an overflow.
        const TextId why = *op == Op::Sqrt  ? TextId::FormulaSqrtNegative
                           : *op == Op::Log ? TextId::FormulaLogNotPositive
                           : *op == Op::Div ? TextId::FormulaDivideByZero
                           : *op == Op::Tan ? TextId::FormulaTanNoValue
                           : *op == Op::Pow ? TextId::FormulaPowerNoValue
                                            : TextId::FormulaTooLarge;
        return fillText(TextId::FormulaUndefinedAt, {std::string(1, e.variable()), formulaNumberText(x), text(why)});
    }
    return {};
}
