#include "solid/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void measurePiece(const Profile& p, SolidPiece& piece) {
    bool left = false, right = false;
    for (int i = piece.firstVertex; i <= piece.lastVertex; ++i) {
        left = left || p.vertexX[i] > 0;
        right = right || p.vertexX[i] < 0;
        // A piece wholly right of the axis sweeps the same solid as its mirror
        // image, so the radius is the distance either way.
        piece.points.push_back({std::fabs(static_cast<double>(p.vertexX[i])), p.vertexY[i]});
    }
    piece.crossesAxis = left && right;
    if (piece.crossesAxis) return;

    const std::vector<MeridianPoint>& q = piece.points;
    piece.closed = q.size() > 2 && q.front().r == q.back().r && q.front().y == q.back().y;
    double lowest = q[0].y, highest = q[0].y, sum = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        lowest = std::min(lowest, q[i].y);
        highest = std::max(highest, q[i].y);
        piece.greatestRadius = std::max(piece.greatestRadius, q[i].r);
        if (i + 1 == q.size()) break;
        const MeridianPoint &a = q[i], &b = q[i + 1];
        piece.lateralArea += std::numbers::pi * (a.r + b.r) * std::hypot(b.r - a.r, b.y - a.y);
        sum += (b.y - a.y) * (a.r * a.r + a.r * b.r + b.r * b.r);
    }
    piece.height = highest - lowest;
    piece.signedVolume = std::numbers::pi / 3 * sum;
    piece.volume = std::fabs(piece.signedVolume);
    if (!piece.closed)
        piece.discArea = std::numbers::pi * (q.front().r * q.front().r + q.back().r * q.back().r);
}

}  // namespace

SolidMeasure measureSolid(const Profile& p) {
    SolidMeasure m;
    const int n = pointIndex(p);
    double lowest = 0, highest = 0;
    bool any = false;
    for (int i = 1; i < n;) {
        if (p.linkFlag[i] != 1) {
            ++i;
            continue;
        }
        SolidPiece piece;
        piece.firstVertex = i;
        while (i < n && p.linkFlag[i] == 1) ++i;
        piece.lastVertex = i;
        measurePiece(p, piece);
        if (piece.crossesAxis) {
            m.anyCrossesAxis = true;
        } else {
            for (const MeridianPoint& q : piece.points) {
                lowest = any ? std::min(lowest, q.y) : q.y;
                highest = any ? std::max(highest, q.y) : q.y;
                any = true;
            }
            m.greatestRadius = std::max(m.greatestRadius, piece.greatestRadius);
            m.lateralArea += piece.lateralArea;
            m.discArea += piece.discArea;
            m.volume += piece.volume;
        }
        m.pieces.push_back(std::move(piece));
    }
    m.height = highest - lowest;
    return m;
}

double facetedVolume(double volume, int steps) {
    const double turn = 2 * std::numbers::pi;
    return volume * steps * std::sin(turn / steps) / turn;
}

int stepsForAngle(float degrees) { return static_cast<int>(std::nearbyint(360.0 / degrees)); }
