/*
 * Turns drawn screen points into flight paths and flies all planes along them in fixed steps to
 * find what would go wrong. PredictDrawing() records and densifies one path; FlyAll() takes one
 * path per plane, in survey order, and collects conflicts that Describe() puts into words. Each
 * step moves every plane before testing any contact, so results do not depend on which plane moved
 * first. A plane named in a conflict drops out, so it appears in at most one.
 */
#include "game/bot/FlightForecast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/Ease.h"

namespace bot {

namespace {
// The game's flight constants (RaycastLineDrawer).
constexpr float kReachDistance = 0.1f;
// Both factors scale the plane's own moveSpeed.
constexpr float kFlyOnSpeedFactor = 0.3f;
constexpr float kFinishGlideSpeedFactor = 0.4f;

// One plane's state during the run. Points are consumed by advancing head, which moves only while
// some remain, so Remaining() cannot wrap. A stopped plane can still be hit, whereas a gone or
// crashed one is skipped everywhere.
struct Flyer {
    fl::Vector3 pos;
    fl::Quaternion rot;
    std::vector<fl::Vector3> points;
    size_t head = 0;
    bool stopped = false;
    bool gone = false;
    bool crashed = false;
    bool gliding = false;
    fl::Vector3 glideFrom, glideTo;
    // glideDuration stays above zero once a glide has begun, and so doubles as the mark that the
    // plane reached its finish.
    float glideTime = 0, glideDuration = 0;
    size_t Remaining() const { return points.size() - head; }
};

// The ranges are closed, so merely touching counts: 0 to 1 and 1 to 2 overlap.
bool Overlap(float aLo, float aHi, float bLo, float bHi) { return aLo <= bHi && bLo <= aHi; }

// A footprint on the ground: centre, heading and half sizes across and along it.
struct Footprint {
    float x, z, fx, fz, hr, ha;
};

Footprint FootprintOf(const fl::Vector3& pos, const fl::Quaternion& rot, const PlaneSurvey& p) {
    const fl::Vector3 f = rot * fl::Vector3::Forward();
    float fx = f.x, fz = f.z;
    const float len = std::sqrt(fx * fx + fz * fz);
    // A nose pointing almost straight up or down has no usable ground heading; +z is taken instead
    // of dividing by nearly zero.
    if (len > 1e-5f) {
        fx /= len;
        fz /= len;
    } else {
        fx = 0;
        fz = 1;
    }
    return {pos.x, pos.z, fx, fz, p.halfRight, p.halfAhead};
}

// Separating axes of two rectangles: they are closer than `gap` unless some axis keeps them apart.
bool Closer(const Footprint& a, const Footprint& b, float gap) {
    // The axes are unit vectors, so gap is measured in world units. Two planes facing +z with half
    // width 1 and centres 2.5 apart in x are kept apart at gap 0.4, since 2.5 exceeds 1 + 1 + 0.4.
    // Corner to corner the test is cautious: it can answer true although the true distance is
    // somewhat more than gap.
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float axes[4][2] = {{a.fz, -a.fx}, {a.fx, a.fz}, {b.fz, -b.fx}, {b.fx, b.fz}};
    for (const auto& L : axes) {
        auto reach = [&](const Footprint& r) {
            return r.hr * std::fabs(r.fz * L[0] - r.fx * L[1]) + r.ha * std::fabs(r.fx * L[0] + r.fz * L[1]);
        };
        if (std::fabs(dx * L[0] + dz * L[1]) > reach(a) + reach(b) + gap) return false;
    }
    return true;
}

std::string Format(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}
}  // namespace

std::vector<fl::Vector3> Densify(const std::vector<fl::Vector3>& points, int n) {
    std::vector<fl::Vector3> out;
    const size_t count = points.size();
    // Writing the bound as i + 1 keeps an empty list from wrapping the unsigned count. Each
    // segment adds only its start, so the final point is appended after the loop.
    for (size_t i = 0; i + 1 < count; ++i) {
        const fl::Vector3 a = points[i];
        const fl::Vector3 b = points[i + 1];
        out.push_back(a);
        const float d = fl::Vector3::Distance(a, b);
        // Equal neighbours get nothing between them, which avoids dividing by zero, but both stay
        // in the list. From 0 to 3 with n = 2 the step is 1 and the result is 0, 1, 2, 3.
        if (d > 0 && n >= 1) {
            const float step = d / static_cast<float>(n + 1);
            for (int j = 1; j <= n; ++j) out.push_back(a + (b - a) * fl::Mathf::Clamp01(step * j / d));
        }
    }
    if (count > 0) out.push_back(points.back());
    return out;
}

DrawnPath PredictDrawing(const PlaneSurvey& plane, const std::vector<fl::Vector2>& screens, const RayCaster& cast) {
    DrawnPath path;
    std::vector<fl::Vector3> recorded;
    fl::Vector3 last;
    for (const fl::Vector2& s : screens) {
        const RayLanding land = cast(s);
        if (!land.hit) continue;
        // The finish point is taken however close it is to the previous one, and the rest of the
        // stroke is ignored.
        if (land.ownFinish) {
            recorded.push_back(land.point + plane.offset);
            path.reachedFinish = true;
            break;
        }
        const fl::Vector3 point = land.point + plane.offset;
        // pointRange is compared with a squared distance: 0.25 drops points nearer than 0.5. The
        // test is skipped while exactly one point is recorded, so the second is kept even if it
        // coincides with the first.
        if (recorded.size() != 1 && (last - point).SqrMagnitude() < plane.pointRange) continue;
        recorded.push_back(point);
        last = point;
    }
    // The cap bounds how many points one segment can add.
    path.points = Densify(recorded, std::min(plane.smoothing, 1000));
    return path;
}

std::string Describe(const Conflict& c, const LevelSurvey& survey) {
    // An index outside the survey, such as the -1 used for no second plane, reads as "?".
    auto name = [&](int i) { return i >= 0 && i < static_cast<int>(survey.planes.size()) ? survey.planes[i].name : "?"; };
    const std::string at = " at " + Format(c.time) + " s near (" + Format(c.where.x) + ", " + Format(c.where.z) + ")";
    switch (c.kind) {
        case Conflict::Kind::Planes: return name(c.a) + " meets " + name(c.b) + at;
        case Conflict::Kind::Obstacle: return name(c.a) + " touches " + c.what + at;
        case Conflict::Kind::ShortOfFinish: return name(c.a) + "'s path ends short of its finish line" + at;
        case Conflict::Kind::StaysInView: return name(c.a) + " never leaves the view";
        case Conflict::Kind::Timeout: return name(c.a) + " has not arrived after " + Format(c.time) + " s";
    }
    return "?";
}

Forecast FlyAll(const LevelSurvey& survey, const std::vector<DrawnPath>& paths, const ForecastOptions& options) {
    Forecast f;
    const size_t n = survey.planes.size();
    std::vector<Flyer> flyers(n);
    for (size_t i = 0; i < n; ++i) {
        flyers[i].pos = survey.planes[i].start;
        flyers[i].rot = survey.planes[i].rotation;
        // A plane without a path keeps an empty list: it stops in the first step, or flies
        // straight on if the level has no finish line.
        if (i < paths.size()) flyers[i].points = paths[i].points;
    }
    const float dt = survey.fixedStep;
    // The fraction is dropped, so 1 s in steps of 0.3 gives 3 steps. fixedStep must be greater
    // than zero.
    const int maxSteps = static_cast<int>(options.maxSeconds / dt);
    auto report = [&](Conflict c) {
        // Marking both planes here is what keeps them out of the later checks, including those of
        // the same step.
        flyers[c.a].crashed = true;
        if (c.b >= 0) flyers[c.b].crashed = true;
        f.conflicts.push_back(std::move(c));
    };

    for (int step = 1; step <= maxSteps; ++step) {
        const float time = step * dt;
        bool busy = false;
        for (size_t i = 0; i < n; ++i) {
            Flyer& fl_ = flyers[i];
            const PlaneSurvey& ps = survey.planes[i];
            if (fl_.crashed || fl_.gone) continue;
            if (fl_.gliding) {
                fl_.glideTime += dt;
                const float u = fl_.glideDuration > 0 ? fl_.glideTime / fl_.glideDuration : 1.0f;
                fl_.pos = fl::Vector3::LerpUnclamped(fl_.glideFrom, fl_.glideTo, fl::Evaluate(fl::Ease::OutQuad, u));
                if (u >= 1) fl_.gliding = false;
                // The step that completes a glide no longer counts as busy, so the run can end
                // with it once its contacts have been tested.
                busy = busy || fl_.gliding;
                continue;
            }
            if (fl_.stopped) continue;
            busy = true;
            if (fl_.Remaining() == 0) {
                if (survey.noFinishLine) {
                    fl_.pos = fl_.pos + (fl_.rot * fl::Vector3::Forward()) * (dt * ps.moveSpeed * kFlyOnSpeedFactor);
                    // Without an inView test the plane cannot become gone, so the run lasts to the
                    // time limit and ends in StaysInView.
                    if (options.inView && !options.inView(fl_.pos)) fl_.gone = true;
                } else {
                    fl_.stopped = true;
                }
                continue;
            }
            const fl::Vector3 p = fl_.pos;
            fl::Vector3 q = fl_.points[fl_.head];
            // The target is brought to the plane's height, so the flight stays level and height
            // plays no part in reaching a point.
            q.y = p.y;
            const fl::Vector3 toQ = q - p;
            const float length = toQ.Magnitude();
            const fl::Vector3 dir = length > 0.00001f ? toQ / length : fl::Vector3::Zero();
            // Each step covers a share of the remaining distance: at dt 0.02 and speed 5 that is a
            // tenth, so 1 unit shrinks to 0.9. The plane slows near a point without overshooting,
            // which is why a point counts as reached within kReachDistance.
            const fl::Vector3 moved = p + toQ * fl::Mathf::Clamp01(dt * ps.moveSpeed);
            fl_.pos = moved;
            // On the way to the last point the heading is left as it is. Before that the roll
            // follows the world x part of the direction: with bankAngle 30, flying along +x rolls
            // by -30 and along z not at all.
            if (fl_.Remaining() > 1) {
                const fl::Quaternion target =
                    fl::Quaternion::LookRotation(dir, fl::Vector3::Up()) * fl::Quaternion::Euler(0, 0, -dir.x * ps.bankAngle);
                fl_.rot = fl::Quaternion::Lerp(fl_.rot, target, fl::Mathf::Clamp01(dt * ps.rotationSpeed));
            }
            if (fl::Vector3::Distance(moved, q) < kReachDistance) ++fl_.head;
            if (fl_.Remaining() == 0 && !survey.noFinishLine) fl_.stopped = true;
        }

        // Contacts after every plane has moved, as the physics step reports them.
        for (size_t i = 0; i < n; ++i) {
            Flyer& a = flyers[i];
            const PlaneSurvey& pa = survey.planes[i];
            if (a.crashed || a.gone) continue;
            // A plane glides once. One that has just stopped at the end of its path may still
            // start, as its glideDuration is zero until then.
            if (pa.hasFinish && !a.gliding && !(a.stopped && a.glideDuration > 0)) {
                const GroundBox& fin = pa.finish;
                const bool inside = a.pos.x + pa.halfWidth >= fin.minX && a.pos.x - pa.halfWidth <= fin.maxX &&
                                    a.pos.z + pa.halfWidth >= fin.minZ && a.pos.z - pa.halfWidth <= fin.maxZ &&
                                    Overlap(a.pos.y - pa.halfHeight, a.pos.y + pa.halfHeight, fin.minY, fin.maxY);
                if (inside) {
                    a.stopped = true;
                    a.gliding = true;
                    a.glideFrom = a.pos;
                    a.glideTo = fl::Vector3(pa.finishCentre.x, a.pos.y, pa.finishCentre.z);
                    const float speed = pa.moveSpeed * kFinishGlideSpeedFactor;
                    // A distance of 2 at moveSpeed 5 takes 1 s. The floor keeps the duration above
                    // zero even when the plane is already at the centre, since later tests read
                    // zero as not arrived.
                    a.glideDuration = std::max(fl::Vector3::Distance(a.glideFrom, a.glideTo) / speed, 1e-4f);
                    a.glideTime = 0;
                }
            }
            for (const GroundBox& o : survey.obstacles) {
                // Twice halfHeight is used each way, a wider band than in the finish test above.
                if (!Overlap(a.pos.y - pa.halfHeight * 2, a.pos.y + pa.halfHeight * 2, o.minY, o.maxY)) continue;
                if (o.DistanceXZ(a.pos.x, a.pos.z) < pa.radius + options.clearance) {
                    report({Conflict::Kind::Obstacle, static_cast<int>(i), -1, time, a.pos, o.name});
                    break;
                }
            }
        }
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                Flyer& a = flyers[i];
                Flyer& b = flyers[j];
                if (a.crashed || a.gone || b.crashed || b.gone) continue;
                const PlaneSurvey& pa = survey.planes[i];
                const PlaneSurvey& pb = survey.planes[j];
                if (!Overlap(a.pos.y - pa.halfHeight * 2, a.pos.y + pa.halfHeight * 2, b.pos.y - pb.halfHeight * 2,
                             b.pos.y + pb.halfHeight * 2))
                    continue;
                const float dx = a.pos.x - b.pos.x, dz = a.pos.z - b.pos.z;
                const float reach = pa.radius + pb.radius + options.clearance;
                // The circle test rejects distant pairs on squared lengths before the rectangles
                // are built; a conflict needs both tests to agree.
                if (dx * dx + dz * dz >= reach * reach) continue;
                // The footprints turn and bank with the heading: the roll only narrows them, so the
                // rectangles of the unrolled boxes are the cautious test.
                if (Closer(FootprintOf(a.pos, a.rot, pa), FootprintOf(b.pos, b.rot, pb), options.clearance))
                    report({Conflict::Kind::Planes, static_cast<int>(i), static_cast<int>(j), time,
                            (a.pos + b.pos) * 0.5f, ""});
            }
        }
        f.steps = step;
        f.seconds = time;
        if (!busy) break;
    }

    for (size_t i = 0; i < n; ++i) {
        const Flyer& a = flyers[i];
        if (a.crashed) continue;
        const int idx = static_cast<int>(i);
        if (survey.noFinishLine) {
            // A plane still gliding when time runs out counts as arrived. Of the others, a stopped
            // one used up its path short of the finish, and one still flying timed out.
            if (!a.gone) report({Conflict::Kind::StaysInView, idx, -1, f.seconds, a.pos, ""});
        } else if (a.glideDuration <= 0) {
            if (a.stopped) report({Conflict::Kind::ShortOfFinish, idx, -1, f.seconds, a.pos, ""});
            else report({Conflict::Kind::Timeout, idx, -1, f.seconds, a.pos, ""});
        }
    }
    // Being stable, the sort leaves conflicts of the same time in the order found: obstacles
    // before plane pairs, then by plane index.
    std::stable_sort(f.conflicts.begin(), f.conflicts.end(),
                     [](const Conflict& x, const Conflict& y) { return x.time < y.time; });
    return f;
}

}  // namespace bot
