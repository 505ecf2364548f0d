#pragma once
// Predicts what the game will do with drawn paths: which points the drawing records, and how every plane
// then flies them, step by step, with the game's own flight rules (each physics step covers a share of
// the distance to the first remaining point, a point within reach is eaten, the plane keeps its height,
// glides onto its finish line, or flies straight on in a level without finish lines). The forecast says
// whether two planes come close enough to touch, a plane touches an obstacle, or a path ends short.
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/bot/LevelSurvey.h"

namespace bot {

// Where the drawing ray through a screen point lands: nothing, the ground (or any line layer), or
// this plane's own finish line, which snaps the point and ends the path.
struct RayLanding {
    bool hit = false;
    bool ownFinish = false;
    fl::Vector3 point;  // the hit point, or the snapped point on the own finish line
};
using RayCaster = std::function<RayLanding(const fl::Vector2& screen)>;

struct DrawnPath {
    std::vector<fl::Vector3> points;  // after densifying, as the plane will fly them
    bool reachedFinish = false;       // the drawing ended on the plane's own finish line
};

// The drawing of one plane: the press at screens[0], one pointer move per frame for the rest, then the
// release. Mirrors the recording rules: a point every frame once it is m_PointRange away, the second
// point whatever its distance, the own finish line ends it; then SmoothLine.
DrawnPath PredictDrawing(const PlaneSurvey& plane, const std::vector<fl::Vector2>& screens, const RayCaster& cast);

// SmoothLine's densifying, for predictions.
std::vector<fl::Vector3> Densify(const std::vector<fl::Vector3>& points, int n);

struct Conflict {
    enum class Kind { Planes, Obstacle, ShortOfFinish, StaysInView, Timeout };
    Kind kind = Kind::Planes;
    int a = -1;  // plane index
    int b = -1;  // second plane, or -1
    float time = 0;
    fl::Vector3 where;
    std::string what;  // an obstacle's name for Obstacle
};

std::string Describe(const Conflict& c, const LevelSurvey& survey);

struct Forecast {
    std::vector<Conflict> conflicts;  // in time order; a plane is in at most one
    float seconds = 0;                // until every plane was done
    int steps = 0;
    bool Clear() const { return conflicts.empty(); }
};

struct ForecastOptions {
    float clearance = 0.15f;  // kept between footprints on top of their radii
    float maxSeconds = 120;
    // In a level without finish lines: whether a plane at this point is still seen.
    std::function<bool(const fl::Vector3&)> inView;
};

Forecast FlyAll(const LevelSurvey& survey, const std::vector<DrawnPath>& paths, const ForecastOptions& options);

}  // namespace bot
