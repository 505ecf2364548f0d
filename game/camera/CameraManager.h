#pragma once
// Places the game camera. It hangs below a chain of transforms, each moved by one thing only:
//   holder  - follows Target in world space, once per physics step;
//   rotator - tweens to the local Euler angles of the placement for the camera or game state;
//   hand    - tweens to the local position of that placement;
//   zoom    - slides along its local forward axis when enabled and whenever a level is loaded;
//   camera  - only the shake moves it, in its local space, and always brings it back to rest.
// The placements come from the CameraDatas asset. The game manager sets the camera state itself and
// every game-state change is answered through its class-wide events.
#include <optional>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraData.h"
#include "game/camera/CameraDatas.h"
#include "game/camera/CameraShakeData.h"
#include "game/camera/CameraStates.h"
#include "game/core/Singleton.h"

class GameManager;

class CameraManager : public Singleton<CameraManager> {
    FL_OBJECT(CameraManager, Singleton<CameraManager>)
public:
    template <class V>
    void Fields(V& v) {
        v("CameraDatas", CameraDatas);
        v("m_CameraState", m_CameraState);
        v("CameraPositions", CameraPositions);
        v("GameCamera", GameCamera);
        v("CanvasCamera", CanvasCamera);
        v("m_Holder", m_Holder);
        v("m_Rotator", m_Rotator);
        v("m_Hand", m_Hand);
        v("m_Zoom", m_Zoom);
        v("Target", Target);
        v("m_Smoothness", m_Smoothness);
        v("LevelZoomCoeffiecient", LevelZoomCoeffiecient);
        v("IsShakeAllowed", IsShakeAllowed);
        v("ShakeData", ShakeData);
    }

    // After the game manager (-50) and the screen manager (-45).
    int ExecutionOrder() const override { return -40; }

    CameraStates CameraState() const { return m_CameraState; }
    // A new value places the camera for it; the current value does nothing.
    void SetCameraState(CameraStates value);

    const CameraData* CurrentCameraPositionByCameraState() const;
    // None also when there is no game manager.
    const CameraData* CurrentCameraPositionByGameState() const;

    // Rotator and hand tween to the entry of the current camera state; no entry leaves them be.
    void ApplyPosition();
    // The same for the game manager's current game state.
    void ApplyPositionGameState();
    // Zoom to i_Level distance units along the local forward axis over a second; earlier zoom tweens go on.
    void UpdateLevelZoom(int i_Level);
    // Zoom to one distance unit, replacing earlier zoom tweens: every loaded level ends at the same zoom.
    void UpdateLevelZoom();

    // A shake of ShakeData; a strength other than 0 replaces ShakeData.PositionMagnitude for good.
    void Shake(float i_Magnitude = 0);
    // Starts a shake over i_Shake unless one runs or shaking is off. The manager's own ShakeData is read
    // live at every step; any other record is copied when the shake starts.
    void DoShakeCoroutine(const CameraShakeData& i_Shake, float i_PositionMagnitude = 0);
    // The shake routine over i_Shake, not yet started (see DoShakeCoroutine for how it reads the record).
    fl::Routine IEShakeCoroutine(const CameraShakeData& i_Shake);
    bool IsShaking() const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void PhysicsTick() override;
    // Field values were set from data: the placement list follows the asset again.
    void OnAfterLoad() override;

    // Installs the game manager's camera-state call and the planes' shake call. Runs when the program
    // starts; tests that replaced those calls may run it again.
    static void InstallGameCalls();

    fl::Ref<::CameraDatas> CameraDatas;
    std::vector<CameraData> CameraPositions;
    fl::Ref<fl::Camera> GameCamera;
    fl::Ref<fl::Camera> CanvasCamera;
    fl::Ref<fl::Transform> Target;
    float LevelZoomCoeffiecient = 2;
    bool IsShakeAllowed = true;
    CameraShakeData ShakeData;

    // Working values of the running shake, readable for tools and tests.
    float TimeLeft() const { return m_TimeLeft; }
    float PositionShakeMagnitude() const { return m_PositionShakeMagnitude; }
    float RotationShakeMagnitude() const { return m_RotationShakeMagnitude; }

    // Scene wiring, normally set from the scene file.
    void SetParts(fl::Transform* i_Holder, fl::Transform* i_Rotator, fl::Transform* i_Hand, fl::Transform* i_Zoom);
    float Smoothness() const { return m_Smoothness; }
    void SetSmoothness(float i_Smoothness) { m_Smoothness = i_Smoothness; }

private:
    void Place(const CameraData* i_Entry);
    void RefreshCameraPositions();
    void Unsubscribe();
    fl::Routine ShakeRoutine(std::optional<CameraShakeData> i_Copy);
    void ResetCamera();
    // The game manager without repeating its accessor's error every physics step when there is none.
    GameManager* Game() const;

    CameraStates m_CameraState = CameraStates::Idle;
    fl::Ref<fl::Transform> m_Holder;
    fl::Ref<fl::Transform> m_Rotator;
    fl::Ref<fl::Transform> m_Hand;
    fl::Ref<fl::Transform> m_Zoom;
    // Per second; 5 settles most of the way onto the target in about half a second.
    float m_Smoothness = 5;

    fl::RoutineHandle m_ShakeCoroutine;
    float m_TimeLeft = 0;
    float m_PositionShakeMagnitude = 0;
    float m_RotationShakeMagnitude = 0;
    float m_ShakeX = 0;
    float m_ShakeY = 0;
    float m_ShakeZ = 0;
    mutable bool m_NoGameReported = false;
};
