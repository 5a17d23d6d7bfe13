// libFuzzer target for the formula parser.
//
// Any input: the parser either gives an expression or a message, never
// both and never neither; an expression evaluates anywhere without harm, and
// where it is a polynomial with rational coefficients, the polynomial's
// exact value at small whole points agrees with the evaluated one (to the
// rounding of the terms the evaluation adds up).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formula/expression.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedExpression p = parseExpression(text, 'x', 'y');
    check(p.expression.has_value() == p.error.empty());
    if (!p.expression) return 0;
    const Expression& e = *p.expression;
    for (double x : {-2.0, -0.5, 0.0, 1.0, 3.0, 1e300, static_cast<double>(NAN)}) (void)e(x);
    (void)undefinedOn(e, -1, 1);
    if (const auto poly = e.polynomial()) {
        for (int64_t x = -2; x <= 2; ++x) {
            const auto exact = polyAt(*poly, {x, 1});
            const double value = e(static_cast<double>(x));
            if (!exact || !std::isfinite(value) || std::fabs(value) > 1e12) continue;
            // Terms that cancel leave the rounding of the largest of them.
            check(std::fabs(exact->value() - value) <=
                  1e-6 * std::max(1.0, std::fabs(value)) + 1e-12 * e.magnitude(static_cast<double>(x)));
        }
    }
    return 0;
}
