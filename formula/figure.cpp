#include "formula/figure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <vector>

#include "formula/quadrature.h"
#include "platform/text/cp932.h"
#include "state/axis.h"
#include "texts/texts.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Where the region is tried for its side of the axis and its crossings.
constexpr int kCheckPoints = 4096;
// The most places one curve may cross its axis at: each piece between two
// needs its share of the figure's 500 vertices.
constexpr std::size_t kMaxCrossings = 20;
// The sheet's room for a figure fitted to it, in dots: width and height
// (the sheet is 300 by 240 dots), and its middle.
constexpr double kRoomWidth = 290, kRoomHeight = 220;
constexpr double kSheetMiddleX = 150, kSheetMiddleY = 0;

char otherLetter(char variable) { return variable == 'x' ? 'y' : 'x'; }

// A bound or an axis' position: a formula without the variable.
bool readConstant(const std::string& typed, double& value, std::optional<Rational>& exact, std::string& error) {
    const ParsedExpression p = parseExpression(typed, '\0');
    if (!p.expression) {
        error = p.error;
        return false;
    }
    value = (*p.expression)(0);
    if (!std::isfinite(value)) {
        error = text(TextId::FormulaNoValue);
        return false;
    }
    exact.reset();
    if (const auto poly = p.expression->polynomial()) exact = poly->empty() ? Rational{} : (*poly)[0];
    return true;
}

// ASCII of a CP932 text, blanks and a trailing "軸" left out, letters in lower case.
std::string plainAxis(const std::string& cp932) {
    std::string s = utf8(cp932), out;
    const std::string axisWord = "軸";
    if (s.size() >= axisWord.size() && s.compare(s.size() - axisWord.size(), axisWord.size(), axisWord) == 0)
        s.resize(s.size() - axisWord.size());
    for (char c : s)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A place as messages give it: the variable, then its value.
std::string where(TextId message, char variable, double t) {
    return fillText(message, {std::string(1, variable), formulaNumberText(t)});
}

std::string itemError(TextId item, const std::string& error) {
    return fillText(TextId::FormulaItemError, {text(item), error});
}

double checkPoint(double a, double b, int i) { return i == kCheckPoints ? b : a + (b - a) * i / kCheckPoints; }

// The place where v(t) takes both signs (beyond rounding), or nothing.
template <class F>
std::optional<double> signChange(double a, double b, double size, F v) {
    int sign = 0;
    double last = a;
    for (int i = 0; i <= kCheckPoints; ++i) {
        const double t = checkPoint(a, b, i);
        const double value = v(t);
        if (std::fabs(value) <= 1e-12 * size) continue;
        const int s = value > 0 ? 1 : -1;
        if (sign != 0 && s != sign) {
            // The change lies between the last point of the old sign and t.
            double lo = last, hi = t;
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                const double m = v(mid);
                if (std::fabs(m) <= 1e-12 * size) return mid;
                ((m > 0) == (sign > 0) ? lo : hi) = mid;
            }
            return (lo + hi) / 2;
        }
        sign = s;
        last = t;
    }
    return std::nullopt;
}

// The largest of 1, 2, 4, 5, 8 times a power of ten not above `raw`.
double niceScale(double raw) {
    double best = 0;
    for (int e = -6; e <= 6; ++e)
        for (double m : {1.0, 2.0, 4.0, 5.0, 8.0}) {
            const double v = m * std::pow(10.0, e);
            if (v <= raw * (1 + 1e-12)) best = std::max(best, v);
        }
    return best > 0 ? best : 1e-6;
}

}  // namespace

void FormulaSolid::sheetPoint(double t, double u, double& x, double& y) const {
    const double px = variable == 'x' ? t : u, py = variable == 'x' ? u : t;
    x = originX - px * scale;
    y = originY + py * scale;
}

FormulaCheck checkFormula(const FormulaFigure& figure) {
    FormulaSolid s;
    s.figure = figure;
    s.variable = figure.kind == FormulaKind::OfY ? 'y' : 'x';
    const char other = otherLetter(s.variable);
    std::string error;

    // The axis: a coordinate axis or a line.
    const std::string axis = plainAxis(figure.axis);
    char line = 0;
    std::string at = "0";
    if (axis == "x" || axis == "y") {
        line = axis == "x" ? 'y' : 'x';
    } else if (axis.size() > 2 && (axis[0] == 'x' || axis[0] == 'y') && axis[1] == '=') {
        line = axis[0];
        at = axis.substr(2);
    } else {
        return {std::nullopt, text(TextId::FormulaAxisChoices)};
    }
    if (!readConstant(at, s.k, s.exactK, error)) return {std::nullopt, itemError(TextId::FormulaAxisLabel, error)};
    s.across = line == s.variable;

    auto readCurve = [&](const std::string& typed, std::optional<TextId> name, Expression& into) {
        ParsedExpression p = parseExpression(typed, s.variable, other);
        if (!p.expression) {
            error = name ? itemError(*name, p.error) : p.error;
            return false;
        }
        into = std::move(*p.expression);
        return true;
    };
    if (!readCurve(figure.upper,
                   figure.kind == FormulaKind::Between ? std::optional(TextId::FormulaUpperOfTwo) : std::nullopt, s.f))
        return {std::nullopt, error};
    if (figure.kind == FormulaKind::Between) {
        if (!readCurve(figure.lower, TextId::FormulaLowerLabel, s.g)) return {std::nullopt, error};
    } else {
        // One curve: the region reaches the axis, or, about an axis upright
        // to the variable's, the variable's own axis.
        s.g = parseExpression(s.across ? std::string("0") : at, '\0').expression.value();
    }
    if (!readConstant(figure.from, s.a, s.exactA, error))
        return {std::nullopt, itemError(TextId::FormulaFromLabel, error)};
    if (!readConstant(figure.to, s.b, s.exactB, error)) return {std::nullopt, itemError(TextId::FormulaToLabel, error)};
    if (!(s.a < s.b)) return {std::nullopt, text(TextId::FormulaBoundsOrder)};
    if (s.across && s.k > s.a && s.k < s.b) return {std::nullopt, where(TextId::FormulaAxisInside, s.variable, s.k)};

    for (const Expression* e : {&s.f, &s.g})
        if (std::string why = undefinedOn(*e, s.a, s.b); !why.empty()) return {std::nullopt, why};

    double size = std::fabs(s.k);
    for (int i = 0; i <= kCheckPoints; ++i) {
        const double t = checkPoint(s.a, s.b, i);
        size = std::max({size, std::fabs(s.f(t)), std::fabs(s.g(t)), std::fabs(t)});
    }
    if (!(size < 1e15)) return {std::nullopt, text(TextId::FormulaTooLarge)};
    const bool twoCurves = figure.kind == FormulaKind::Between || s.across;
    if (twoCurves) {
        if (auto t = signChange(s.a, s.b, size, [&](double t) { return s.f(t) - s.g(t); })) {
            return {std::nullopt, where(figure.kind == FormulaKind::Between ? TextId::FormulaCurvesCross
                                                                            : TextId::FormulaCurveMeetsAxis,
                                        s.variable, *t)};
        }
    }
    if (!s.across && figure.kind == FormulaKind::Between) {
        if (auto t = signChange(s.a, s.b, size * size, [&](double t) { return (s.f(t) - s.k) * (s.g(t) - s.k); }))
            return {std::nullopt, where(TextId::FormulaBothSides, s.variable, *t)};
    }

    // The extent of the solid in the problem's plane: the region along the
    // axis, and across it the region and its mirror image, so that the
    // pictures of the solid, drawn where the axis lies, fit as the figure does.
    const bool horizontal = s.horizontalAxis();
    double alongLow = INFINITY, alongHigh = -INFINITY, low = INFINITY, high = -INFINITY;
    for (int i = 0; i <= kCheckPoints; ++i) {
        const double t = checkPoint(s.a, s.b, i);
        for (double u : {s.f(t), s.g(t)}) {
            const double px = s.variable == 'x' ? t : u, py = s.variable == 'x' ? u : t;
            const double along = horizontal ? px : py, off = horizontal ? py : px;
            alongLow = std::min(alongLow, along);
            alongHigh = std::max(alongHigh, along);
            low = std::min(low, off);
            high = std::max(high, off);
        }
    }
    const double acrossLow = std::min(low, 2 * s.k - high), acrossHigh = std::max(high, 2 * s.k - low);
    const double xLow = horizontal ? alongLow : acrossLow, xHigh = horizontal ? alongHigh : acrossHigh;
    const double yLow = horizontal ? acrossLow : alongLow, yHigh = horizontal ? acrossHigh : alongHigh;
    if (figure.scale.empty()) {
        const double raw = std::min(xHigh > xLow ? kRoomWidth / (xHigh - xLow) : INFINITY,
                                    yHigh > yLow ? kRoomHeight / (yHigh - yLow) : INFINITY);
        s.scale = niceScale(std::isfinite(raw) ? raw : 1);
    } else {
        std::optional<Rational> unused;
        if (!readConstant(figure.scale, s.scale, unused, error))
            return {std::nullopt, itemError(TextId::FormulaScaleLabel, error)};
        if (!(s.scale >= 1e-3 && s.scale <= 1e4)) return {std::nullopt, text(TextId::FormulaScaleRange)};
    }
    if (!(std::max({std::fabs(xLow), std::fabs(xHigh), std::fabs(yLow), std::fabs(yHigh)}) * s.scale < 1e7))
        return {std::nullopt, text(TextId::FormulaScaleTooLarge)};
    // Centred on the sheet, the problem's origin on a whole dot.
    s.originX = std::nearbyint(kSheetMiddleX + (xLow + xHigh) / 2 * s.scale);
    s.originY = std::nearbyint(kSheetMiddleY - (yLow + yHigh) / 2 * s.scale);
    if (horizontal) {
        // y = k, pointing to the right: z = x * scale - originX.
        s.axis = ::horizontalAxis(static_cast<float>(s.originY + s.k * s.scale));
        s.origin = s.originX / s.scale;
    } else {
        // x = k, upwards: z = y * scale + originY.
        s.axis = verticalAxis(static_cast<float>(s.originX - s.k * s.scale));
        s.origin = -s.originY / s.scale;
    }

    // One curve along the axis that crosses it sweeps a solid on each side:
    // the curve is cut where it crosses, so that no piece has points on both
    // sides of the axis. Each piece takes vertices of its own.
    if (figure.kind != FormulaKind::Between && !s.across) {
        int sign = 0;
        double last = s.a;
        const auto offAxis = [&](double t) { return s.f(t) - s.k; };
        for (int i = 0; i <= kCheckPoints; ++i) {
            const double t = checkPoint(s.a, s.b, i);
            const double value = offAxis(t);
            if (std::fabs(value) <= 1e-12 * size) continue;
            const int side = value > 0 ? 1 : -1;
            if (sign != 0 && side != sign) {
                double lo = last, hi = t;
                for (int k = 0; k < 60; ++k) {
                    const double mid = (lo + hi) / 2;
                    const double m = offAxis(mid);
                    if (std::fabs(m) <= 1e-12 * size)
                        lo = hi = mid;
                    else
                        ((m > 0) == (sign > 0) ? lo : hi) = mid;
                }
                s.crossings.push_back((lo + hi) / 2);
            }
            sign = side;
            last = t;
        }
        if (s.crossings.size() > kMaxCrossings)
            return {std::nullopt, where(TextId::FormulaBothSides, s.variable, s.crossings[kMaxCrossings])};
    }

    const FormulaVolume v = formulaVolume(s);
    if (!v.converged) return {std::nullopt, where(TextId::FormulaNoConvergence, s.variable, v.worstAt)};
    return {std::move(s), {}};
}

FormulaVolume formulaVolume(const FormulaSolid& s) {
    FormulaVolume out;
    const Integral i =
        s.across
            ? integrate([&](double t) { return 2 * kPi * std::fabs(t - s.k) * std::fabs(s.f(t) - s.g(t)); }, s.a, s.b)
            : integrate(
                  [&](double t) {
                      const double r1 = s.f(t) - s.k, r2 = s.g(t) - s.k;
                      return kPi * std::fabs(r1 * r1 - r2 * r2);
                  },
                  s.a, s.b);
    out.value = i.value;
    out.converged = i.converged;
    out.worstAt = i.worstAt;
    if (!out.converged || !s.exactA || !s.exactB || !s.exactK) return out;

    // The same integrand as a polynomial, integrated exactly; it stands only
    // where it agrees with the quadrature (an integrand that changes sign
    // somewhere would integrate to less).
    const Polynomial k = s.exactK->num == 0 ? Polynomial{} : Polynomial{*s.exactK};
    std::optional<Polynomial> integrand;
    Rational factor{1, 1};
    if (s.across) {
        const auto f = s.f.polynomial(), g = s.g.polynomial();
        if (!f || !g) return out;
        const auto fg = polyAdd(*f, polyNeg(*g));
        const auto t = polyAdd(Polynomial{{0, 1}, {1, 1}}, polyNeg(k));
        if (fg && t) integrand = polyMul(*t, *fg);
        factor = {2, 1};
    } else {
        // (e - k)^2; about the variable's own axis also of a root (√x).
        auto square = [&](const Expression& e) -> std::optional<Polynomial> {
            if (k.empty()) return e.squaredPolynomial();
            const auto p = e.polynomial();
            if (!p) return std::nullopt;
            const auto r = polyAdd(*p, polyNeg(k));
            if (!r) return std::nullopt;
            return polyMul(*r, *r);
        };
        const auto s1 = square(s.f), s2 = square(s.g);
        if (s1 && s2) integrand = polyAdd(*s1, polyNeg(*s2));
    }
    if (!integrand) return out;
    auto exact = polyIntegral(*integrand, *s.exactA, *s.exactB);
    if (!exact) return out;
    if (exact->num < 0) *exact = -*exact;
    exact = *exact * factor;
    if (!exact) return out;
    if (std::fabs(exact->value() * kPi - out.value) <= 1e-9 * std::max(out.value, 1e-300)) out.piMultiple = exact;
    return out;
}

namespace {

struct Point {
    double x, y;  // dots
};

double chordDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) return std::hypot(p.x - a.x, p.y - a.y);
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

// Parameters of one curve from `from` to `to` (either way round), the ends
// exact: the interval that leaves its chord furthest (at its quarter
// points) is halved, one at a time, until every one keeps within a small
// fraction of a dot or there are `budget` points; so the points gather where
// the curve bends.
std::vector<double> sampleCurve(const std::function<Point(double)>& at, double from, double to, std::size_t budget) {
    constexpr int kStart = 16;
    constexpr double kTolerance = 1e-4;
    struct Interval {
        double t0, t1, deviation;
        bool operator<(const Interval& o) const { return deviation < o.deviation; }
    };
    auto measured = [&](double t0, double t1) {
        const Point a = at(t0), b = at(t1);
        double d = 0;
        for (double q : {0.25, 0.5, 0.75}) d = std::max(d, chordDistance(at(t0 + (t1 - t0) * q), a, b));
        return Interval{t0, t1, d};
    };
    std::priority_queue<Interval> queue;
    double previous = from;
    for (int i = 1; i <= kStart; ++i) {
        const double t = i == kStart ? to : from + (to - from) * i / kStart;
        queue.push(measured(previous, t));
        previous = t;
    }
    std::vector<Interval> done;
    while (!queue.empty() && queue.size() + done.size() + 1 < budget) {
        const Interval worst = queue.top();
        queue.pop();
        const double mid = (worst.t0 + worst.t1) / 2;
        if (worst.deviation <= kTolerance || mid == worst.t0 || mid == worst.t1) {
            done.push_back(worst);
            continue;
        }
        queue.push(measured(worst.t0, mid));
        queue.push(measured(mid, worst.t1));
    }
    for (; !queue.empty(); queue.pop()) done.push_back(queue.top());
    std::vector<double> ts = {to};
    for (const Interval& i : done) ts.push_back(i.t0);
    std::sort(ts.begin(), ts.end(), [&](double p, double q) { return from < to ? p < q : p > q; });
    // Points where the curve runs straight on add nothing.
    std::vector<double> kept = {ts.front()};
    for (std::size_t i = 1; i + 1 < ts.size(); ++i)
        if (chordDistance(at(ts[i]), at(kept.back()), at(ts[i + 1])) > 1e-9) kept.push_back(ts[i]);
    kept.push_back(ts.back());
    return kept;
}

}  // namespace

Profile formulaProfile(const FormulaSolid& s) {
    auto curve = [&](const Expression& e) {
        return [&s, &e](double t) {
            Point p{};
            s.sheetPoint(t, e(t), p.x, p.y);
            return p;
        };
    };
    const std::function<Point(double)> upper = curve(s.f), lower = curve(s.g);
    std::vector<Point> points;
    std::vector<std::size_t> pieceStarts;  // the first point of each piece after the first
    auto append = [&](const std::function<Point(double)>& at, const std::vector<double>& ts) {
        const std::size_t start = points.size();
        for (double t : ts) {
            const Point p = at(t);
            // The same point twice in a row (where the curves meet) once.
            if (points.size() > start && static_cast<float>(p.x) == static_cast<float>(points.back().x) &&
                static_cast<float>(p.y) == static_cast<float>(points.back().y))
                continue;
            points.push_back(p);
        }
    };
    const bool open = s.figure.kind != FormulaKind::Between && !s.across;
    if (open) {
        // One open piece from each crossing of the axis to the next.
        std::vector<double> ends = {s.a};
        ends.insert(ends.end(), s.crossings.begin(), s.crossings.end());
        ends.push_back(s.b);
        const std::size_t budget = kMaxPoints / (ends.size() - 1);
        for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
            if (i > 0) pieceStarts.push_back(points.size());
            append(upper, sampleCurve(upper, ends[i], ends[i + 1], budget));
        }
    } else {
        const std::size_t half = (kMaxPoints - 1) / 2;
        append(upper, sampleCurve(upper, s.a, s.b, half));
        append(lower, sampleCurve(lower, s.b, s.a, half));
        points.push_back(points.front());  // closed: the last vertex is the first
    }
    Profile p;
    p.axis = s.axis;
    p.pointCount = static_cast<float>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        p.vertexX[i + 1] = static_cast<float>(points[i].x);
        p.vertexY[i + 1] = static_cast<float>(points[i].y);
        const bool pieceEnds = std::find(pieceStarts.begin(), pieceStarts.end(), i + 1) != pieceStarts.end();
        p.linkFlag[i + 1] = i + 1 < points.size() && !pieceEnds ? 1 : 0;
    }
    return p;
}

bool profileMatches(const FormulaSolid& solid, const Profile& profile) {
    // The formula's figure turns about the formula's axis.
    const Profile sampled = formulaProfile(solid);
    const Axis &a = sampled.axis, &b = profile.axis;
    if (std::fabs(a.x - b.x) > 1e-3f || std::fabs(a.y - b.y) > 1e-3f || a.dx != b.dx || a.dy != b.dy) return false;
    if (sampled.pointCount != profile.pointCount) return false;
    for (int i = 1; i <= pointIndex(sampled); ++i)
        if (std::fabs(sampled.vertexX[i] - profile.vertexX[i]) > 1e-3f ||
            std::fabs(sampled.vertexY[i] - profile.vertexY[i]) > 1e-3f || sampled.linkFlag[i] != profile.linkFlag[i])
            return false;
    return true;
}

namespace {

constexpr std::string_view kLineStart = "FORMULA|";
const char* const kKindNames[] = {"curve", "between", "ofy"};

}  // namespace

std::string formulaFileLine(const FormulaFigure& f) {
    std::string line(kLineStart);
    line += kKindNames[static_cast<int>(f.kind)];
    for (const std::string* field : {&f.upper, &f.lower, &f.from, &f.to, &f.axis, &f.scale}) line += "|" + *field;
    return line + "\r\n";
}

std::optional<FormulaFigure> readFormulaLine(std::string_view text) {
    // The line starts the file's last lines; a line of its own.
    std::size_t at = 0;
    for (;;) {
        at = text.find(kLineStart, at);
        if (at == std::string_view::npos) return std::nullopt;
        if (at == 0 || text[at - 1] == '\n') break;
        at += kLineStart.size();
    }
    std::string_view line = text.substr(at + kLineStart.size());
    line = line.substr(0, line.find_first_of("\r\n"));
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t bar = line.find('|', start);
        fields.emplace_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (fields.size() != 7) return std::nullopt;
    FormulaFigure f;
    const auto* kind = std::find(std::begin(kKindNames), std::end(kKindNames), fields[0]);
    if (kind == std::end(kKindNames)) return std::nullopt;
    f.kind = static_cast<FormulaKind>(kind - std::begin(kKindNames));
    f.upper = fields[1];
    f.lower = fields[2];
    f.from = fields[3];
    f.to = fields[4];
    f.axis = fields[5];
    f.scale = fields[6];
    return f;
}

std::string verifiedFormulaLine(std::string_view fileText, const Profile& loaded) {
    const auto figure = readFormulaLine(fileText);
    if (!figure) return {};
    const FormulaCheck check = checkFormula(*figure);
    if (!check.solid || !profileMatches(*check.solid, loaded)) return {};
    std::string line = formulaFileLine(*figure);
    line.resize(line.size() - 2);
    return line;
}

std::string formulaSummary(const FormulaFigure& f) {
    const bool ofY = f.kind == FormulaKind::OfY;
    const std::string v = ofY ? "y" : "x", u = ofY ? "x" : "y";
    std::string s = u + " = " + f.upper;
    if (f.kind == FormulaKind::Between) s += text(TextId::FormulaAnd) + u + " = " + f.lower;
    s += "  ("_sj + f.from + " ≦ "_sj + v + " ≦ "_sj + f.to + ")  ";
    const std::string axis = plainAxis(f.axis);
    if (axis == "x" || axis == "y")
        s += fillText(TextId::FormulaAboutAxis, {axis});
    else
        s += fillText(TextId::FormulaAboutLine, {f.axis});
    return s;
}
