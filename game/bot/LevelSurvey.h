#pragma once
// What the level bot knows of a live level copy: each plane's start, flight settings and finish line,
// the colliders a plane must keep clear of, and the ground it can draw on. Read from the scene objects
// (colliders, tags, the planes' own fields), never from level files, so any level the game can build
// is understood the same way.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class Level;
class RaycastLineDrawer;

namespace bot {

// An axis-aligned rectangle on the ground (x, z) with the height band it stands in.
struct GroundBox {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    float minY = 0, maxY = 0;
    std::string name;

    bool ContainsXZ(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
    // Distance in the ground plane from (x, z) to the rectangle (0 inside).
    float DistanceXZ(float x, float z) const;
};

struct PlaneSurvey {
    std::string name;
    RaycastLineDrawer* plane = nullptr;  // valid while the level copy lives
    fl::Vector3 start;
    fl::Quaternion rotation;
    float moveSpeed = 0;
    float rotationSpeed = 0;
    float bankAngle = 0;
    float pointRange = 0;  // squared distance between recorded points
    int smoothing = 0;
    uint32_t lineMask = 0;  // layers the drawing ray can hit
    fl::Vector3 offset;
    float halfWidth = 0.6f;  // half the collider's footprint along x and z
    float halfRight = 0.6f;  // the footprint box in the plane's own frame: half its width across,
    float halfAhead = 0.6f;  // and half its length along the heading
    float radius = 0.85f;    // of the circle that holds the footprint in any heading
    float halfHeight = 0.25f;
    bool hasFinish = false;
    GroundBox finish;          // the finish trigger
    fl::Vector3 finishCentre;  // where the plane glides to
    fl::Vector3 snapPoint;     // a point on the finish line's snap pad, where drawing ends
};

struct LevelSurvey {
    std::vector<PlaneSurvey> planes;
    std::vector<GroundBox> obstacles;  // crash or stop a plane: keep clear
    GroundBox ground;                  // where drawing rays land
    bool noFinishLine = false;
    float fixedStep = 0.02f;
    // Empty when the level can be planned; otherwise why not.
    std::string problem;
};

LevelSurvey SurveyLevel(const Level& level);

}  // namespace bot
