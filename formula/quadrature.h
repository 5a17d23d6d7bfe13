// Adaptive Gauss-Kronrod quadrature for the volumes of formula figures.
#pragma once

#include <functional>

struct Integral {
    double value = 0;
    // The sum of the intervals' error estimates |K15 - G7|.
    double error = 0;
    // The estimate reached the tolerance (within the interval budget).
    bool converged = false;
    // The middle of the interval with the greatest error left, where a
    // result that did not converge went wrong.
    double worstAt = 0;
};

// The integral of f over [a, b] to `relative` times its size: the interval
// with the greatest error estimate is halved until the estimates add up to
// no more than that (or to the rounding of the sum), at most 4000 intervals.
// f must be finite on [a, b]; a value that is not ends it unconverged.
Integral integrate(const std::function<double(double)>& f, double a, double b, double relative = 1e-12);
