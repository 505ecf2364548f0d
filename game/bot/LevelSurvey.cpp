/*
 * Takes a snapshot of a level for planning: where each plane starts, how it flies, its footprint
 * and finish, plus the ground and the obstacles as axis-aligned boxes. SurveyLevel reads the
 * planes first, because the obstacle pass needs their line masks, to leave out drawing surfaces,
 * and their transforms, to leave out their own colliders. If something essential is absent it sets
 * problem, often returning a half-filled survey, so check that before using the rest. Later
 * movement in the scene is not reflected.
 */
#include "game/bot/LevelSurvey.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/core/ComponentSearch.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/gameplay/eTags.h"

namespace bot {

// Zero inside the box or on its edge, because both differences on an axis are then at most 0. For
// x 0 to 4 and z 0 to 2, the point (7, 6) gives dx 3, dz 4 and distance 5.
float GroundBox::DistanceXZ(float x, float z) const {
    const float dx = std::max({minX - x, 0.0f, x - maxX});
    const float dz = std::max({minZ - z, 0.0f, z - maxZ});
    return std::sqrt(dx * dx + dz * dz);
}

namespace {

// Reads the editor values of a plane by field name through its one field list.
struct PlaneFieldReader {
    PlaneSurvey& out;
    // Called once per field of the plane. The branch is picked by type at compile time, so each
    // assignment compiles only for a fitting type. A field with another name or type is skipped
    // silently and the survey keeps its default, so renaming a plane field means changing the
    // string here.
    template <class T>
    void operator()(const char* name, T& value) {
        const std::string_view n(name);
        if constexpr (std::is_same_v<T, float>) {
            if (n == "rotationSpeed") out.rotationSpeed = value;
            else if (n == "bankAngle") out.bankAngle = value;
            else if (n == "m_PointRange") out.pointRange = value;
        } else if constexpr (std::is_same_v<T, int>) {
            if (n == "LinesSmothingFactor") out.smoothing = value;
            else if (n == "lineLayerMask") out.lineMask = static_cast<uint32_t>(value);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            if (n == "lineLayerMask") out.lineMask = value;
        } else if constexpr (std::is_same_v<T, fl::Vector3>) {
            if (n == "m_Offset") out.offset = value;
        }
    }
};

GroundBox BoxOf(const fl::Collider& c) {
    const fl::Bounds b = c.Bounds();
    GroundBox g;
    g.minX = b.Min().x;
    g.maxX = b.Max().x;
    g.minY = b.Min().y;
    g.maxY = b.Max().y;
    g.minZ = b.Min().z;
    g.maxZ = b.Max().z;
    g.name = c.GetSceneObject()->Name();
    return g;
}

bool Tagged(const fl::Collider& c, eTags tag) { return c.GetSceneObject()->CompareTag(TagName(tag)); }

// Walks up the parents, so colliders on a plane's child objects count too. It knows only the
// planes already in s.planes and must run after that list is complete.
bool InsidePlane(const fl::Collider& c, const LevelSurvey& s) {
    for (const PlaneSurvey& p : s.planes)
        for (const fl::Transform* t = c.GetTransform(); t; t = t->Parent())
            if (t == p.plane->GetTransform()) return true;
    return false;
}

}  // namespace

LevelSurvey SurveyLevel(const Level& level) {
    LevelSurvey s;
    s.noFinishLine = level.LevelNoFinishLine;
    s.fixedStep = fl::Time::FixedDeltaTime();
    for (const auto& ref : level.Planes) {
        RaycastLineDrawer* plane = ref.Get();
        if (!plane) {
            s.problem = "the level lists a plane that does not exist";
            return s;
        }
        PlaneSurvey p;
        p.plane = plane;
        p.name = plane->GetSceneObject()->Name();
        const fl::Transform* t = plane->GetTransform();
        p.start = t->Position();
        p.rotation = t->Rotation();
        p.moveSpeed = plane->moveSpeed;
        PlaneFieldReader reader{p};
        plane->Fields(reader);
        // The plane's own solid collider sets its footprint.
        for (fl::Collider* c : plane->GetSceneObject()->GetComponents<fl::Collider>()) {
            // Triggers have no solid extent, so the first solid collider decides and the loop ends
            // there.
            if (c->IsTrigger()) continue;
            const fl::Bounds b = c->Bounds();
            p.halfWidth = std::max(b.extents.x, b.extents.z);
            p.halfHeight = b.extents.y;
            if (auto* box = dynamic_cast<fl::BoxCollider*>(c)) {
                const fl::Vector3 scale = t->LossyScale();
                // Uses the box's own size instead of its bounds, which grow when the plane is
                // turned: size 2 at scale 1.5 gives a half width of 1.5. fabs covers mirrored,
                // negative scales.
                p.halfRight = std::fabs(box->Size().x * scale.x) / 2;
                p.halfAhead = std::fabs(box->Size().z * scale.z) / 2;
            } else {
                p.halfRight = p.halfAhead = std::max(b.extents.x, b.extents.z);
            }
            // Distance from centre to corner, so the circle covers the footprint at any heading:
            // halves of 3 and 4 give 5.
            p.radius = std::sqrt(p.halfRight * p.halfRight + p.halfAhead * p.halfAhead);
            break;
        }
        if (fl::SceneObject* finish = plane->FinishLineObject(); finish && !s.noFinishLine) {
            for (fl::Collider* c : finish->GetComponents<fl::Collider>())
                if (c->IsTrigger()) {
                    p.finish = BoxOf(*c);
                    p.hasFinish = true;
                    break;
                }
            p.finishCentre = finish->GetTransform()->Position();
            p.snapPoint = p.finishCentre;
            // Drawing ends when the ray meets a child of the finish line on the line layers.
            for (fl::Transform* child : finish->GetTransform()->Children()) {
                auto* c = child->GetSceneObject()->GetComponent<fl::Collider>();
                if (!c) continue;
                const fl::Bounds b = c->Bounds();
                p.snapPoint = fl::Vector3(b.center.x, b.Max().y, b.center.z);
                break;
            }
        }
        if (!s.noFinishLine && !p.hasFinish) {
            s.problem = "plane '" + p.name + "' has no finish line";
            return s;
        }
        // Written as a negation so that NaN is refused along with zero and negative speeds.
        if (!(p.moveSpeed > 0)) {
            s.problem = "plane '" + p.name + "' has no flight speed";
            return s;
        }
        s.planes.push_back(p);
    }
    if (s.planes.empty()) {
        s.problem = "the level has no planes";
        return s;
    }

    bool haveGround = false;
    uint32_t drawLayers = 0;
    for (const PlaneSurvey& p : s.planes) drawLayers |= p.lineMask;
    for (fl::Collider* c : level.GetSceneObject()->GetComponentsInChildren<fl::Collider>()) {
        if (InsidePlane(*c, s)) continue;
        // Ground and snap pads: what the drawing ray lands on is no obstacle.
        const int layer = c->GetSceneObject()->Layer();
        // The range test comes first because shifting by a negative count or by 32 or more is
        // undefined. A mask of 256 marks layer 8.
        const bool onPlaneLayer = layer >= 0 && layer < 32 && ((drawLayers >> layer) & 1u) != 0;
        // The tags win over the other rules: a tagged collider is an obstacle even as a trigger or
        // on a drawing layer.
        if (Tagged(*c, eTags::Obstacle) || Tagged(*c, eTags::StopPoint)) {
            s.obstacles.push_back(BoxOf(*c));
        } else if (!c->IsTrigger() && !onPlaneLayer) {
            // Solid scenery in the way pushes a plane off its path: keep clear of it too.
            s.obstacles.push_back(BoxOf(*c));
        }
        // Only colliders on the Ground object itself count, not those on its children; several are
        // merged into one box.
        if (level.Ground && c->GetTransform() == level.Ground.Get()) {
            const GroundBox g = BoxOf(*c);
            if (!haveGround) s.ground = g;
            else {
                s.ground.minX = std::min(s.ground.minX, g.minX);
                s.ground.maxX = std::max(s.ground.maxX, g.maxX);
                s.ground.minZ = std::min(s.ground.minZ, g.minZ);
                s.ground.maxZ = std::max(s.ground.maxZ, g.maxZ);
                s.ground.maxY = std::max(s.ground.maxY, g.maxY);
            }
            haveGround = true;
        }
    }
    // Colliders below or above the flight band (the ground itself) are not in the way.
    float lowest = s.planes.front().start.y, highest = lowest;
    // The band reaches one full plane height above and below the starts: y 5 with halfHeight 0.5
    // gives 4 to 6. It spans all planes together, so an obstacle at one plane's height is kept for
    // every plane. Boxes that just touch the band stay.
    for (const PlaneSurvey& p : s.planes) {
        lowest = std::min(lowest, p.start.y - p.halfHeight * 2);
        highest = std::max(highest, p.start.y + p.halfHeight * 2);
    }
    std::erase_if(s.obstacles, [&](const GroundBox& b) { return b.maxY < lowest || b.minY > highest; });
    if (!haveGround) s.problem = "the level's Ground has no collider to draw on";
    return s;
}

}  // namespace bot
