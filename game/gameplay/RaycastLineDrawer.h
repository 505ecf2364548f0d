#pragma once
// A plane of a level: the player draws its path by dragging from it over the ground (the points are
// where a ray from the camera through the finger meets the line layers), then it flies the path in
// the physics step, eating the line in front of it, until it reaches its finish line, a stop point or
// the end of the path, or crashes into an obstacle or another plane.
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/LayerMask.h"
#include "engine/math/Vector3.h"
#include "game/gameplay/FlightLine.h"
#include "game/gameplay/PointList.h"
#include "game/gameplay/eColors.h"

namespace fl {
class LineRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace fl
class Level;
class SetPlaneColors;

class RaycastLineDrawer : public fl::Behaviour {
    FL_OBJECT(RaycastLineDrawer, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("IsOnFinishLine", IsOnFinishLine);
        v("IsLineDrawn", IsLineDrawn);
        v("IsStopped", IsStopped);
        v("m_PlaneColor", m_PlaneColor);
        v("lineRenderer", lineRenderer);
        v("linePoints", linePoints);
        v("m_Offset", m_Offset);
        v("m_PointRange", m_PointRange);
        v("lineLayerMask", lineLayerMask.value);
        v("currentPointIndex", currentPointIndex);
        v("moveSpeed", moveSpeed);
        v("rotationSpeed", rotationSpeed);
        v("bankAngle", bankAngle);
        v("m_WinParticle", m_WinParticle);
        v("m_ObstacleParticle", m_ObstacleParticle);
        v("m_DrawTrailFX", m_DrawTrailFX);
        v("m_FinishLine", m_FinishLine);
        v("m_LineMaterialColor", m_LineMaterialColor);
        v("m_Rigidbody", m_Rigidbody);
        v("m_AccidentForce", m_AccidentForce);
        v("m_Parachute", m_Parachute);
        v("m_IsDead", m_IsDead);
        v("m_LastPoint", m_LastPoint);
        v("LinesSmothingFactor", LinesSmothingFactor);
        v("m_PlaneModel", m_PlaneModel);
        v("m_CheckPointParticle", m_CheckPointParticle);
        v("m_SelectionIndicator", m_SelectionIndicator);
        v("m_InitSize", m_InitSize);
        v("m_PlaneDate", m_PlaneDate);
    }

    // Flags read by the level's checks.
    bool IsOnFinishLine = false;
    bool IsLineDrawn = false;
    bool IsStopped = false;

    // Flight speed factor: the share of the remaining distance to the next point covered per second.
    float moveSpeed = 0;
    // Colour of the line, the trail effect and the finish line sprite.
    fl::Color m_LineMaterialColor = fl::Color::White();
    // The visible model; its forward axis drives the straight flight after the path.
    fl::Ref<fl::Transform> m_PlaneModel;

    // Inserts `lineSmoothingFactor` evenly spaced points between each pair of consecutive points.
    void SmoothLine(int lineSmoothingFactor);
    // Applies the colour table's entry for this plane's colour.
    void SetPlanesColorsData();

    // The path's points in flight order.
    std::span<const fl::Vector3> LinePoints() const { return linePoints.Span(); }
    bool IsDead() const { return m_IsDead; }
    bool IsSelected() const;
    eColors PlaneColor() const { return m_PlaneColor; }
    fl::SceneObject* FinishLineObject() const { return m_FinishLine.Get(); }

    // Engine callbacks.
    void OnEnabled() override;
    void Tick() override;
    void PhysicsTick() override;
    void OnTriggerBegin(fl::Collider& other) override;
    void OnCollisionBegin(const fl::Collision& collision) override;
    void OnBecameInvisible() override;

    // Pointer presses, routed by the level.
    void OnTouchBegin();
    void OnTouchEnd();

private:
    friend class RaycastLineDrawerAccess;  // tests and tools set editor data through it

    void SetReference();
    void RecordPoint(const fl::Vector3& i_Point);
    void CompleteDrawing();
    void AdjustTextureLineTiling();
    void ResetRoll();
    void Crash(const fl::Vector3& i_Point);
    void CollectKey();
    void Accident(const fl::Vector3& i_Point);
    void SpawnParachute(const fl::Vector3& i_Offset);
    void PrepareParachute();
    void ReachFinishLine(fl::Collider& other);
    Level* CurrentLevel() const;

    eColors m_PlaneColor = eColors::Blue;
    fl::Ref<fl::LineRenderer> lineRenderer;
    PointList linePoints;
    fl::Vector3 m_Offset;
    float m_PointRange = 0;
    fl::LayerMask lineLayerMask;
    int currentPointIndex = 0;
    float rotationSpeed = 0;
    float bankAngle = 0;
    fl::Ref<fl::ParticleSystem> m_WinParticle;
    fl::Ref<fl::ParticleSystem> m_ObstacleParticle;
    fl::Ref<fl::ParticleSystem> m_DrawTrailFX;
    fl::Ref<fl::SceneObject> m_FinishLine;
    fl::Ref<fl::Rigidbody> m_Rigidbody;
    float m_AccidentForce = 0;
    fl::Ref<fl::SceneObject> m_Parachute;
    // A copy of m_Parachute made when the plane is enabled and kept inactive, so a crash opens it
    // without copying objects in the frame.
    fl::Ref<fl::SceneObject> m_ReadyParachute;
    bool m_IsDead = false;
    fl::Vector3 m_LastPoint;
    int LinesSmothingFactor = 0;
    fl::Ref<fl::ParticleSystem> m_CheckPointParticle;
    fl::Ref<fl::SceneObject> m_SelectionIndicator;
    fl::Vector3 m_InitSize{1, 1, 1};
    fl::Ref<SetPlaneColors> m_PlaneDate;

    // Not stored: the order the line renderer holds the path in, and a reused buffer.
    FlightLine m_Line;
    std::vector<fl::Vector3> m_Scratch;
};
