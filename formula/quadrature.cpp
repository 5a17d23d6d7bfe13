/*
 * Integrates a function over an interval by repeated halving. Each interval is sampled once to
 * give both a value and an error estimate, and a heap keeps the interval with the greatest error
 * on top. The loop replaces that one by its two halves and updates running sums, which serve only
 * to decide when to stop; the returned value and error are added up afresh from the intervals left
 * at the end.
 */
#include "formula/quadrature.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

namespace {

// The 15-point Kronrod rule and the 7-point Gauss rule inside it, on [-1, 1]:
// the nodes from the outside in (the last is 0), the Gauss nodes are those
// of odd index.
constexpr double kNodes[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                              0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                              0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                              0.207784955007898467600689403773245, 0.0};
// Weight i belongs to node i. The Gauss weights skip the even nodes, so kGauss[1] goes with
// kNodes[3] and kGauss[3] with the centre.
constexpr double kKronrod[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kGauss[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                              0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

struct Piece {
    double a, b, value, error;
    bool operator<(const Piece& o) const { return error < o.error; }
};

// Takes 15 values of f for both sums, since the Gauss nodes are among the Kronrod ones. The
// weights are for [-1, 1], hence the factor half.
Piece rule(const std::function<double(double)>& f, double a, double b) {
    const double mid = (a + b) / 2, half = (b - a) / 2;
    const double centre = f(mid);
    double kronrod = kKronrod[7] * centre, gauss = kGauss[3] * centre;
    for (int i = 0; i < 7; ++i) {
        const double sum = f(mid - half * kNodes[i]) + f(mid + half * kNodes[i]);
        kronrod += kKronrod[i] * sum;
        if (i % 2 == 1) gauss += kGauss[i / 2] * sum;
    }
    return {a, b, kronrod * half, std::fabs((kronrod - gauss) * half)};
}

}  // namespace

// Expects a <= b: with reversed bounds the check for room to halve fails on the first interval.
Integral integrate(const std::function<double(double)>& f, double a, double b, double relative) {
    Integral out;
    if (a == b) {
        out.converged = true;
        return out;
    }
    std::priority_queue<Piece> pieces;
    pieces.push(rule(f, a, b));
    double value = pieces.top().value, error = pieces.top().error;
    for (int count = 1;; ++count) {
        // Must precede the tolerance test: an infinite error is <= a tolerance scaled by an
        // infinite value and would pass as converged.
        if (!std::isfinite(value) || !std::isfinite(error)) break;
        // Below the tolerance, or below what rounding the sum leaves.
        if (error <= relative * std::fabs(value) || error <= 1e-15 * std::fabs(value) || error == 0) {
            out.converged = true;
            break;
        }
        // count equals the number of intervals in the heap, as each pass turns one into two.
        if (count >= 4000) break;
        const Piece worst = pieces.top();
        pieces.pop();
        const double mid = (worst.a + worst.b) / 2;
        if (!(mid > worst.a && mid < worst.b)) {  // no room left to halve
            // Put back so that the final sum still covers all of [a, b].
            pieces.push(worst);
            break;
        }
        const Piece left = rule(f, worst.a, mid), right = rule(f, mid, worst.b);
        pieces.push(left);
        pieces.push(right);
        // Add up afresh now and then, so that the running sums keep no drift.
        if (count % 64 == 0) {
            std::vector<Piece> all;
            value = error = 0;
            while (!pieces.empty()) {
                all.push_back(pieces.top());
                pieces.pop();
            }
            for (const Piece& p : all) {
                value += p.value;
                error += p.error;
                pieces.push(p);
            }
        } else {
            value += left.value + right.value - worst.value;
            error += left.error + right.error - worst.error;
        }
    }
    // The final sum from the pieces themselves, smallest first.
    std::vector<Piece> all;
    while (!pieces.empty()) {
        all.push_back(pieces.top());
        pieces.pop();
    }
    // Read before the sort, while the heap's order still has the greatest error in front.
    out.worstAt = all.empty() ? a : (all.front().a + all.front().b) / 2;
    std::sort(all.begin(), all.end(),
              [](const Piece& x, const Piece& y) { return std::fabs(x.value) < std::fabs(y.value); });
    out.value = out.error = 0;
    for (const Piece& p : all) {
        out.value += p.value;
        out.error += p.error;
    }
    if (!std::isfinite(out.value)) out.converged = false;
    return out;
}
