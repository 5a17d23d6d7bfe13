/*
 * Adds, multiplies, negates, evaluates and integrates polynomials with exact fractions as
 * coefficients. The first step that does not fit abandons the whole result. Sums and products are
 * trimmed, which keeps the zero polynomial empty and lets the size stand for the degree.
 */
#include "formula/rational.h"

#include <algorithm>

namespace {

// Leading terms can cancel: (x + x^2) + (-x^2) leaves {0, 1, 0}, cut to {0, 1}.
void trim(Polynomial& p) {
    while (!p.empty() && p.back().num == 0) p.pop_back();
}

}  // namespace

std::optional<Polynomial> polyAdd(const Polynomial& a, const Polynomial& b) {
    Polynomial sum(std::max(a.size(), b.size()));
    for (std::size_t i = 0; i < sum.size(); ++i) {
        const Rational x = i < a.size() ? a[i] : Rational{}, y = i < b.size() ? b[i] : Rational{};
        const auto s = x + y;
        if (!s) return std::nullopt;
        sum[i] = *s;
    }
    trim(sum);
    return sum;
}

std::optional<Polynomial> polyMul(const Polynomial& a, const Polynomial& b) {
    if (a.empty() || b.empty()) return Polynomial{};
    // The left side is the product's degree; the empty case has returned already, so the unsigned
    // subtraction cannot wrap.
    if (a.size() + b.size() - 2 > kMaxPolynomialDegree) return std::nullopt;
    Polynomial product(a.size() + b.size() - 1);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) {
            const auto term = a[i] * b[j];
            if (!term) return std::nullopt;
            const auto s = product[i + j] + *term;
            if (!s) return std::nullopt;
            product[i + j] = *s;
        }
    trim(product);
    return product;
}

Polynomial polyNeg(const Polynomial& a) {
    Polynomial n = a;
    for (Rational& c : n) c = -c;
    return n;
}

// Horner's scheme from the highest coefficient down: 1 + 2x + 3x^2 at 2 gives 3, 8, 17. An empty
// polynomial gives 0.
std::optional<Rational> polyAt(const Polynomial& p, Rational x) {
    Rational sum;
    for (std::size_t i = p.size(); i-- > 0;) {
        const auto times = sum * x;
        if (!times) return std::nullopt;
        const auto s = *times + p[i];
        if (!s) return std::nullopt;
        sum = *s;
    }
    return sum;
}

std::optional<Rational> polyIntegral(const Polynomial& p, Rational a, Rational b) {
    // The antiderivative, then its difference at the bounds.
    Polynomial primitive(p.size() + 1);
    // The constant term stays 0, as it would cancel in the difference.
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto c = p[i] / Rational{static_cast<int64_t>(i + 1), 1};
        if (!c) return std::nullopt;
        primitive[i + 1] = *c;
    }
    const auto upper = polyAt(primitive, b), lower = polyAt(primitive, a);
    if (!upper || !lower) return std::nullopt;
    return *upper + -*lower;
}
