// Exact fractions of 64-bit whole numbers and polynomials with such
// coefficients, for the volumes that come out as a rational multiple of pi.
// Every operation says when its result would not fit: then there is simply
// no exact value, and the caller keeps the numerical one.
#pragma once

#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

struct Rational {
    int64_t num = 0;
    int64_t den = 1;  // always > 0, gcd(num, den) = 1

    double value() const { return static_cast<double>(num) / static_cast<double>(den); }
    // "32/5", "8", "-1/3".
    std::string text() const {
        return den == 1 ? std::to_string(num) : std::to_string(num) + "/" + std::to_string(den);
    }
};

// n / d in lowest terms, or nothing when d is 0 or a part overflows.
inline std::optional<Rational> makeRational(__int128 n, __int128 d) {
    if (d == 0) return std::nullopt;
    if (d < 0) n = -n, d = -d;
    __int128 a = n < 0 ? -n : n, b = d;
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) n /= a, d /= a;
    constexpr __int128 kMax = INT64_MAX;
    if (n > kMax || n < -kMax || d > kMax) return std::nullopt;
    return Rational{static_cast<int64_t>(n), static_cast<int64_t>(d)};
}

inline std::optional<Rational> operator+(Rational a, Rational b) {
    return makeRational(static_cast<__int128>(a.num) * b.den + static_cast<__int128>(b.num) * a.den,
                        static_cast<__int128>(a.den) * b.den);
}
inline std::optional<Rational> operator*(Rational a, Rational b) {
    return makeRational(static_cast<__int128>(a.num) * b.num, static_cast<__int128>(a.den) * b.den);
}
inline Rational operator-(Rational a) { return {-a.num, a.den}; }
inline std::optional<Rational> operator/(Rational a, Rational b) {
    return makeRational(static_cast<__int128>(a.num) * b.den, static_cast<__int128>(a.den) * b.num);
}

// Coefficients from the constant term up; no trailing zeros (the zero
// polynomial is empty).
using Polynomial = std::vector<Rational>;

constexpr std::size_t kMaxPolynomialDegree = 64;

std::optional<Polynomial> polyAdd(const Polynomial& a, const Polynomial& b);
std::optional<Polynomial> polyMul(const Polynomial& a, const Polynomial& b);
Polynomial polyNeg(const Polynomial& a);
// The exact value of the polynomial at x.
std::optional<Rational> polyAt(const Polynomial& p, Rational x);
// The integral of p from a to b.
std::optional<Rational> polyIntegral(const Polynomial& p, Rational a, Rational b);
