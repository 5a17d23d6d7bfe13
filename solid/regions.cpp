#include "solid/regions.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <utility>

namespace {

using P = MeridianPoint;

double cross(const P& o, const P& a, const P& b) { return (a.r - o.r) * (b.y - o.y) - (a.y - o.y) * (b.r - o.r); }
double dot(const P& o, const P& a, const P& b) { return (a.r - o.r) * (b.r - o.r) + (a.y - o.y) * (b.y - o.y); }

struct InputEdge {
    P a, b;
    int source;
    std::vector<P> splits;  // points strictly inside the edge where it is cut
};

// Signed distance of c from the line through a and b (positive on its left).
double side(const P& a, const P& b, const P& c) { return cross(a, b, c) / std::hypot(b.r - a.r, b.y - a.y); }

// Whether c, lying on the line of a -> b, lies inside the edge, further than
// tol from either end.
bool strictlyInside(const P& a, const P& b, const P& c, double tol) {
    const double length = std::hypot(b.r - a.r, b.y - a.y);
    const double t = dot(a, b, c) / length;  // distance along the edge
    return t > tol && t < length - tol;
}

// Records where edges p and q meet: an end of one on the other (touching, or
// lying along it) cuts the other there; edges crossing properly are both cut
// at one point computed once.
void meet(InputEdge& p, InputEdge& q, double tol) {
    if (std::min(p.a.r, p.b.r) > std::max(q.a.r, q.b.r) + tol ||
        std::min(q.a.r, q.b.r) > std::max(p.a.r, p.b.r) + tol ||
        std::min(p.a.y, p.b.y) > std::max(q.a.y, q.b.y) + tol || std::min(q.a.y, q.b.y) > std::max(p.a.y, p.b.y) + tol)
        return;
    const double d1 = side(p.a, p.b, q.a), d2 = side(p.a, p.b, q.b);
    const double d3 = side(q.a, q.b, p.a), d4 = side(q.a, q.b, p.b);
    const bool qaOn = std::fabs(d1) <= tol, qbOn = std::fabs(d2) <= tol;
    const bool paOn = std::fabs(d3) <= tol, pbOn = std::fabs(d4) <= tol;
    if (qaOn && strictlyInside(p.a, p.b, q.a, tol)) p.splits.push_back(q.a);
    if (qbOn && strictlyInside(p.a, p.b, q.b, tol)) p.splits.push_back(q.b);
    if (paOn && strictlyInside(q.a, q.b, p.a, tol)) q.splits.push_back(p.a);
    if (pbOn && strictlyInside(q.a, q.b, p.b, tol)) q.splits.push_back(p.b);
    if (qaOn || qbOn || paOn || pbOn) return;
    if ((d1 > 0) == (d2 > 0) || (d3 > 0) == (d4 > 0)) return;
    const double t = d1 / (d1 - d2);
    const P x = {q.a.r + t * (q.b.r - q.a.r), q.a.y + t * (q.b.y - q.a.y)};
    p.splits.push_back(x);
    q.splits.push_back(x);
}

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(int a, int b) {
        a = find(a), b = find(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
};

// An edge of the plane graph, u -> v, with the number of input edges
// running that way less those running back.
struct GraphEdge {
    int u, v;
    int count;
    int source;
};

// Counter-clockwise order of directions from the positive r axis, exact in
// the sign tests (no angles are computed).
bool directionBefore(const P& a, const P& b) {
    const bool lowerA = a.y < 0 || (a.y == 0 && a.r < 0), lowerB = b.y < 0 || (b.y == 0 && b.r < 0);
    if (lowerA != lowerB) return !lowerA;
    return a.r * b.y - a.y * b.r > 0;
}

class Graph {
public:
    std::vector<P> nodes;
    std::vector<GraphEdge> edges;

    P direction(int half) const {
        const P &from = nodes[tail(half)], &to = nodes[head(half)];
        return {to.r - from.r, to.y - from.y};
    }
    int tail(int half) const { return half % 2 ? edges[half / 2].v : edges[half / 2].u; }
    int head(int half) const { return half % 2 ? edges[half / 2].u : edges[half / 2].v; }
    int count(int half) const { return half % 2 ? -edges[half / 2].count : edges[half / 2].count; }

    // Each node's outgoing half-edges (2e is u -> v, 2e + 1 is v -> u) among
    // those `keep` takes, counter-clockwise.
    std::vector<std::vector<int>> fans(const std::vector<bool>& keep) const {
        std::vector<std::vector<int>> out(nodes.size());
        for (std::size_t h = 0; h < 2 * edges.size(); ++h)
            if (keep[h]) out[tail(static_cast<int>(h))].push_back(static_cast<int>(h));
        for (auto& fan : out)
            std::sort(fan.begin(), fan.end(),
                      [&](int a, int b) { return directionBefore(direction(a), direction(b)); });
        return out;
    }

    // The half-edge after h round the corner on h's left at its head: the
    // first of the fan clockwise from the way back along h.
    int turn(int h, const std::vector<std::vector<int>>& fan) const {
        const std::vector<int>& out = fan[head(h)];
        const P back = direction(h ^ 1);
        int best = -1;
        for (int o : out)
            if (directionBefore(direction(o), back) && (best < 0 || directionBefore(direction(best), direction(o))))
                best = o;
        if (best < 0)
            for (int o : out)
                if (best < 0 || directionBefore(direction(best), direction(o))) best = o;
        return best;
    }
};

double angleAt(const P& p, const P& a, const P& b) { return std::atan2(cross(p, a, b), dot(p, a, b)); }

}  // namespace

double ringArea2(const PlaneRing& ring) {
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const P &a = ring[i], &b = ring[(i + 1) % ring.size()];
        sum += a.r * b.y - b.r * a.y;
    }
    return sum;
}

RingResolution resolveNonzero(const std::vector<PlaneRing>& rings) {
    RingResolution result;
    double size = 0;
    for (const PlaneRing& ring : rings)
        for (const P& q : ring) size = std::max({size, std::fabs(q.r), std::fabs(q.y)});
    if (size == 0) return result;
    const double tol = 1e-11 * size;

    // The input edges, cut where they meet.
    std::vector<InputEdge> input;
    int source = 0;
    for (const PlaneRing& ring : rings) {
        for (std::size_t i = 0; i < ring.size(); ++i, ++source) {
            const P &a = ring[i], &b = ring[(i + 1) % ring.size()];
            if (std::hypot(b.r - a.r, b.y - a.y) > tol) input.push_back({a, b, source, {}});
        }
    }
    for (std::size_t i = 0; i < input.size(); ++i)
        for (std::size_t j = i + 1; j < input.size(); ++j) meet(input[i], input[j], tol);

    // Every point, then points within the tolerance of each other joined.
    std::vector<P> points;
    std::vector<std::vector<int>> chains;  // each input edge's points in order
    for (InputEdge& e : input) {
        std::sort(e.splits.begin(), e.splits.end(),
                  [&](const P& x, const P& y) { return dot(e.a, e.b, x) < dot(e.a, e.b, y); });
        std::vector<int> chain;
        chain.push_back(static_cast<int>(points.size()));
        points.push_back(e.a);
        for (const P& s : e.splits) {
            chain.push_back(static_cast<int>(points.size()));
            points.push_back(s);
        }
        chain.push_back(static_cast<int>(points.size()));
        points.push_back(e.b);
        chains.push_back(std::move(chain));
    }
    std::vector<int> byR(points.size());
    std::iota(byR.begin(), byR.end(), 0);
    std::sort(byR.begin(), byR.end(), [&](int a, int b) { return points[a].r < points[b].r; });
    UnionFind same(points.size());
    for (std::size_t i = 0; i < byR.size(); ++i)
        for (std::size_t j = i + 1; j < byR.size() && points[byR[j]].r - points[byR[i]].r <= tol; ++j)
            if (std::fabs(points[byR[j]].y - points[byR[i]].y) <= tol) same.join(byR[i], byR[j]);

    Graph g;
    std::vector<int> nodeOf(points.size(), -1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int root = same.find(static_cast<int>(i));
        if (nodeOf[root] < 0) {
            nodeOf[root] = static_cast<int>(g.nodes.size());
            g.nodes.push_back(points[root]);
        }
        nodeOf[i] = nodeOf[root];
    }

    // The pieces of the edges, added up where they lie on each other.
    std::map<std::pair<int, int>, std::size_t> edgeAt;
    for (std::size_t e = 0; e < input.size(); ++e) {
        const std::vector<int>& chain = chains[e];
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const int u = nodeOf[chain[k]], v = nodeOf[chain[k + 1]];
            if (u == v) continue;
            const std::pair<int, int> key = {std::min(u, v), std::max(u, v)};
            const auto [it, added] = edgeAt.try_emplace(key, g.edges.size());
            if (added) g.edges.push_back({key.first, key.second, 0, input[e].source});
            g.edges[it->second].count += u < v ? 1 : -1;
        }
    }
    std::vector<GraphEdge> kept;
    for (const GraphEdge& e : g.edges) {
        if (e.count == 0) {
            result.cancelled.push_back({g.nodes[e.u], g.nodes[e.v]});
        } else {
            kept.push_back(e);
        }
    }
    g.edges = std::move(kept);
    const int halves = static_cast<int>(2 * g.edges.size());
    if (halves == 0) return result;

    // The faces: each half-edge's face is the one on its left.
    const std::vector<std::vector<int>> fan = g.fans(std::vector<bool>(halves, true));
    std::vector<int> faceOf(halves, -1);
    std::vector<double> faceArea;
    for (int h = 0; h < halves; ++h) {
        if (faceOf[h] >= 0) continue;
        const int face = static_cast<int>(faceArea.size());
        double area = 0;
        for (int x = h; faceOf[x] < 0; x = g.turn(x, fan)) {
            faceOf[x] = face;
            const P &a = g.nodes[g.tail(x)], &b = g.nodes[g.head(x)];
            area += a.r * b.y - b.r * a.y;
        }
        faceArea.push_back(area);
    }

    // The connected parts of the graph, and the face round the outside of
    // each (the one traced clockwise, of the least area).
    UnionFind part(g.nodes.size());
    for (const GraphEdge& e : g.edges) part.join(e.u, e.v);
    std::map<int, int> outside;  // part's root node -> its outer face
    for (int h = 0; h < halves; ++h) {
        const int root = part.find(g.tail(h));
        const auto it = outside.find(root);
        if (it == outside.end() || faceArea[faceOf[h]] < faceArea[it->second]) outside[root] = faceOf[h];
    }

    // Windings, face to face from each outer face: crossing half-edge h from
    // its right to its left adds its count.
    std::vector<long> winding(faceArea.size(), 0);
    std::vector<bool> known(faceArea.size(), false);
    std::vector<std::vector<int>> halvesOfFace(faceArea.size());
    for (int h = 0; h < halves; ++h) halvesOfFace[faceOf[h]].push_back(h);
    for (const auto& [root, face] : outside) {
        // Every other part winds round this one a whole number of times.
        const P& at = g.nodes[root];
        double angle = 0;
        for (const GraphEdge& e : g.edges)
            if (part.find(e.u) != root) angle += e.count * angleAt(at, g.nodes[e.u], g.nodes[e.v]);
        winding[face] = std::lround(angle / (2 * std::numbers::pi));
        known[face] = true;
        std::vector<int> todo = {face};
        while (!todo.empty()) {
            const int f = todo.back();
            todo.pop_back();
            for (int h : halvesOfFace[f]) {
                const int other = faceOf[h ^ 1];
                if (known[other]) continue;
                // h has f on its left; the other face lies on its right.
                winding[other] = winding[f] - g.count(h);
                known[other] = true;
                todo.push_back(other);
            }
        }
    }

    // The boundary: half-edges with a face of winding 0 on their right and
    // one of another winding on their left.
    std::vector<bool> boundary(halves, false);
    long sign = 0;
    for (int h = 0; h < halves; ++h) {
        const long left = winding[faceOf[h]], right = winding[faceOf[h ^ 1]];
        boundary[h] = left != 0 && right == 0;
        for (long w : {left, right}) {
            if (w == 0) continue;
            if (std::labs(w) > 1 || (sign != 0 && w != sign)) result.tangled = true;
            sign = w;
        }
    }

    const std::vector<std::vector<int>> boundaryFan = g.fans(boundary);
    std::vector<int> passing(g.nodes.size(), 0);  // boundary half-edges leaving each node
    for (int h = 0; h < halves; ++h)
        if (boundary[h]) ++passing[g.tail(h)];
    std::vector<bool> used(halves, false);
    for (int h = 0; h < halves; ++h) {
        if (!boundary[h] || used[h]) continue;
        std::vector<int> loop;
        for (int x = h; !used[x]; x = g.turn(x, boundaryFan)) {
            used[x] = true;
            loop.push_back(x);
        }
        // Cut the loop where it comes back to a point it passed: each closed
        // stretch between is a ring of its own.
        std::vector<int> path;
        std::map<int, std::size_t> seen;  // node -> where in path its outgoing half-edge is
        auto emit = [&](const std::vector<int>& halvesOfRing) {
            // A point between two pieces of one input edge is no corner,
            // unless another ring passes it too.
            const std::size_t n = halvesOfRing.size();
            ResolvedRing ring;
            for (std::size_t i = 0; i < n; ++i) {
                const int x = halvesOfRing[i], before = halvesOfRing[(i + n - 1) % n];
                const int src = g.edges[x / 2].source;
                if (n > 1 && g.edges[before / 2].source == src && passing[g.tail(x)] == 1) continue;
                ring.points.push_back(g.nodes[g.tail(x)]);
                ring.sources.push_back(src);
            }
            if (ring.points.size() >= 3) result.rings.push_back(std::move(ring));
        };
        for (int x : loop) {
            const int node = g.tail(x);
            const auto it = seen.find(node);
            if (it != seen.end()) {
                // Erasing the stretch's nodes erases `it` too: keep where it starts.
                const std::size_t start = it->second;
                std::vector<int> inner(path.begin() + static_cast<std::ptrdiff_t>(start), path.end());
                for (std::size_t i = start; i < path.size(); ++i) seen.erase(g.tail(path[i]));
                path.resize(start);
                emit(inner);
            }
            seen[node] = path.size();
            path.push_back(x);
        }
        emit(path);
    }
    return result;
}
