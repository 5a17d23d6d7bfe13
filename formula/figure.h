// A figure given by formulas, as a textbook states the problem: the region
// under y = f(x) on [a, b], between y = f(x) and y = g(x), or beside
// x = g(y) on [c, d], turned about the x-axis, the y-axis or a line y = k /
// x = h. Its boundary is sampled into a profile that every screen works on
// as on a drawn figure; its volume comes from the formulas themselves.
//
// The figure lies on the sheet as the textbook draws it: x to the right, y
// up, `scale` dots per unit, placed so that the solid fits the sheet; the
// problem's axis is the figure's axis, a line on the sheet.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/expression.h"
#include "formula/rational.h"
#include "state/profile.h"

enum class FormulaKind {
    Curve,    // y = f(x), a <= x <= b, and the axis (or the x-axis when the axis is upright to it)
    Between,  // between y = f(x) and y = g(x), a <= x <= b
    OfY,      // x = f(y), c <= y <= d, and the axis (or the y-axis)
};

// The figure as the student wrote it (CP932), kept with the profile.
struct FormulaFigure {
    FormulaKind kind = FormulaKind::Curve;
    std::string upper;       // f
    std::string lower;       // g (Between only)
    std::string from, to;    // the bounds: numbers or formulas without the variable ("pi")
    std::string axis = "x";  // "x", "y" (the coordinate axes), "y=K" or "x=H"
    std::string scale;       // dots per unit; empty: as large as fits the sheet

    bool operator==(const FormulaFigure&) const = default;
};

// A figure checked and ready: the formulas read, the bounds and the axis as
// numbers, the scale and where the profile's height 0 lies.
struct FormulaSolid {
    FormulaFigure figure;
    Expression f, g;      // g is the axis line or the other coordinate axis for one curve
    char variable = 'x';  // x, or y for OfY
    double a = 0, b = 0;  // a < b
    std::optional<Rational> exactA, exactB;
    // The axis: along the variable's axis at the other coordinate k (discs
    // are slabs across the variable), or upright to it at variable = k
    // (shells are bands of the variable).
    bool across = false;
    double k = 0;
    std::optional<Rational> exactK;
    double scale = 1;  // dots per unit
    // The problem's origin on the sheet, in whole dots: its point (x, y)
    // lies at the sheet's (originX - x * scale, originY + y * scale) (the
    // sheet's x runs leftwards).
    double originX = 0, originY = 0;
    Axis axis;          // the problem's axis on the sheet
    double origin = 0;  // the coordinate along the axis where its frame's z is 0
    // Where one curve along the axis crosses it, inside (a, b), in order: the
    // figure is cut there into pieces, each on one side of the axis.
    std::vector<double> crossings;

    // Whether the axis is a line y = k (else x = k); k is s.k either way.
    bool horizontalAxis() const { return (variable == 'x') != across; }
    // The sheet's point of a point of the problem's plane (variable t, other coordinate u), in dots.
    void sheetPoint(double t, double u, double& x, double& y) const;
};

struct FormulaCheck {
    std::optional<FormulaSolid> solid;
    std::string error;  // CP932: what is wrong and where
};

// Reads and checks a figure: the formulas and bounds, a < b, the formulas
// defined and finite on [a, b], the region on one side of the axis and its
// curves not crossing each other.
FormulaCheck checkFormula(const FormulaFigure& figure);

struct FormulaVolume {
    double value = 0;  // cubic units
    bool converged = false;
    double worstAt = 0;  // where it did not
    // value / pi as a fraction in lowest terms, where the formulas are
    // polynomials with rational coefficients and the bounds and axis rational.
    std::optional<Rational> piMultiple;
};
// pi * integral |(f - k)^2 - (g - k)^2| over [a, b] about an axis along the
// variable, 2 pi * integral |t - k| |f - g| about one upright to it; by
// adaptive Gauss-Kronrod quadrature to 1e-12 relative.
FormulaVolume formulaVolume(const FormulaSolid& solid);

// The region's boundary as a profile of at most 500 vertices, more where it
// bends, the bounds' points exact: one curve along the axis is an open piece
// (the program closes it with its end discs), every other region a closed one.
Profile formulaProfile(const FormulaSolid& solid);

// The line a figure file keeps the formula in, after its vertices, where
// a reader of vertices only never looks ("FORMULA|..."), with its CR LF.
std::string formulaFileLine(const FormulaFigure& figure);
// The formula line of a figure file's text, if it has a well-formed one.
std::optional<FormulaFigure> readFormulaLine(std::string_view fileText);

// Whether `profile` is the figure's own sampled profile (a file edited by
// hand keeps its vertices, not the formula's).
bool profileMatches(const FormulaSolid& solid, const Profile& profile);

// The formula line of a figure file's text (without its line end) when it
// reads, checks and gives exactly the vertices `loaded` from the same file;
// otherwise "" (the file's vertices stand as a drawn figure).
std::string verifiedFormulaLine(std::string_view fileText, const Profile& loaded);

// "y = x^2  (0 ≦ x ≦ 2)  x軸のまわり" for the pages (CP932).
std::string formulaSummary(const FormulaFigure& figure);
