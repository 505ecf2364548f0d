/*
 * Searches for a set of drags, one per plane, whose forecast shows no conflict, by changing one
 * setting of one plane at a time. PlanLevel hands a usable survey to Planner, whose Run first
 * makes sure each plane can be drawn with default settings. A plane's settings become a drag
 * through Blocked, Search, Pull and DragAlong, and Evaluate then flies all the drags together.
 * While conflicts remain, Run takes the first one, forecasts the variants that Neighbours offers
 * for the planes in it, and moves on to the best. Drags are cached by plane and settings, so a
 * variant redraws only the plane it changed.
 */
#include "game/bot/RoutePlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <queue>
#include <set>
#include <tuple>

namespace bot {

namespace {

struct Disc {
    float x = 0, z = 0, r = 0;
    // Discs need an order because they are part of Choice, which serves as a key in a map and a
    // set.
    auto operator<=>(const Disc&) const = default;
};

// Drag distances per frame to choose from: a longer stride records points further apart, which the
// plane flies faster (it covers a share of the distance to the next point each step).
constexpr float kStrides[] = {0.35f, 0.5f, 0.75f, 1.1f, 1.6f, 2.4f};
constexpr int kStrideCount = static_cast<int>(std::size(kStrides));
// An index into kStrides, so the search starts from a drag of 0.75 per frame.
constexpr int kDefaultStride = 2;
// Bounds the detours of one plane; at four discs Neighbours offers no more, only the removal of
// the last.
constexpr int kMaxDiscs = 4;
constexpr int kSides = 4;  // -x, +x, -z, +z: where a plane of a level without finish lines leaves

// A flat grid of square cells at height y, stored row by row along x. With nx = 10, cell (3, 2)
// has index 23, and 23 % 10 and 23 / 10 give 3 and 2 back.
struct Grid {
    float x0 = 0, z0 = 0, cell = 0.25f, y = 0;
    int nx = 0, nz = 0;
    std::vector<uint8_t> offScreen;  // the drawing cannot reach there

    int Index(int i, int j) const { return j * nx + i; }
    bool Inside(int i, int j) const { return i >= 0 && j >= 0 && i < nx && j < nz; }
    fl::Vector3 Centre(int index) const {
        return {x0 + (static_cast<float>(index % nx) + 0.5f) * cell, y, z0 + (static_cast<float>(index / nx) + 0.5f) * cell};
    }
    // Points beyond the grid are clamped to the nearest edge cell, so the index is valid for any
    // finite point. With x0 = 0 and cells of 0.25, x = 0.6 falls in column 2, whose centre is
    // 0.625.
    int CellOf(float x, float z) const {
        const int i = std::clamp(static_cast<int>(std::floor((x - x0) / cell)), 0, nx - 1);
        const int j = std::clamp(static_cast<int>(std::floor((z - z0) / cell)), 0, nz - 1);
        return Index(i, j);
    }
};

// One plane's settings in the search.
struct Choice {
    // In the order they were added, which matters twice: the last one is the one taken back, and
    // the same discs in another order count as a different choice.
    std::vector<Disc> discs;  // places this plane's route keeps away from
    int side = -1;            // exit side in a level without finish lines, -1 any
    int stride = kDefaultStride;
    // Spelled out rather than a defaulted <=>: the web's C++ library has no <=> for vector.
    bool operator==(const Choice&) const = default;
    bool operator<(const Choice& o) const { return std::tie(discs, side, stride) < std::tie(o.discs, o.side, o.stride); }
};

// Keeps references to the survey and the screen model, so both must outlive it; the options are
// copied.
class Planner {
public:
    Planner(const LevelSurvey& s, const ScreenModel& m, const PlannerOptions& o) : m_S(s), m_M(m), m_O(o) { BuildGrid(); }

    LevelPlan Run();

private:
    void BuildGrid();
    std::vector<uint8_t> Blocked(int plane, const std::vector<Disc>& discs, bool avoidOtherFinishes) const;
    std::vector<fl::Vector3> Route(int plane, const Choice& c);
    std::vector<fl::Vector3> Search(int plane, const std::vector<uint8_t>& blocked, int side) const;
    std::vector<fl::Vector3> Pull(const std::vector<int>& cells, const std::vector<uint8_t>& blocked, fl::Vector3 from,
                                  fl::Vector3 to) const;
    bool Clear(const std::vector<uint8_t>& blocked, fl::Vector3 a, fl::Vector3 b) const;
    PlaneRoute Draw(int plane, const Choice& c);
    Forecast Evaluate(const std::vector<Choice>& state, std::vector<PlaneRoute>* routes);
    std::vector<std::vector<Choice>> Neighbours(const std::vector<Choice>& state, const Conflict& c) const;

    const LevelSurvey& m_S;
    const ScreenModel& m_M;
    PlannerOptions m_O;
    Grid m_Grid;
    // Results by plane and settings, failures included, so a plane that cannot be drawn one way is
    // not searched again for it.
    std::map<std::pair<int, Choice>, PlaneRoute> m_Drawn;
    // Counts calls to FlyAll, the figure that maxForecasts limits.
    int m_Forecasts = 0;
};

void Planner::BuildGrid() {
    GroundBox g = m_S.ground;
    // Only the part of the ground on the screen can be drawn on: a coarse look finds it, so a large
    // ground keeps fine cells where it matters.
    if (m_M.toScreen) {
        // 160 steps make 161 points along each axis, about 26,000 projections, whatever the size
        // of the ground.
        const int samples = 160;
        const float sx = (g.maxX - g.minX) / samples, sz = (g.maxZ - g.minZ) / samples;
        // The bounds start inside out, so the first visible sample sets all four. If no sample is
        // visible they stay that way, the test below fails and the whole ground is kept.
        float x0 = g.maxX, x1 = g.minX, z0 = g.maxZ, z1 = g.minZ;
        fl::Vector2 screen;
        for (int j = 0; j <= samples; ++j)
            for (int i = 0; i <= samples; ++i) {
                const float x = g.minX + sx * i, z = g.minZ + sz * j;
                if (!m_M.toScreen(fl::Vector3(x, g.maxY, z), screen)) continue;
                x0 = std::min(x0, x), x1 = std::max(x1, x), z0 = std::min(z0, z), z1 = std::max(z1, z);
            }
        if (x0 <= x1 && z0 <= z1) {
            // Widened by one sample step on each side, since the true edge of the view lies
            // somewhere between the last visible sample and the next, then held to the ground.
            g.minX = std::max(g.minX, x0 - sx), g.maxX = std::min(g.maxX, x1 + sx);
            g.minZ = std::max(g.minZ, z0 - sz), g.maxZ = std::min(g.maxZ, z1 + sz);
        }
    }
    m_Grid.cell = m_O.cell;
    m_Grid.x0 = g.minX;
    m_Grid.z0 = g.minZ;
    m_Grid.y = g.maxY;
    // Rounded up so that a partial last cell still covers the edge: a width of 10.1 at 0.25 makes
    // 41 cells. At least one cell is kept, as CellOf clamps to nx - 1.
    m_Grid.nx = std::max(1, static_cast<int>(std::ceil((g.maxX - g.minX) / m_O.cell)));
    m_Grid.nz = std::max(1, static_cast<int>(std::ceil((g.maxZ - g.minZ) / m_O.cell)));
    // Bounded even for a huge ground: coarser cells rather than millions of them.
    while (static_cast<int64_t>(m_Grid.nx) * m_Grid.nz > 40000) {
        // Doubling the cell quarters the count. A ground of 100 by 100 at 0.25 has 160,000 cells;
        // one doubling brings it to exactly 40,000, which is accepted.
        m_Grid.cell *= 2;
        m_Grid.nx = std::max(1, static_cast<int>(std::ceil((g.maxX - g.minX) / m_Grid.cell)));
        m_Grid.nz = std::max(1, static_cast<int>(std::ceil((g.maxZ - g.minZ) / m_Grid.cell)));
    }
    // Judged by each cell's centre. Without a toScreen function no cell is marked.
    m_Grid.offScreen.assign(static_cast<size_t>(m_Grid.nx) * m_Grid.nz, 0);
    for (int k = 0; k < m_Grid.nx * m_Grid.nz; ++k) {
        fl::Vector2 screen;
        if (m_M.toScreen && !m_M.toScreen(m_Grid.Centre(k), screen)) m_Grid.offScreen[k] = 1;
    }
}

// Returns one mark per cell: 0 is free, 1 is off the screen, too near an obstacle or inside a
// disc, and 2 is too near another plane's finish. Search and Clear test only for zero or not.
std::vector<uint8_t> Planner::Blocked(int plane, const std::vector<Disc>& discs, bool avoidOtherFinishes) const {
    const PlaneSurvey& p = m_S.planes[plane];
    std::vector<uint8_t> blocked = m_Grid.offScreen;
    // With the default radius of 0.85 and margin of 0.3, a cell's centre must be 1.15 from an
    // obstacle's rectangle.
    const float keep = p.radius + m_O.margin;
    // Near its start and goal a plane may pass closer than the margin (it may start or end beside an
    // obstacle), never closer than the forecast allows.
    const float tight = p.radius + ForecastOptions{}.clearance + 0.05f;
    const float nearEnds = 3.0f;
    auto nearEnd = [&](const fl::Vector3& c) {
        const float ds = std::hypot(c.x - p.start.x, c.z - p.start.z);
        // A plane without a finish line has no goal point, so the huge distance leaves only the
        // start to count as an end.
        const float dg = p.hasFinish ? std::hypot(c.x - p.snapPoint.x, c.z - p.snapPoint.z) : 1e9f;
        return std::min(ds, dg) < nearEnds;
    };
    for (int k = 0; k < m_Grid.nx * m_Grid.nz; ++k) {
        if (blocked[k]) continue;
        const fl::Vector3 c = m_Grid.Centre(k);
        const float need = nearEnd(c) ? tight : keep;
        for (const GroundBox& o : m_S.obstacles)
            if (o.DistanceXZ(c.x, c.z) < need) {
                blocked[k] = 1;
                break;
            }
        if (blocked[k]) continue;
        // Discs hold at full size even close to the start and goal; when that shuts the plane in,
        // Route drops them.
        for (const Disc& d : discs)
            if ((c.x - d.x) * (c.x - d.x) + (c.z - d.z) * (c.z - d.z) < d.r * d.r) {
                blocked[k] = 1;
                break;
            }
        if (blocked[k] || !avoidOtherFinishes) continue;
        // A plane parked on its finish line is in the way of every later plane.
        for (size_t q = 0; q < m_S.planes.size(); ++q) {
            const PlaneSurvey& o = m_S.planes[q];
            if (static_cast<int>(q) == plane || !o.hasFinish) continue;
            // Both planes' radii count, because the other one stands there with its whole
            // footprint: 0.85 + 0.85 + 0.3 makes 2.0 with the defaults.
            const float r = p.radius + o.radius + m_O.margin;
            const float dx = c.x - o.finishCentre.x, dz = c.z - o.finishCentre.z;
            if (dx * dx + dz * dz < r * r) {
                blocked[k] = 2;
                break;
            }
        }
    }
    return blocked;
}

// Tests points along the segment, ends included, roughly every 0.4 of a cell. At least one step is
// taken, so a segment of zero length does not divide by zero.
bool Planner::Clear(const std::vector<uint8_t>& blocked, fl::Vector3 a, fl::Vector3 b) const {
    const float d = std::hypot(b.x - a.x, b.z - a.z);
    const int samples = std::max(1, static_cast<int>(d / (m_Grid.cell * 0.4f)));
    for (int s = 0; s <= samples; ++s) {
        const float t = static_cast<float>(s) / samples;
        if (blocked[m_Grid.CellOf(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t)]) return false;
    }
    return true;
}

// Straightens the staircase of grid cells: from each kept point it jumps to the farthest later
// point in a clear straight line. If point 0 sees point 3 but not 4 or 5, then 1 and 2 are dropped
// and the search goes on from 3.
std::vector<fl::Vector3> Planner::Pull(const std::vector<int>& cells, const std::vector<uint8_t>& blocked, fl::Vector3 from,
                                       fl::Vector3 to) const {
    // The start and goal cells may be inside a keep-out margin; the straight cuts between are not.
    std::vector<fl::Vector3> pts;
    pts.push_back(from);
    // The first and last cells are left out because the exact start and end points stand in for
    // their centres.
    for (size_t k = 1; k + 1 < cells.size(); ++k) pts.push_back(m_Grid.Centre(cells[k]));
    pts.push_back(to);
    std::vector<uint8_t> open = blocked;
    open[cells.front()] = 0;
    open[cells.back()] = 0;
    std::vector<fl::Vector3> out{pts.front()};
    size_t anchor = 0;
    while (anchor + 1 < pts.size()) {
        // The fallback is the very next point, taken without a test. Search already allowed that
        // step, and it guarantees that the loop moves forward.
        size_t next = anchor + 1;
        for (size_t k = pts.size() - 1; k > anchor + 1; --k)
            if (Clear(open, pts[anchor], pts[k])) {
                next = k;
                break;
            }
        out.push_back(pts[next]);
        anchor = next;
    }
    return out;
}

// An A* search over the eight neighbours of each cell. An empty result means that no goal can be
// reached under these marks; the start cell itself is not tested, so a plane that begins inside a
// margin can still leave it.
std::vector<fl::Vector3> Planner::Search(int plane, const std::vector<uint8_t>& blocked, int side) const {
    const PlaneSurvey& p = m_S.planes[plane];
    const Grid& g = m_Grid;
    const int cells = g.nx * g.nz;
    const int start = g.CellOf(p.start.x, p.start.z);
    std::vector<uint8_t> goal(cells, 0);
    fl::Vector3 target;
    std::vector<fl::Vector3> exitDir(cells);
    if (p.hasFinish) {
        goal[g.CellOf(p.snapPoint.x, p.snapPoint.z)] = 1;
        target = p.snapPoint;
    } else {
        // The same order as kSides. Where a corner cell could leave by two sides and none is
        // demanded, the first in this order wins.
        static constexpr int di[kSides] = {-1, 1, 0, 0}, dj[kSides] = {0, 0, -1, 1};
        for (int k = 0; k < cells; ++k) {
            if (blocked[k]) continue;
            const int i = k % g.nx, j = k / g.nx;
            for (int s = 0; s < kSides; ++s) {
                if (side >= 0 && s != side) continue;
                const int ni = i + di[s], nj = j + dj[s];
                // A free cell is an exit when the next cell outwards is beyond the grid or off the
                // screen. The direction is kept so that the route can go on past the edge.
                if (!g.Inside(ni, nj) || g.offScreen[g.Index(ni, nj)]) {
                    goal[k] = 1;
                    exitDir[k] = fl::Vector3(static_cast<float>(di[s]), 0, static_cast<float>(dj[s]));
                    break;
                }
            }
        }
    }

    std::vector<float> cost(cells, 1e30f);
    std::vector<int> from(cells, -1);
    using Item = std::pair<float, int>;
    // std::greater puts the smallest estimate on top; the default order would expand the worst
    // cell first.
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    // With a finish line the straight distance to the snap point steers the search. With many
    // possible exits there is no single target, so the estimate is zero and cells are taken in
    // order of distance travelled.
    auto h = [&](int k) {
        if (!p.hasFinish) return 0.0f;
        const fl::Vector3 c = g.Centre(k);
        return std::hypot(c.x - target.x, c.z - target.z);
    };
    cost[start] = 0;
    open.push({h(start), start});
    int reached = -1;
    while (!open.empty()) {
        const auto [f, k] = open.top();
        open.pop();
        // A cell is pushed again whenever a cheaper way to it is found, and the older entries stay
        // in the queue. This skips them; the small allowance keeps rounding from discarding a
        // current one.
        if (f > cost[k] + h(k) + 1e-4f) continue;
        if (goal[k]) {
            reached = k;
            break;
        }
        const int i = k % g.nx, j = k / g.nx;
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                if (!di && !dj) continue;
                const int ni = i + di, nj = j + dj;
                if (!g.Inside(ni, nj)) continue;
                const int nk = g.Index(ni, nj);
                // The goal may be entered even when marked, since a snap point can lie within the
                // margin of an obstacle.
                if (blocked[nk] && !goal[nk]) continue;
                // No squeezing between two blocked cells on a diagonal.
                if (di && dj && (blocked[g.Index(i + di, j)] || blocked[g.Index(i, j + dj)])) continue;
                // With cells of 0.25 a straight step costs 0.25 and a diagonal one about 0.354.
                const float c = cost[k] + g.cell * ((di && dj) ? 1.41421356f : 1.0f);
                if (c < cost[nk]) {
                    cost[nk] = c;
                    from[nk] = k;
                    open.push({c + h(nk), nk});
                }
            }
    }
    if (reached < 0) return {};
    std::vector<int> chain;
    // Follows the links back to the start, the one cell on the chain whose link is still -1, so
    // the list comes out reversed.
    for (int k = reached; k >= 0; k = from[k]) chain.push_back(k);
    std::reverse(chain.begin(), chain.end());
    if (chain.size() == 1) chain.push_back(chain.front());
    fl::Vector3 begin(p.start.x, g.y, p.start.z);
    fl::Vector3 end = p.hasFinish ? fl::Vector3(p.snapPoint.x, g.y, p.snapPoint.z) : g.Centre(reached);
    std::vector<fl::Vector3> route = Pull(chain, blocked, begin, end);
    if (!p.hasFinish) {
        // Carry on straight past the edge so the plane leaves heading out; the drawing ray finds no
        // ground there and records nothing more.
        route.push_back(end + exitDir[reached] * 1.0f);
        route.push_back(end + exitDir[reached] * 2.5f);
    }
    return route;
}

// Gives way in steps: first with the discs and the other planes' finishes avoided, then without
// the finishes, and last without the discs too. Obstacles, the screen's edge and the chosen side
// hold in all three, so an empty result means those alone rule the route out.
std::vector<fl::Vector3> Planner::Route(int plane, const Choice& c) {
    std::vector<fl::Vector3> r = Search(plane, Blocked(plane, c.discs, true), c.side);
    if (r.empty()) r = Search(plane, Blocked(plane, c.discs, false), c.side);
    if (r.empty() && !c.discs.empty()) r = Search(plane, Blocked(plane, {}, false), c.side);
    return r;
}

PlaneRoute Planner::Draw(int plane, const Choice& c) {
    const auto key = std::make_pair(plane, c);
    if (auto it = m_Drawn.find(key); it != m_Drawn.end()) return it->second;
    PlaneRoute out = DragAlong(m_S, m_M, plane, Route(plane, c), kStrides[c.stride]);
    // Empty waypoints thus stand for both failures, no route and no point to press, and callers
    // need only one test.
    if (out.screens.empty()) out.waypoints.clear();
    m_Drawn.emplace(key, out);
    return out;
}

// Path i must belong to plane i, so state holds one choice per plane in survey order. Pass null
// for routes when only the forecast matters.
Forecast Planner::Evaluate(const std::vector<Choice>& state, std::vector<PlaneRoute>* routes) {
    std::vector<DrawnPath> paths;
    std::vector<PlaneRoute> drawn;
    for (size_t i = 0; i < state.size(); ++i) {
        drawn.push_back(Draw(static_cast<int>(i), state[i]));
        paths.push_back(drawn.back().predicted);
    }
    ForecastOptions fo;
    fo.inView = m_M.inView;
    ++m_Forecasts;
    Forecast f = FlyAll(m_S, paths, fo);
    if (routes) *routes = std::move(drawn);
    return f;
}

// Each result differs from state in one setting of one plane in the conflict. With finish lines
// and no discs yet, a plane yields five strides and two discs, so a conflict of two planes gives
// 14 variants. Their order matters, since Run keeps the earlier of two equal scores and stops at
// the first clear one.
std::vector<std::vector<Choice>> Planner::Neighbours(const std::vector<Choice>& state, const Conflict& c) const {
    std::vector<std::vector<Choice>> out;
    std::vector<int> who{c.a};
    // A negative b means that the conflict involves one plane alone.
    if (c.b >= 0) who.push_back(c.b);
    for (int p : who) {
        for (int s = 0; s < kStrideCount; ++s) {
            if (s == state[p].stride) continue;
            auto n = state;
            n[p].stride = s;
            out.push_back(std::move(n));
        }
        if (static_cast<int>(state[p].discs.size()) < kMaxDiscs) {
            // Keep this plane away from where it got into trouble: a detour changes its timing too.
            for (float r : {1.0f, 2.0f}) {
                auto n = state;
                // The plane's own radius is added because cells are judged by the plane's centre:
                // a radius of 0.85 gives discs of 1.85 and 2.85.
                n[p].discs.push_back({c.where.x, c.where.z, r + m_S.planes[p].radius});
                out.push_back(std::move(n));
            }
        }
        // Takes back the newest detour, which lets the search leave a disc that did not help.
        if (!state[p].discs.empty()) {
            auto n = state;
            n[p].discs.pop_back();
            out.push_back(std::move(n));
        }
        if (!m_S.planes[p].hasFinish)
            for (int side = 0; side < kSides; ++side) {
                if (side == state[p].side) continue;
                auto n = state;
                n[p].side = side;
                out.push_back(std::move(n));
            }
    }
    return out;
}

// Fewer planes in trouble first, then trouble later rather than sooner.
std::pair<int, float> Score(const Forecast& f) {
    if (f.conflicts.empty()) return {0, 0};
    int planes = 0;
    // A plane is counted once for each conflict it is in, so one plane in two conflicts weighs
    // twice.
    for (const Conflict& c : f.conflicts) planes += c.b >= 0 ? 2 : 1;
    // Negated so that a later time compares as smaller: with two planes each, {2, -8} beats {2,
    // -3}.
    return {planes, -f.conflicts.front().time};
}

LevelPlan Planner::Run() {
    LevelPlan plan;
    const size_t n = m_S.planes.size();
    std::vector<Choice> state(n);
    for (size_t i = 0; i < n; ++i) {
        if (Draw(static_cast<int>(i), state[i]).waypoints.empty()) {
            // Draw reports both failures alike, so the route is searched again by itself: if one
            // exists, it was the press that failed.
            if (!Route(static_cast<int>(i), state[i]).empty())
                plan.reason = m_S.planes[i].name + " cannot be pressed: another collider covers it on the screen";
            else
                plan.reason = "no route for " + m_S.planes[i].name +
                              (m_S.planes[i].hasFinish ? " to its finish line" : " out of the view") +
                              " around the obstacles";
            plan.forecastsTried = m_Forecasts;
            return plan;
        }
    }
    // States already considered are not forecast again, which keeps the search from going round in
    // circles.
    std::set<std::vector<Choice>> seen{state};
    Forecast current = Evaluate(state, &plan.routes);
    // Kept apart from the current state, which is allowed to get worse along the way.
    auto best = std::make_pair(Score(current), state);
    Forecast bestForecast = current;
    while (!current.Clear() && m_Forecasts < m_O.maxForecasts) {
        std::vector<Choice> pick;
        Forecast pickForecast;
        // Worse than any real score, so the first variant that can be drawn is always taken.
        std::pair<int, float> pickScore{1 << 30, 0};
        for (auto& candidate : Neighbours(state, current.conflicts.front())) {
            if (!seen.insert(candidate).second) continue;
            if (m_Forecasts >= m_O.maxForecasts) break;
            // Variants that leave a plane without a drag are dropped before they use up a
            // forecast.
            bool routable = true;
            for (size_t i = 0; i < n && routable; ++i)
                routable = !Draw(static_cast<int>(i), candidate[i]).waypoints.empty();
            if (!routable) continue;
            Forecast f = Evaluate(candidate, nullptr);
            const auto s = Score(f);
            if (s < pickScore) {
                pickScore = s;
                pick = candidate;
                pickForecast = std::move(f);
            }
            // pick is tested as well, so that the forecast pickForecast starts with is not taken
            // for a success.
            if (pickForecast.Clear() && !pick.empty()) break;
        }
        if (pick.empty()) break;  // every neighbour was tried before
        // The best variant is taken even when it scores worse than the state it replaces, so the
        // search can climb out of a dead end.
        state = std::move(pick);
        current = std::move(pickForecast);
        if (pickScore < best.first) {
            best = {pickScore, state};
            bestForecast = current;
        }
    }
    if (current.Clear()) best = {{0, 0}, state}, bestForecast = current;
    // Variants were forecast without keeping their drags, so the winner is run once more to fetch
    // them. This run counts too: with a limit of 400 the total can reach 401.
    Evaluate(best.second, &plan.routes);
    plan.forecast = bestForecast;
    plan.forecastsTried = m_Forecasts;
    plan.solved = bestForecast.Clear();
    if (!plan.solved) plan.reason = Describe(bestForecast.conflicts.front(), m_S);
    return plan;
}

}  // namespace

PlaneRoute DragAlong(const LevelSurvey& survey, const ScreenModel& screen, int plane,
                     const std::vector<fl::Vector3>& waypoints, float stride) {
    PlaneRoute out;
    out.stride = stride;
    out.waypoints = waypoints;
    // Written as a negation so that a stride that is not a number is turned away along with zero
    // and negative ones.
    if (waypoints.empty() || !(stride > 0)) return out;
    const PlaneSurvey& p = survey.planes[plane];
    // The press: the plane's centre, or a point of its footprint that nothing covers.
    const float d = p.halfWidth * 0.5f;
    const fl::Vector3 tries[] = {p.start, p.start + fl::Vector3(d, 0, 0), p.start + fl::Vector3(-d, 0, 0),
                                 p.start + fl::Vector3(0, 0, d), p.start + fl::Vector3(0, 0, -d)};
    fl::Vector2 s;
    for (const fl::Vector3& t : tries)
        if (screen.toScreen(t, s) && (!screen.pressHits || screen.pressHits(plane, s))) {
            out.screens.push_back(s);
            break;
        }
    if (out.screens.empty()) return out;
    for (size_t k = 0; k + 1 < waypoints.size(); ++k) {
        const fl::Vector3 a = waypoints[k], b = waypoints[k + 1];
        // Rounded up so that no step exceeds the stride and each leg ends exactly on its waypoint:
        // a leg of 2.0 at 0.75 takes three steps of about 0.67.
        const int steps = std::max(1, static_cast<int>(std::ceil(fl::Vector3::Distance(a, b) / stride)));
        // Starts at 1 because the leg's first point was already given by the leg before it, or by
        // the press. Points off the screen are left out.
        for (int i = 1; i <= steps; ++i)
            if (screen.toScreen(fl::Vector3::Lerp(a, b, static_cast<float>(i) / steps), s)) out.screens.push_back(s);
    }
    out.predicted = PredictDrawing(p, out.screens, [&](const fl::Vector2& at) { return screen.cast(plane, at); });
    return out;
}

LevelPlan PlanLevel(const LevelSurvey& survey, const ScreenModel& screen, const PlannerOptions& options) {
    if (!survey.problem.empty()) {
        LevelPlan plan;
        plan.reason = survey.problem;
        return plan;
    }
    return Planner(survey, screen, options).Run();
}

}  // namespace bot
