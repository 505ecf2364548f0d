#include "game/camera/CameraManager.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/Tween.h"
#include "game/camera/CameraDictExtensions.h"
#include "game/core/GameFlowCalls.h"
#include "game/core/GameManager.h"
#include "game/gameplay/PlaneCalls.h"

FL_REGISTER(CameraManager)

namespace {

constexpr float kZoomSeconds = 1.0f;

// The holder settles on this rotation whatever the target does: looking down along (1, 1, 1).
const fl::Quaternion& FollowRotation() {
    static const fl::Quaternion rotation = fl::Quaternion::LookRotation({1, 1, 1}, fl::Vector3::Up());
    return rotation;
}

CameraStates CameraStateFor(LevelCycleStep step) {
    switch (step) {
        case LevelCycleStep::FirstLoad: return CameraStates::Idle;
        case LevelCycleStep::Start: return CameraStates::Start;
        case LevelCycleStep::Complete: return CameraStates::WinLevel;
        case LevelCycleStep::Fail: return CameraStates::FailLevel;
    }
    return CameraStates::Idle;
}

[[maybe_unused]] const bool s_GameCallsInstalled = (CameraManager::InstallGameCalls(), true);

}  // namespace

void CameraManager::InstallGameCalls() {
    GameFlowCalls::CameraState() = [](LevelCycleStep step) {
        if (CameraManager* camera = CameraManager::Instance()) camera->SetCameraState(CameraStateFor(step));
    };
    PlaneCalls::CameraShake() = [](float i_Magnitude) {
        if (CameraManager* camera = CameraManager::Instance()) camera->Shake(i_Magnitude);
    };
}

void CameraManager::SetParts(fl::Transform* i_Holder, fl::Transform* i_Rotator, fl::Transform* i_Hand,
                             fl::Transform* i_Zoom) {
    m_Holder = i_Holder;
    m_Rotator = i_Rotator;
    m_Hand = i_Hand;
    m_Zoom = i_Zoom;
}

// ---- Placement --------------------------------------------------------------------------------------

void CameraManager::SetCameraState(CameraStates value) {
    if (value == m_CameraState) return;
    m_CameraState = value;
    ApplyPosition();
}

const CameraData* CameraManager::CurrentCameraPositionByCameraState() const {
    return CameraDictExtensions::GetByKey(CameraPositions, m_CameraState);
}

const CameraData* CameraManager::CurrentCameraPositionByGameState() const {
    GameManager* game = Game();
    return game ? CameraDictExtensions::GetByKey(CameraPositions, game->GameState()) : nullptr;
}

// The presence test reads the asset's list, the entry comes from the component's own copy: an entry
// the copy lacks kills the running tweens and places nothing. Without an asset there is no entry.
void CameraManager::ApplyPosition() {
    const ::CameraDatas* datas = CameraDatas.Get();
    if (!datas || !CameraDictExtensions::ContainsKey(datas->CameraPositions, m_CameraState)) return;
    Place(CurrentCameraPositionByCameraState());
}

void CameraManager::ApplyPositionGameState() {
    GameManager* game = Game();
    const ::CameraDatas* datas = CameraDatas.Get();
    if (!game || !datas || !CameraDictExtensions::ContainsKey(datas->CameraPositions, game->GameState())) return;
    Place(CurrentCameraPositionByGameState());
}

// The last placement started wins: both kinds clear what the other left running.
void CameraManager::Place(const CameraData* i_Entry) {
    fl::Tween::Kill(m_Rotator.Get());
    fl::Tween::Kill(m_Hand.Get());
    if (!i_Entry) return;
    if (fl::Transform* rotator = m_Rotator.Get()) fl::Tween::LocalRotate(rotator, i_Entry->Rotation, i_Entry->TweenDuration);
    if (fl::Transform* hand = m_Hand.Get()) fl::Tween::LocalMove(hand, i_Entry->Position, i_Entry->TweenDuration);
}

void CameraManager::UpdateLevelZoom(int i_Level) {
    fl::Transform* zoom = m_Zoom.Get();
    if (!zoom) return;
    const float distance = static_cast<float>(i_Level) * LevelZoomCoeffiecient;
    fl::Tween::LocalMove(zoom, fl::Vector3::Forward() * distance, kZoomSeconds);
}

void CameraManager::UpdateLevelZoom() {
    fl::Transform* zoom = m_Zoom.Get();
    if (!zoom) return;
    fl::Tween::Kill(zoom);
    fl::Tween::LocalMove(zoom, fl::Vector3::Forward() * LevelZoomCoeffiecient, kZoomSeconds);
}

void CameraManager::RefreshCameraPositions() {
    // Without an asset the component keeps the list it has.
    if (::CameraDatas* datas = CameraDatas.Get()) CameraPositions = datas->CameraPositions;
}

void CameraManager::OnAfterLoad() { RefreshCameraPositions(); }

GameManager* CameraManager::Game() const {
    if (!m_NoGameReported) {
        GameManager* game = GameManager::Instance();
        m_NoGameReported = game == nullptr;
        return game;
    }
    // Reported once already: look quietly until one exists again.
    if (!fl::Engine::Get().FindObjectOfType<GameManager>()) return nullptr;
    m_NoGameReported = false;
    return GameManager::Instance();
}

// ---- Lifecycle --------------------------------------------------------------------------------------

void CameraManager::OnEnabled() {
    // A second manager destroys itself when it wakes; it must not answer the game's events meanwhile.
    if (m_IsDestroyed) return;
    GameManager::OnLevelLoaded.Add(this, static_cast<void (CameraManager::*)()>(&CameraManager::UpdateLevelZoom));
    ApplyPosition();
    UpdateLevelZoom(0);
    GameManager::OnGameStateChange.Add(this, &CameraManager::ApplyPositionGameState);
    RefreshCameraPositions();
}

void CameraManager::Unsubscribe() {
    GameManager::OnGameStateChange.Remove(this, &CameraManager::ApplyPositionGameState);
    GameManager::OnLevelLoaded.Remove(this, static_cast<void (CameraManager::*)()>(&CameraManager::UpdateLevelZoom));
}

void CameraManager::OnDisabled() {
    Super::OnDisabled();
    if (m_IsDestroyed) return;
    Unsubscribe();
    // Deactivating the object stops its routines right after this step: a shake cut short would leave
    // the camera off its rest and the manager believing it still shakes.
    fl::SceneObject* owner = GetSceneObject();
    if (IsShaking() && owner && !owner->ActiveInHierarchy()) {
        StopRoutine(m_ShakeCoroutine);
        m_ShakeCoroutine = {};
        ResetCamera();
    }
}

void CameraManager::OnDestroyed() {
    Super::OnDestroyed();
    // The events are class-wide and outlive the component; removing twice is harmless.
    Unsubscribe();
}

// ---- Following --------------------------------------------------------------------------------------

void CameraManager::PhysicsTick() {
    fl::Transform* target = Target.Get();
    fl::Transform* holder = m_Holder.Get();
    if (!target || !holder) return;
    if (GameManager* game = Game(); game && game->GameState() == GameStates::GameComplete) return;
    const float t = m_Smoothness * fl::Time::FixedDeltaTime();
    // A factor clamped to 0 moves nothing; a rate that is not a number must not spread into the holder.
    if (!(t > 0)) return;
    if (t >= 1) {
        holder->SetPositionAndRotation(target->Position(), FollowRotation());
        return;
    }
    const fl::Vector3 h = holder->Position();
    holder->SetPositionAndRotation(h + (target->Position() - h) * t,
                                   fl::Quaternion::Lerp(holder->Rotation(), FollowRotation(), t));
}

// ---- Shake ------------------------------------------------------------------------------------------

void CameraManager::Shake(float i_Magnitude) { DoShakeCoroutine(ShakeData, i_Magnitude); }

void CameraManager::DoShakeCoroutine(const CameraShakeData& i_Shake, float i_PositionMagnitude) {
    if (i_PositionMagnitude != 0) {
        if (std::isfinite(i_PositionMagnitude)) {
            ShakeData.PositionMagnitude = i_PositionMagnitude;
        } else {
            fl::Log::Error("CameraManager: shake strength " + std::to_string(i_PositionMagnitude) +
                               " is not a finite number; the stored strength " +
                               std::to_string(ShakeData.PositionMagnitude) + " stays",
                           this);
        }
    }
    if (!IsShakeAllowed || IsShaking()) return;
    m_ShakeCoroutine = StartRoutine(IEShakeCoroutine(i_Shake));
}

fl::Routine CameraManager::IEShakeCoroutine(const CameraShakeData& i_Shake) {
    // The manager's own data is read where it lives; copying it (and its curve) took the heap per crash.
    if (&i_Shake == &ShakeData) return ShakeRoutine(std::nullopt);
    return ShakeRoutine(i_Shake);
}

bool CameraManager::IsShaking() const { return m_ShakeCoroutine && m_ShakeCoroutine.IsRunning(); }

void CameraManager::ResetCamera() {
    if (fl::Camera* camera = GameCamera.Get()) {
        fl::Transform* t = camera->GetTransform();
        t->SetLocalPosition(fl::Vector3::Zero());
        t->SetLocalRotation(fl::Quaternion::Identity());
    }
}

// Without a copy it reads the manager's own ShakeData, which lives as long as this routine.
fl::Routine CameraManager::ShakeRoutine(std::optional<CameraShakeData> i_Copy) {
    const CameraShakeData& s = i_Copy ? *i_Copy : ShakeData;
    if (s.Delay > 0) co_await fl::WaitSeconds{s.Delay};
    m_TimeLeft = s.Durration;
    ResetCamera();
    while (m_TimeLeft > 0 && IsShakeAllowed) {
        // An endless duration reads the curve at its start instead of at no number.
        const float fraction = m_TimeLeft / s.Durration;
        const float strength = s.EaseCurve.Evaluate(std::isfinite(fraction) ? fraction : 1.0f);
        fl::Camera* camera = GameCamera.Get();
        if (s.ShakePosition) {
            const float k = strength * s.PositionMagnitude;
            m_PositionShakeMagnitude = k;
            m_ShakeX = k * fl::Random::Range(-1.0f, 1.0f) * s.PositionAxis.x;
            m_ShakeY = k * fl::Random::Range(-1.0f, 1.0f) * s.PositionAxis.y;
            m_ShakeZ = k * fl::Random::Range(-1.0f, 1.0f) * s.PositionAxis.z;
            const fl::Vector3 offset{m_ShakeX, m_ShakeY, m_ShakeZ};
            if (camera && offset.IsFinite()) camera->GetTransform()->SetLocalPosition(offset);
        }
        if (s.ShakeRotation) {
            const float k = strength * s.RotationMagnitude;
            m_RotationShakeMagnitude = k;
            m_ShakeX = k * fl::Random::Range(-1.0f, 1.0f) * s.RotationAxis.x;
            m_ShakeY = k * fl::Random::Range(-1.0f, 1.0f) * s.RotationAxis.y;
            m_ShakeZ = k * fl::Random::Range(-1.0f, 1.0f) * s.RotationAxis.z;
            const fl::Vector3 angles{m_ShakeX, m_ShakeY, m_ShakeZ};
            if (camera && angles.IsFinite()) camera->GetTransform()->SetLocalEulerAngles(angles);
        }
        co_await fl::WaitEndOfFrame{};
        m_TimeLeft -= fl::Time::DeltaTime();
    }
    co_await fl::WaitNextFrame{};
    ResetCamera();
    m_ShakeCoroutine = {};
}
