// Resolving rings into the regions they enclose by the nonzero rule.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solid/regions.h"

namespace {

double orient(const MeridianPoint& o, const MeridianPoint& a, const MeridianPoint& b) {
    return (a.r - o.r) * (b.y - o.y) - (a.y - o.y) * (b.r - o.r);
}

// Whether two edges meet anywhere (closed segments).
bool segmentsMeet(const MeridianPoint& a, const MeridianPoint& b, const MeridianPoint& c, const MeridianPoint& d) {
    const double d1 = orient(a, b, c), d2 = orient(a, b, d), d3 = orient(c, d, a), d4 = orient(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto on = [](const MeridianPoint& p, const MeridianPoint& q, const MeridianPoint& x, double o) {
        return o == 0 && std::min(p.r, q.r) <= x.r && x.r <= std::max(p.r, q.r) && std::min(p.y, q.y) <= x.y &&
               x.y <= std::max(p.y, q.y);
    };
    return on(a, b, c, d1) || on(a, b, d, d2) || on(c, d, a, d3) || on(c, d, b, d4);
}

// Every ring simple: no two edges meeting but neighbours at their shared
// point, no point between two pieces of one input edge but where another
// ring touches it.
void expectSimple(const RingResolution& res) {
    for (const ResolvedRing& ring : res.rings) {
        const PlaneRing& q = ring.points;
        const std::size_t n = q.size();
        ASSERT_GE(n, 3u);
        ASSERT_EQ(ring.sources.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            // A point in a row is one where another ring touches this one.
            bool shared = false;
            for (const ResolvedRing& other : res.rings)
                if (&other != &ring)
                    for (const MeridianPoint& p : other.points) shared = shared || (p.r == q[i].r && p.y == q[i].y);
            if (ring.sources[(i + n - 1) % n] == ring.sources[i] && !shared) {
                EXPECT_NE(orient(q[(i + n - 1) % n], q[i], q[(i + 1) % n]), 0) << "point " << i << " lies in a row";
            }
            for (std::size_t j = i + 1; j < n; ++j) {
                const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
                if (!neighbours) {
                    EXPECT_FALSE(segmentsMeet(q[i], q[(i + 1) % n], q[j], q[(j + 1) % n]))
                        << "edges " << i << ", " << j;
                }
            }
        }
    }
}

double totalArea(const RingResolution& res) {
    double sum = 0;
    for (const ResolvedRing& ring : res.rings) sum += ringArea2(ring.points) / 2;
    return sum;
}

int outerCount(const RingResolution& res) {
    return static_cast<int>(std::count_if(res.rings.begin(), res.rings.end(),
                                          [](const ResolvedRing& r) { return ringArea2(r.points) > 0; }));
}

PlaneRing reversed(PlaneRing ring) {
    std::reverse(ring.begin(), ring.end());
    return ring;
}

PlaneRing mirrored(PlaneRing ring) {
    for (MeridianPoint& q : ring) q.r = -q.r;
    return ring;
}

const PlaneRing kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(ResolveNonzero, GivesTheRegionsByTheNonzeroRule) {
    struct Case {
        std::string name;
        std::vector<PlaneRing> rings;
        double area;  // the region's, worked out by hand
        int outer, holes;
        bool tangled;
    };
    const PlaneRing square2 = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    const PlaneRing inner = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};  // clockwise: a hole
    const Case cases[] = {
        {"a simple square", {kSquare}, 100, 1, 0, false},
        {"the square clockwise", {reversed(kSquare)}, 100, 1, 0, false},
        // (100,0) (200,100) (200,0) (100,100): two triangles of 50 x 50 / 2 each, around opposite ways.
        {"a bow-tie", {{{100, 0}, {200, 100}, {200, 0}, {100, 100}}}, 2 * 2500, 2, 0, true},
        {"the square run round twice",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
         100,
         1,
         0,
         true},
        {"two overlapping squares", {kSquare, square2}, 100 + 100 - 25, 1, 0, true},
        {"a square with a square hole", {kSquare, inner}, 100 - 16, 1, 1, false},
        {"a square with a hair out and back",
         {{{0, 0}, {10, 0}, {20, 5}, {10, 0}, {10, 10}, {0, 10}}},
         100,
         1,
         0,
         false},
        // Straddling the axis r = 0: the ring and its mirror reversed give
        // the union, 20 wide and 10 high.
        {"a ring and its mirror",
         {{{-4, 0}, {10, 0}, {10, 10}, {-4, 10}}, reversed(mirrored({{-4, 0}, {10, 0}, {10, 10}, {-4, 10}}))},
         200,
         1,
         0,
         true},
        // The loop of the six-vertex cup (10,0) (10,10) (20,10) (20,-5) (5,-5)
        // (5,5) closed along the axis: an L-shaped ring of 15 x 15 - 5 x 10
        // and a square of 5 x 5 touching it in the point (5, 0).
        {"two regions touching in a point",
         {{{10, 0}, {10, 10}, {20, 10}, {20, -5}, {5, -5}, {5, 5}, {0, 5}, {0, 0}}},
         225 - 50 + 25,
         2,
         0,
         true},
        // A pentagram's points: each tip winds once, the pentagon in the middle twice.
        {"a square run round so that its middle winds twice and a corner not at all",
         {{{0, 0}, {20, 0}, {20, 20}, {5, 20}, {5, 5}, {15, 5}, {15, 15}, {0, 15}}},
         20 * 20 - 5 * 5,
         1,
         0,
         true},
        {"nothing inside", {{{0, 0}, {10, 0}, {20, 0}}}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RingResolution res = resolveNonzero(c.rings);
        expectSimple(res);
        EXPECT_NEAR(totalArea(res), c.area, 1e-9);
        EXPECT_EQ(outerCount(res), c.outer);
        EXPECT_EQ(static_cast<int>(res.rings.size()) - outerCount(res), c.holes);
        EXPECT_EQ(res.tangled, c.tangled);
    }
}

// The winding number of p round a ring (p on no edge).
int windingOf(const PlaneRing& ring, const MeridianPoint& p) {
    int w = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const MeridianPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
        if (a.y <= p.y && b.y > p.y && orient(a, b, p) > 0) ++w;
        if (a.y > p.y && b.y <= p.y && orient(a, b, p) < 0) --w;
    }
    return w;
}

TEST(ResolveNonzero, RandomRingsKeepExactlyThePointsOfNonzeroWinding) {
    // Rings of random points on a grid, tangled every way; sample points off
    // the grid lines lie on no edge of either.
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 21; };
    for (int round = 0; round < 200; ++round) {
        PlaneRing ring;
        const int count = 3 + round % 9;
        for (int i = 0; i < count; ++i) ring.push_back({static_cast<double>(next()), static_cast<double>(next())});
        const RingResolution res = resolveNonzero({ring});
        expectSimple(res);
        for (int k = 0; k < 100; ++k) {
            const MeridianPoint p = {next() + 0.37, next() + 0.61};
            int inside = 0;
            for (const ResolvedRing& r : res.rings) inside += windingOf(r.points, p);
            EXPECT_EQ(inside, windingOf(ring, p) != 0 ? 1 : 0) << "round " << round << " at " << p.r << "," << p.y;
        }
    }
}

TEST(ResolveNonzero, TellsWhichInputEdgeEachEdgeLiesOn) {
    // The bow-tie's edges: 0 (100,0)->(200,100), 1 up the right side
    // downwards, 2 (200,0)->(100,100), 3 down the left side.
    const RingResolution res = resolveNonzero({{{100, 0}, {200, 100}, {200, 0}, {100, 100}}});
    ASSERT_EQ(res.rings.size(), 2u);
    for (const ResolvedRing& ring : res.rings) {
        ASSERT_EQ(ring.points.size(), 3u);
        const bool right = ring.points[0].r + ring.points[1].r + ring.points[2].r > 450;
        std::vector<int> sources = ring.sources;
        std::sort(sources.begin(), sources.end());
        EXPECT_EQ(sources, right ? std::vector<int>({0, 1, 2}) : std::vector<int>({0, 2, 3}));
    }
}

}  // namespace
