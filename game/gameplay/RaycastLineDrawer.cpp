/*
 * Carries a plane from the touch that selects it to its landing or crash. OnTouchBegin makes it
 * the level's CurrentPlane, Tick records points while the finger is down, and CompleteDrawing
 * smooths them and sets IsLineDrawn. PhysicsTick waits until the level reports all lines drawn,
 * then moves the plane and shortens linePoints and the rendered line together. The contact
 * callbacks end the flight through IsStopped or m_IsDead, which PhysicsTick checks before it moves
 * anything. The PlaneCalls functions defined here pass shakes, feedback and key panel lookups to
 * whatever callbacks are installed.
 */
#include "game/gameplay/RaycastLineDrawer.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/FinishLine.h"
#include "game/gameplay/KeyCollecting.h"
#include "game/gameplay/PlaneCalls.h"
#include "game/gameplay/SetPlaneColors.h"
#include "game/gameplay/eTags.h"
#include "game/template/InputManager.h"

FL_REGISTER(RaycastLineDrawer)

namespace {
constexpr float kSelectedScale = 1.5f;
// Compared after the path point is lifted to the plane's height, so this is a horizontal distance.
constexpr float kReachDistance = 0.1f;
constexpr float kFlyOnSpeedFactor = 0.3f;
constexpr float kFinishGlideSpeedFactor = 0.4f;
constexpr float kParachuteHeightAboveGround = 2.0f;
constexpr float kParachuteDropSeconds = 2.0f;
constexpr int kMaxSmoothing = 1000;

bool Tagged(const fl::Component& c, eTags tag) { return c.CompareTag(TagName(tag)); }
}  // namespace

void PlaneCalls::Shake(float i_Magnitude) {
    // Calling an empty std::function throws, so each of these calls tests its holder first.
    if (auto& call = CameraShake()) call(i_Magnitude);
}

void PlaneCalls::Tell(PlaneMoment i_Moment) {
    if (auto& call = Feedback()) call(i_Moment);
}

// An installed callback has the last word, even when it returns null; the scene is searched only
// while none is installed.
KeyCollecting* PlaneCalls::FindKeyPanel() {
    if (auto& call = KeyPanel()) return call();
    return fl::FindObjectOfType<KeyCollecting>();
}

Level* RaycastLineDrawer::CurrentLevel() const {
    GameManager* game = GameManager::Instance();
    return game ? game->CurrentLevel.Get() : nullptr;
}

// The selection lives in the level alone, so one level has at most one selected plane.
bool RaycastLineDrawer::IsSelected() const {
    Level* level = CurrentLevel();
    return level && level->CurrentPlane.Get() == this;
}

// ---- Colours -------------------------------------------------------------------------------------

void RaycastLineDrawer::OnEnabled() {
    PrepareParachute();
    SetReference();
    if (m_DrawTrailFX) m_DrawTrailFX->GetTransform()->SetPosition(GetTransform()->Position());
}

void RaycastLineDrawer::SetReference() {
    if (lineRenderer) lineRenderer->Material()->SetColor(m_LineMaterialColor);
    else fl::Log::Warning("RaycastLineDrawer '" + GetSceneObject()->Name() + "' has no line renderer", this);
    if (m_DrawTrailFX) m_DrawTrailFX->Material()->SetColor(m_LineMaterialColor);
    // CompleteDrawing returns to this scale after OnTouchBegin has enlarged the plane.
    m_InitSize = GetTransform()->LocalScale();
    if (m_FinishLine)
        if (auto* sprite = m_FinishLine->GetComponentInChildren<fl::SpriteRenderer>()) sprite->SetColor(m_LineMaterialColor);
}

// Stores the line colour without touching the line's material: SetReference hands it over when the
// plane is enabled. The finish line is recoloured at once.
void RaycastLineDrawer::SetPlanesColorsData() {
    const PlaneData* entry = m_PlaneDate ? m_PlaneDate->m_ColorsDict.Find(m_PlaneColor) : nullptr;
    if (!entry) {
        fl::Log::Warning("SetPlanesColorsData: the colour table of plane '" + GetSceneObject()->Name() +
                             "' has no entry for " + ColorName(m_PlaneColor) + "; the plane keeps its colours",
                         this);
        return;
    }
    m_LineMaterialColor = entry->PlaneColor;
    if (entry->PlaneModel) entry->PlaneModel->SetActive(true);
    if (m_FinishLine)
        if (auto* finish = m_FinishLine->GetComponentInChildren<FinishLine>()) finish->SetSpriteColor(entry->PlaneColor);
}

// ---- Drawing -------------------------------------------------------------------------------------

void RaycastLineDrawer::OnTouchBegin() {
    // A finished path is final: further touches neither select nor enlarge the plane.
    if (IsLineDrawn) return;
    Level* level = CurrentLevel();
    if (!level) return;
    level->CurrentPlane = this;
    if (m_SelectionIndicator) m_SelectionIndicator->SetActive(true);
    fl::Transform* t = GetTransform();
    t->SetLocalScale(t->LocalScale() * kSelectedScale);
    PlaneCalls::Tell(PlaneMoment::DrawBegin);
}

void RaycastLineDrawer::OnTouchEnd() { CompleteDrawing(); }

void RaycastLineDrawer::Tick() {
    GameManager* game = GameManager::Instance();
    if (!game || game->GameState() != GameStates::Playing) return;
    InputManager* input = InputManager::Instance();
    // The finger state is shared by all planes, so without the selection test each undrawn plane
    // would record the same drag.
    if (!input || !input->IsInputDown() || !IsSelected() || IsLineDrawn) return;
    fl::Camera* camera = fl::Camera::Main();
    if (!camera) return;

    fl::RaycastHit hit;
    const fl::Ray ray = camera->ScreenPointToRay(input->TouchPosition());
    if (!fl::Physics::Raycast(ray, hit, fl::Mathf::Infinity, lineLayerMask)) return;

    fl::Transform* hitTransform = hit.transform;
    // Only a collider whose direct parent is m_FinishLine ends the path; another plane's finish
    // line, if the mask lets the ray hit it, is treated like ground.
    if (m_FinishLine && hitTransform && hitTransform->Parent() == m_FinishLine->GetTransform()) {
        // The own finish line: snap onto the part that was hit and end the path there.
        RecordPoint(hitTransform->Position() + m_Offset);
        if (m_CheckPointParticle) fl::Instantiate(m_CheckPointParticle.Get(), m_FinishLine->GetTransform());
        // This also ends the selection, so later ticks of the same drag add nothing although the
        // finger is still down.
        CompleteDrawing();
        return;
    }

    const fl::Vector3 point = hit.point + m_Offset;
    // m_PointRange is compared with a squared length: 0.25 keeps points at least half a unit
    // apart. While the line holds exactly one position the test is skipped, so the second point is
    // taken at whatever distance.
    if (lineRenderer && lineRenderer->PositionCount() != 1 && (m_LastPoint - point).SqrMagnitude() < m_PointRange)
        return;
    RecordPoint(point);
}

void RaycastLineDrawer::RecordPoint(const fl::Vector3& i_Point) {
    linePoints.Add(i_Point);
    m_LastPoint = i_Point;
    PlaneCalls::Tell(PlaneMoment::DrawPoint);
    if (m_DrawTrailFX) m_DrawTrailFX->GetTransform()->SetPosition(i_Point);
    // The list already contains the new point when the line is given it.
    m_Line.Append(lineRenderer.Get(), linePoints);
}

// Reached from the finger's release and from a hit on the finish line. The scale and the indicator
// are reset before the selection test, so they are restored even when this plane is no longer the
// selected one.
void RaycastLineDrawer::CompleteDrawing() {
    GetTransform()->SetLocalScale(m_InitSize);
    if (m_SelectionIndicator) m_SelectionIndicator->SetActive(false);
    Level* level = CurrentLevel();
    if (!level || level->CurrentPlane.Get() != this) return;
    // Cleared so that the release following a finish line hit stops at the test above; a second
    // pass would smooth the already smoothed points again.
    level->CurrentPlane = nullptr;
    if (m_DrawTrailFX) m_DrawTrailFX->GetSceneObject()->SetActive(false);
    SmoothLine(LinesSmothingFactor);
    // A tap that recorded nothing leaves the plane undrawn, so it can be drawn again.
    if (!linePoints.Empty()) {
        IsLineDrawn = true;
        PlaneCalls::Tell(PlaneMoment::PathDone);
    }
}

void RaycastLineDrawer::SmoothLine(int lineSmoothingFactor) {
    int n = lineSmoothingFactor;
    if (n > kMaxSmoothing) {
        // A typo in the level data must not ask for billions of points.
        fl::Log::Warning("SmoothLine: plane '" + GetSceneObject()->Name() + "' asks for " + std::to_string(n) +
                             " points between two points; " + std::to_string(kMaxSmoothing) + " are used",
                         this);
        n = kMaxSmoothing;
    }
    if (lineRenderer) lineRenderer->Material()->SetMainTexture(nullptr);
    const int count = linePoints.Count();
    m_Scratch.clear();
    // Room for the points plus n more per gap: 4 points with n = 5 need 4 + 3 * 5 = 19. The max
    // calls keep an empty path or a negative n from turning into a huge unsigned size.
    m_Scratch.reserve(static_cast<size_t>(count) + static_cast<size_t>(std::max(count - 1, 0)) * static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i + 1 < count; ++i) {
        const fl::Vector3 a = linePoints[i];
        const fl::Vector3 b = linePoints[i + 1];
        m_Scratch.push_back(a);
        const float d = fl::Vector3::Distance(a, b);
        // Coinciding points would mean a division by zero, so they get nothing between them but
        // both stay. A factor below 1 leaves the path as drawn.
        if (d > 0 && n >= 1) {
            // n points split the gap into n + 1 equal parts: for d = 8 and n = 3 the step is 2,
            // and points land at 2, 4 and 6.
            const float step = d / static_cast<float>(n + 1);
            for (int j = 1; j <= n; ++j) m_Scratch.push_back(a + (b - a) * fl::Mathf::Clamp01(step * j / d));
        }
    }
    // The loop adds just the start of each gap, so the path's last point is still due. Back() must
    // not be called on an empty list.
    if (count > 0) m_Scratch.push_back(linePoints.Back());
    // The old points end up in m_Scratch, whose storage the next call clears and reuses.
    linePoints.Swap(m_Scratch);
    m_Line.Replace(lineRenderer.Get(), linePoints);
}

void RaycastLineDrawer::AdjustTextureLineTiling() {
    if (!lineRenderer || lineRenderer->PositionCount() == 0) return;
    // The width where the path starts: turned round for the flight, that is the line's end.
    const float width = m_Line.PathStartWidth(*lineRenderer);
    // Written this way round, the test rejects NaN as well as zero and negative widths before the
    // division below.
    if (!(width > 0)) return;
    // The offset is left where it is: the line is eaten from the plane's end, which is the far end
    // of the texture coordinates (see FlightLine), so the pattern stays put on the ground.
    lineRenderer->Material()->SetMainTextureScale(fl::Vector2(1.0f / width, 1.0f));
}

// ---- Flight --------------------------------------------------------------------------------------

void RaycastLineDrawer::PhysicsTick() {
    Level* level = CurrentLevel();
    // Planes wait for each other: none moves before the whole level is drawn.
    if (!IsLineDrawn || m_IsDead || !level || !level->AllLinesDrawn() || IsStopped) return;
    // The point in front of the plane becomes the line's last position, so eating it is cheap.
    if (!m_Line.TurnedForFlight()) m_Line.TurnForFlight(lineRenderer.Get(), linePoints);
    const float dt = fl::Time::FixedDeltaTime();
    fl::Transform* t = GetTransform();

    if (linePoints.Empty()) {
        if (level->LevelNoFinishLine) {
            const fl::Vector3 forward = m_PlaneModel ? m_PlaneModel->Forward() : t->Forward();
            // With no point left to aim at, moveSpeed acts as units per second: 10 gives 10 * 0.3
            // = 3 units per second.
            t->SetPosition(t->Position() + forward * (dt * moveSpeed * kFlyOnSpeedFactor));
            return;
        }
        ResetRoll();
        return;
    }

    const fl::Vector3 p = t->Position();
    fl::Vector3 q = linePoints[currentPointIndex];
    q.y = p.y;  // the plane keeps its own height
    const fl::Vector3 toQ = q - p;
    const float length = toQ.Magnitude();
    const fl::Vector3 dir = length > 0.00001f ? toQ / length : fl::Vector3::Zero();

    // The step is a share of the distance left, not a length: moveSpeed 5 and dt 0.02 give 0.1, so
    // a plane 2 units away moves 0.2. It slows towards each point and would hardly ever meet it
    // exactly, hence kReachDistance. The clamp prevents overshooting.
    const float step = fl::Mathf::Clamp01(dt * moveSpeed);
    const fl::Vector3 moved = p + toQ * step;
    t->SetPosition(moved);

    // On the way to the last point the plane keeps the rotation it has.
    if (currentPointIndex < linePoints.Count() - 1) {
        // The bank follows the heading's world x, not the sharpness of the turn: with bankAngle
        // 30, flying along +x rolls to -30 and flying along z to 0.
        const fl::Quaternion target =
            fl::Quaternion::LookRotation(dir, fl::Vector3::Up()) * fl::Quaternion::Euler(0, 0, -dir.x * bankAngle);
        t->SetRotation(fl::Quaternion::Lerp(t->Rotation(), target, fl::Mathf::Clamp01(dt * rotationSpeed)));
    }

    if (fl::Vector3::Distance(moved, q) < kReachDistance) {
        // The index stays put and the next point moves into its place.
        linePoints.RemoveAt(currentPointIndex);
        // Removing the last point makes the index -1; the empty-path branch above returns before
        // it could be used.
        if (currentPointIndex >= linePoints.Count()) currentPointIndex = linePoints.Count() - 1;
        m_Line.EatFront(lineRenderer.Get(), linePoints);
        AdjustTextureLineTiling();
    }

    // The rendered line, rather than linePoints, decides that the path is over. Levels without a
    // finish line skip this end and fly straight on.
    if ((lineRenderer && lineRenderer->PositionCount() >= 1) || level->LevelNoFinishLine) return;
    // Set before the level's check, which reads this flag.
    IsStopped = true;
    level->CheckWonLevel();
    ResetRoll();
}

void RaycastLineDrawer::ResetRoll() {
    fl::Transform* t = GetTransform();
    const fl::Vector3 e = t->EulerAngles();
    t->SetEulerAngles(fl::Vector3(e.x, e.y, 0));
}

// ---- Contacts ------------------------------------------------------------------------------------

void RaycastLineDrawer::OnTriggerBegin(fl::Collider& other) {
    // A crashed plane ignores further triggers, so it can no longer land, collect or fail the
    // level again.
    if (m_IsDead) return;
    // The object is compared as well as the tag, so crossing another plane's finish line does not
    // count as landing.
    if (Tagged(other, eTags::Finish) && other.GetSceneObject() == m_FinishLine.Get()) {
        ReachFinishLine(other);
    } else if (Tagged(other, eTags::StopPoint)) {
        IsStopped = true;
        if (Level* level = CurrentLevel()) level->CheckWonLevel();
    } else if (Tagged(other, eTags::Obstacle)) {
        // A hit obstacle turns solid: later touches are collisions, which crash no plane.
        other.SetIsTrigger(false);
        Crash(other.ClosestPoint(GetTransform()->Position()));
    } else if (Tagged(other, eTags::Coin)) {
        PlaneCalls::Tell(PlaneMoment::Coin);
        if (GameManager* game = GameManager::Instance()) game->UpdateMoney();
    } else if (Tagged(other, eTags::Key)) {
        PlaneCalls::Tell(PlaneMoment::Key);
        CollectKey();
    }
}

void RaycastLineDrawer::OnCollisionBegin(const fl::Collision& collision) {
    if (m_IsDead || !collision.transform) return;
    if (!collision.transform->CompareTag(TagName(eTags::Plane))) return;
    if (collision.transform->GetSceneObject() == GetSceneObject()) return;
    // Without a contact point the plane's own position stands in as the place of the hit.
    Crash(collision.ContactCount() > 0 ? collision.GetContact(0).point : GetTransform()->Position());
}

void RaycastLineDrawer::CollectKey() {
    if (KeyCollecting* panel = PlaneCalls::FindKeyPanel()) panel->CollectKey();
}

void RaycastLineDrawer::Crash(const fl::Vector3& i_Point) {
    // Set first, so that contacts arriving from here on are ignored and PhysicsTick stops steering
    // the falling plane.
    m_IsDead = true;
    PlaneCalls::Tell(PlaneMoment::Crash);
    FlightLine::Clear(lineRenderer.Get());
    if (m_ObstacleParticle) m_ObstacleParticle->Play();
    Accident(i_Point);
    if (GameManager* game = GameManager::Instance()) game->LevelFailed();
}

void RaycastLineDrawer::ReachFinishLine(fl::Collider& other) {
    FlightLine::Clear(lineRenderer.Get());
    PlaneCalls::Tell(PlaneMoment::Landed);
    if (m_WinParticle) m_WinParticle->Play();
    IsOnFinishLine = true;
    // Keeps PhysicsTick from moving the plane while the tween glides it to the centre. The win
    // check and the levelling wait for the glide to end.
    IsStopped = true;
    fl::Transform* t = GetTransform();
    const fl::Vector3 centre = other.GetTransform()->Position();
    // The glide is horizontal: the plane keeps its own height.
    const fl::Vector3 target(centre.x, t->Position().y, centre.z);
    // Known by its id, which fits the callback's small buffer (a handle would not, and a landing
    // would take the heap): a plane gone is no longer found.
    const int id = InstanceId();
    fl::Tween::Move(t, target, fl::TweenTiming::Speed(moveSpeed * kFinishGlideSpeedFactor)).OnComplete([id] {
        auto* plane = dynamic_cast<RaycastLineDrawer*>(fl::Object::FindByInstanceId(id));
        if (!plane || plane->IsDestroyed()) return;
        if (Level* level = plane->CurrentLevel()) level->CheckWonLevel();
        plane->ResetRoll();
    });
}

void RaycastLineDrawer::Accident(const fl::Vector3& i_Point) {
    fl::Transform* t = GetTransform();
    // SpawnParachute subtracts this offset, so the parachute opens behind the plane: a force of 3
    // puts it 6 units back and 2 up.
    SpawnParachute(t->Forward() * (m_AccidentForce * 2));
    PlaneCalls::Shake(0);
    if (fl::Rigidbody* body = m_Rigidbody.Get()) {
        body->SetUseGravity(true);
        // The push goes backwards at the point of impact, so a hit off the centre of mass also
        // spins the plane.
        body->AddForceAtPosition(-t->Forward() * m_AccidentForce, i_Point, fl::ForceMode::Impulse);
    }
}

// Runs at every enable, but a copy still waiting is kept. The copy hangs under the plane's parent,
// so it does not move with the plane.
void RaycastLineDrawer::PrepareParachute() {
    if (!m_Parachute || m_ReadyParachute) return;
    fl::SceneObject* copy = fl::Instantiate(m_Parachute.Get(), GetTransform()->Parent());
    if (!copy) return;
    copy->SetActive(false);
    m_ReadyParachute = copy;
}

void RaycastLineDrawer::SpawnParachute(const fl::Vector3& i_Offset) {
    if (!m_Parachute) return;
    fl::Transform* t = GetTransform();
    fl::SceneObject* parachute = m_ReadyParachute.Get();
    // Gives up the opened copy, so the next enable prepares a fresh one instead of taking this one
    // back.
    m_ReadyParachute = nullptr;
    // A second crash of the same plane (or a copy lost meanwhile) copies the template as before.
    if (parachute) parachute->SetActive(true);
    else parachute = fl::Instantiate(m_Parachute.Get(), t->Parent());
    if (!parachute) return;
    fl::Transform* pt = parachute->GetTransform();
    pt->SetPosition(t->Position() - i_Offset + t->Up() * 2.0f);
    Level* level = CurrentLevel();
    if (!level || !level->Ground) {
        fl::Log::Warning("RaycastLineDrawer '" + GetSceneObject()->Name() +
                             "': the level has no ground, so the parachute stays where it opened",
                         this);
        return;
    }
    // The fall lasts the same time from whatever height; with the ground at y = 1 it ends at y =
    // 3.
    fl::Tween::MoveY(pt, level->Ground->Position().y + kParachuteHeightAboveGround, kParachuteDropSeconds)
        .SetEase(fl::Ease::Linear);
}

// Leaving the view ends the flight only in levels without a finish line, and only for a plane
// whose path is drawn.
void RaycastLineDrawer::OnBecameInvisible() {
    Level* level = CurrentLevel();
    if (!level || !level->LevelNoFinishLine || !IsLineDrawn) return;
    IsStopped = true;
    GetSceneObject()->SetActive(false);
    level->CheckWonLevel();
}
