#pragma once
// The tweening package: moves and turns transforms toward a target over time.
//
//     fl::Tween::Move(transform, target, 2.0f);                                   // over 2 seconds
//     fl::Tween::Move(transform, target, fl::TweenTiming::Speed(3)).OnComplete(f); // at 3 units per second
//     fl::Tween::Kill(transform);                                                  // stop, no completion
//
// Tweens advance once per frame in the engine's tween pass by the scaled frame time, in the order they
// were started, with OutQuad easing unless told otherwise (see Ease.h). A tween started during a frame
// takes its first step in that frame's tween pass; one started from a completion callback waits for the
// next pass. Values are never snapped: the last step lands exactly on the target, then the callback runs.
// A tween whose transform is destroyed ends silently. Tweens live in a pool of reused slots: stepping
// them allocates nothing.
#include <cstdint>
#include <functional>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"

namespace fl {

class Transform;
namespace detail {
class TweenSystem;
}

// How long a tween runs: a plain number is a duration in seconds; Speed(s) derives the duration from
// the distance to cover when the tween starts (units per second for moves, degrees per second for turns).
struct TweenTiming {
    TweenTiming(float seconds) : value(seconds) {}
    static TweenTiming Speed(float perSecond) {
        TweenTiming t(perSecond);
        t.bySpeed = true;
        return t;
    }
    float value;
    bool bySpeed = false;
};

// Names one running tween. Stale handles (finished or killed) are harmless: every call does nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    bool IsActive() const;
    TweenHandle& SetEase(Ease ease);
    // Runs once when the tween reaches its target (not when it is killed).
    TweenHandle& OnComplete(std::function<void()> callback);
    // Seconds the tween lasts in total (for speed-based tweens, the derived duration); 0 when inactive.
    float Duration() const;
    float Elapsed() const;
    // Stops the tween where it is, without completing it.
    void Kill();

private:
    friend class detail::TweenSystem;
    TweenHandle(uint32_t slot, uint32_t serial) : m_Slot(slot), m_Serial(serial) {}
    uint32_t m_Slot = 0;
    uint32_t m_Serial = 0;  // 0: names nothing
};

class Tween {
public:
    // World position.
    static TweenHandle Move(Transform* target, const Vector3& to, TweenTiming timing);
    // World height only; x and z stay free for other movement.
    static TweenHandle MoveY(Transform* target, float toY, TweenTiming timing);
    static TweenHandle LocalMove(Transform* target, const Vector3& to, TweenTiming timing);
    // World rotation, the shorter way round.
    static TweenHandle Rotate(Transform* target, const Quaternion& to, TweenTiming timing);
    // Local rotation given as Euler angles in degrees, the shorter way round.
    static TweenHandle LocalRotate(Transform* target, const Vector3& toEulerDegrees, TweenTiming timing);

    // Stops every tween of the transform without completing it; returns how many there were.
    static int Kill(Transform* target);
    static int KillAll();
    static int ActiveCount();
    static int CountOf(const Transform* target);
};

}  // namespace fl
