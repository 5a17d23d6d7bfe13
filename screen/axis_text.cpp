#include "screen/axis_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/services/platform.h"
#include "platform/text/cp932.h"
#include "screen/main_layout.h"
#include "state/globals.h"
#include "state/sheet.h"
#include "texts/texts.h"

namespace {

// |v| with at most `decimals` decimals, without trailing zeros ("1.5", "12",
// "0.25"); far-off values in exponent form.
std::string magnitudeText(double v, int decimals) {
    char text[64];
    v = std::fabs(v);
    if (v >= 1e7) {
        std::snprintf(text, sizeof text, "%.3g", v);
        return text;
    }
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

// A signed value as the name writes it: the minus sign of the language.
std::string signedText(double v, int decimals) {
    const std::string digits = magnitudeText(v, decimals);
    return v < 0 && digits != "0" ? text(TextId::AxisUnaryMinus) + digits : digits;
}

// The line through (x, y) with direction (dx, dy) in screen dots, cut to the
// box; false when it misses the box.
bool clipToBox(const Rect& box, double x, double y, double dx, double dy, float end[4]) {
    double t0 = -INFINITY, t1 = INFINITY;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x - box.left, box.right - x, y - box.top, box.bottom - y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (!(t0 <= t1)) return false;
    end[0] = static_cast<float>(x + t0 * dx);
    end[1] = static_cast<float>(y + t0 * dy);
    end[2] = static_cast<float>(x + t1 * dx);
    end[3] = static_cast<float>(y + t1 * dy);
    return true;
}

}  // namespace

std::string axisName(const Axis& a) {
    constexpr double kDotsPerCm = 10;
    if (a.dx == 0) {
        if (a.x == 0) return text(TextId::AxisNameY);
        return fillText(TextId::AxisNameVertical, {signedText(a.x / kDotsPerCm, 2)});
    }
    if (a.dy == 0) {
        if (a.y == 0) return text(TextId::AxisNameX);
        return fillText(TextId::AxisNameHorizontal, {signedText(a.y / kDotsPerCm, 2)});
    }
    // y = mx + b: the slope in the figure's coordinates, b where x = 0.
    const double m = static_cast<double>(a.dy) / a.dx;
    const double b = (a.y - m * a.x) / kDotsPerCm;
    std::string line = magnitudeText(m, 3) == "1" ? (m < 0 ? text(TextId::AxisUnaryMinus) : "") : signedText(m, 3);
    line += "x";
    if (magnitudeText(b, 2) != "0") line += text(b < 0 ? TextId::AxisMinus : TextId::AxisPlus) + magnitudeText(b, 2);
    return fillText(TextId::AxisNameHorizontal, {line});
}

namespace {

// A formula figure's axis as its formula names it, in the formula's units
// (its line on the sheet is the same axis in dots): "x軸", "y＝2"; empty for a
// drawn figure. The formula line is "FORMULA|kind|f|g|a|b|axis|scale".
std::string formulaAxisName() {
    const std::string& line = state::figureFormula;
    std::size_t start = 0;
    for (int field = 0; field < 6 && start != std::string::npos; ++field) {
        start = line.find('|', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return {};
    const std::size_t end = line.find('|', start);
    if (end == std::string::npos) return {};
    std::string axis;
    for (std::size_t i = start; i < end; i += charLength(line, i)) {
        const std::size_t n = charLength(line, i);
        if (n > 1)
            axis.append(line, i, n);
        else if (line[i] != ' ')
            axis += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    }
    const std::string& axisWord = "軸"_sj;
    if (axis.size() >= axisWord.size() && axis.compare(axis.size() - axisWord.size(), axisWord.size(), axisWord) == 0)
        axis.resize(axis.size() - axisWord.size());
    if (axis == "x") return text(TextId::AxisNameX);
    if (axis == "y") return text(TextId::AxisNameY);
    if (axis.size() > 2 && (axis[0] == 'x' || axis[0] == 'y') && axis[1] == '=')
        return fillText(axis[0] == 'y' ? TextId::AxisNameHorizontal : TextId::AxisNameVertical,
                        {cutToBytes(axis.substr(2), 18)});
    return {};
}

}  // namespace

void drawAxisOnSheet() {
    const Axis& a = state::profile.axis;
    if (isDefaultAxis(a)) {
        fillBox(kAxisLabelBox.left, kAxisLabelBox.top, kAxisLabelBox.right, kAxisLabelBox.bottom, 2);
        printItem(kAxisLabelText);
        drawLine(kAxisScreenX, 24, kAxisScreenX, 345, 2);
        return;
    }
    // The label ends where the default one does, and its box grows leftwards.
    const std::string formulaName = formulaAxisName();
    const std::string name = formulaName.empty() ? axisName(a) : formulaName;
    const std::string label = fillText(TextId::AxisLabelNamed, {name});
    const int column = std::max(1, kAxisLabelText.column + kAxisLabelText.width() - textColumns(label));
    fillBox(8 * (column - 1), kAxisLabelBox.top, kAxisLabelBox.right, kAxisLabelBox.bottom, 2);
    printItem({kAxisLabelText.row, column, kAxisLabelText.colour, TextId::AxisLabelNamed, true}, {name});
    if (float end[4]; axisLineInBox(a, kSheet, end)) drawLine(end[0], end[1], end[2], end[3], 2);
}

bool axisLineInBox(const Axis& a, const Rect& box, float end[4]) {
    return clipToBox(box, sheetToScreenX(a.x), sheetToScreenY(a.y), -static_cast<double>(a.dx),
                     -static_cast<double>(a.dy), end);
}

std::string offsetText(double k) {
    const std::string digits = magnitudeText(k, 2);
    if (digits == "0") return "";
    return text(k > 0 ? TextId::AxisMinus : TextId::AxisPlus) + digits;
}
