#pragma once
// The planes' calls into managers of other subsystems: the camera shake of the camera manager and
// the key panel that the screen manager holds. Each manager installs its side here when it exists;
// until then a shake does nothing and the key panel is the first active one in the scene.
#include <functional>

class KeyCollecting;

// What a plane lived through, for sound and haptic feedback.
enum class PlaneMoment { DrawBegin, DrawPoint, PathDone, Coin, Key, Crash, Landed };

class PlaneCalls {
public:
    // CameraManager.Instance.Shake(magnitude); 0 keeps the strength stored in the camera manager.
    static std::function<void(float)>& CameraShake() {
        static std::function<void(float)> call;
        return call;
    }
    // ScreenManager.Instance.KeyCoollecting.
    static std::function<KeyCollecting*()>& KeyPanel() {
        static std::function<KeyCollecting*()> call;
        return call;
    }

    // The feedback service (sound and haptics); nothing until one is installed.
    static std::function<void(PlaneMoment)>& Feedback() {
        static std::function<void(PlaneMoment)> call;
        return call;
    }

    static void Shake(float i_Magnitude);
    static void Tell(PlaneMoment i_Moment);
    static KeyCollecting* FindKeyPanel();
};
