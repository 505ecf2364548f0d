/*
 * Moves and turns transforms over time from one pool of slots. A Tween call reaches Start, which
 * checks the input, fills a slot and returns a handle made of slot index and serial. Each
 * TweenPass advances the slots in start order, writes the new value to the transform and, on the
 * last step, retires the slot and runs its callback. Handles look their slot up again on every
 * call, so one whose tween has ended does nothing. Killing only marks a slot; Compact frees it for
 * reuse once no loop over the active list is running.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace fl {

namespace {

enum class TweenKind : uint8_t { Move, MoveY, LocalMove, Rotate, LocalRotate };

// The rotation kinds use the quaternion pair, the others the vector pair, and MoveY only its y.
struct TweenSlot {
    Ref<Transform> target;
    TweenKind kind = TweenKind::Move;
    Ease ease = kDefaultEase;
    bool active = false;
    uint32_t serial = 0;
    float duration = 0;
    float elapsed = 0;
    Vector3 fromVector, toVector;
    Quaternion fromRotation, toRotation;
    std::function<void()> onComplete;
};

const char* KindName(TweenKind kind) {
    switch (kind) {
        case TweenKind::Move: return "Move";
        case TweenKind::MoveY: return "MoveY";
        case TweenKind::LocalMove: return "LocalMove";
        case TweenKind::Rotate: return "Rotate";
        case TweenKind::LocalRotate: return "LocalRotate";
    }
    return "?";
}

}  // namespace

namespace detail {

// Owns the pool and steps it in the tween pass. Slots are reused; the active list keeps start order.
class TweenSystem final : public EngineSystem {
public:
    static TweenSystem& Get() {
        static TweenSystem system;
        return system;
    }

    // A reused slot gets a new serial, so a handle to slot 3, serial 7 finds nothing once slot 3
    // runs serial 12. Don't keep the pointer across Start, which may grow m_Slots and move the
    // slots.
    TweenSlot* Find(uint32_t slot, uint32_t serial) {
        if (serial == 0 || slot >= m_Slots.size()) return nullptr;
        TweenSlot& s = m_Slots[slot];
        return s.active && s.serial == serial ? &s : nullptr;
    }

    TweenHandle Start(TweenKind kind, Transform* target, const Vector3& toVector, const Quaternion& toRotation,
                      TweenTiming timing);

    // Ends the tween where it stands, without calling onComplete. During a pass or KillOf the
    // index stays in m_Active as a hole, because compacting would shift entries under that loop.
    void Kill(TweenSlot& s) {
        s.active = false;
        s.target = nullptr;
        s.onComplete = nullptr;
        m_HasHoles = true;
        if (m_Depth == 0) Compact();
    }

    // Null matches every active tween, including one whose transform is gone, which CountOf leaves
    // out.
    int KillOf(const Transform* target) {
        int n = 0;
        ++m_Depth;
        for (uint32_t index : m_Active) {
            TweenSlot& s = m_Slots[index];
            if (s.active && (target == nullptr || s.target.Get() == target)) {
                Kill(s);
                ++n;
            }
        }
        --m_Depth;
        Compact();
        return n;
    }

    int CountOf(const Transform* target) const {
        int n = 0;
        for (uint32_t index : m_Active) {
            const TweenSlot& s = m_Slots[index];
            if (s.active && s.target && (target == nullptr || s.target.Get() == target)) ++n;
        }
        return n;
    }

    void TweenPass() override;
    void OnReset() override { KillOf(nullptr); }

private:
    TweenSystem() {
        // Room for the tweens of a busy level, so its first events do not grow the lists.
        constexpr size_t kRoom = 256;
        m_Slots.reserve(kRoom);
        m_Free.reserve(kRoom);
        m_Active.reserve(kRoom);
        Engine::Get().AddSystem(this);
    }
    ~TweenSystem() override { Engine::Get().RemoveSystem(this); }

    static void Apply(TweenSlot& s, float progress);
    void Compact();

    std::vector<TweenSlot> m_Slots;
    std::vector<uint32_t> m_Free;
    std::vector<uint32_t> m_Active;  // slot indices in start order; may hold killed ones until compacted
    uint32_t m_NextSerial = 1;
    int m_Depth = 0;
    bool m_HasHoles = false;
};

TweenHandle TweenSystem::Start(TweenKind kind, Transform* target, const Vector3& toVector,
                               const Quaternion& toRotation, TweenTiming timing) {
    if (!IsLive(target)) {
        Log::Error(std::string("Tween::") + KindName(kind) + ": no target transform");
        return {};
    }
    // Zero is a valid duration, but not a speed, since the speed becomes a divisor below.
    if (!std::isfinite(timing.value) || timing.value < 0 || (timing.bySpeed && timing.value == 0)) {
        Log::Error(std::string("Tween::") + KindName(kind) + ": " + (timing.bySpeed ? "speed" : "duration") +
                       " must be " + (timing.bySpeed ? "above 0" : "0 or more") + ", got " +
                       std::to_string(timing.value),
                   target);
        return {};
    }

    const bool finite = kind == TweenKind::MoveY ? std::isfinite(toVector.y)
                        : (kind == TweenKind::Rotate || kind == TweenKind::LocalRotate)
                            ? std::isfinite(toRotation.x) && std::isfinite(toRotation.y) &&
                                  std::isfinite(toRotation.z) && std::isfinite(toRotation.w)
                            : toVector.IsFinite();
    if (!finite) {
        Log::Error(std::string("Tween::") + KindName(kind) + ": the target value is not a finite number", target);
        return {};
    }

    uint32_t index;
    if (!m_Free.empty()) {
        index = m_Free.back();
        m_Free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_Slots.size());
        m_Slots.emplace_back();
        // Every slot may come back to the free list at once; room now keeps the frame pass that
        // returns them (Compact) off the heap.
        if (m_Free.capacity() < m_Slots.size()) m_Free.reserve(m_Slots.capacity());
    }
    TweenSlot& s = m_Slots[index];
    s.target = target;
    s.kind = kind;
    s.ease = kDefaultEase;
    s.active = true;
    s.serial = m_NextSerial++;
    // Find takes serial 0 as no tween, so the counter skips it when it wraps.
    if (m_NextSerial == 0) m_NextSerial = 1;
    s.elapsed = 0;
    s.toVector = toVector;
    s.toRotation = toRotation;

    // Start values are taken now, so a speed-based duration follows the distance left at this moment.
    float amount = 0;
    switch (kind) {
        case TweenKind::Move:
            s.fromVector = target->Position();
            amount = Vector3::Distance(s.fromVector, toVector);
            break;
        case TweenKind::MoveY:
            s.fromVector = Vector3(0, target->Position().y, 0);
            amount = std::fabs(toVector.y - s.fromVector.y);
            break;
        case TweenKind::LocalMove:
            s.fromVector = target->LocalPosition();
            amount = Vector3::Distance(s.fromVector, toVector);
            break;
        case TweenKind::Rotate:
            s.fromRotation = target->Rotation();
            amount = Quaternion::Angle(s.fromRotation, toRotation);
            break;
        case TweenKind::LocalRotate:
            s.fromRotation = target->LocalRotation();
            amount = Quaternion::Angle(s.fromRotation, toRotation);
            break;
    }
    // A move of 10 units at speed 4 lasts 2.5. By speed, a target already reached gives 0, and the
    // tween completes on its first step.
    s.duration = timing.bySpeed ? amount / timing.value : timing.value;
    m_Active.push_back(index);
    return TweenHandle(index, s.serial);
}

void TweenSystem::Apply(TweenSlot& s, float progress) {
    Transform& t = *s.target;
    // The last step writes the stored target itself, so rounding leaves no error and a long frame
    // cannot overshoot: elapsed 0.52 of 0.5 gives progress 1.04 and lands exactly. Before that,
    // OutQuad at progress 0.5 gives 0.5 * 1.5 = 0.75, so a move from 0 to 8 is at 6.
    const bool done = progress >= 1.0f;
    const float e = done ? 1.0f : Evaluate(s.ease, progress);
    switch (s.kind) {
        case TweenKind::Move:
            t.SetPosition(done ? s.toVector : Vector3::LerpUnclamped(s.fromVector, s.toVector, e));
            break;
        case TweenKind::MoveY: {
            // x and z are read afresh on each step, so other code can move the transform along
            // them during the tween.
            Vector3 p = t.Position();
            p.y = done ? s.toVector.y : Mathf::LerpUnclamped(s.fromVector.y, s.toVector.y, e);
            t.SetPosition(p);
            break;
        }
        case TweenKind::LocalMove:
            t.SetLocalPosition(done ? s.toVector : Vector3::LerpUnclamped(s.fromVector, s.toVector, e));
            break;
        case TweenKind::Rotate:
            t.SetRotation(done ? s.toRotation : Quaternion::SlerpUnclamped(s.fromRotation, s.toRotation, e));
            break;
        case TweenKind::LocalRotate:
            t.SetLocalRotation(done ? s.toRotation : Quaternion::SlerpUnclamped(s.fromRotation, s.toRotation, e));
            break;
    }
}

void TweenSystem::TweenPass() {
    const float dt = Time::DeltaTime();
    ++m_Depth;
    // Only the tweens present when the pass began: those that callbacks start go to the back and take
    // their first step in the next pass.
    const size_t count = m_Active.size();
    // Indexed because a callback may start a tween, and push_back can reallocate m_Active. Nothing
    // shrinks the list while m_Depth is above 0, so i stays in range.
    for (size_t i = 0; i < count; ++i) {
        TweenSlot& s = m_Slots[m_Active[i]];
        if (!s.active) continue;
        if (!s.target) {  // its transform was destroyed
            // The completion callback is dropped here, not called.
            Kill(s);
            continue;
        }
        s.elapsed += dt;
        const float progress = s.duration <= 0 ? 1.0f : s.elapsed / s.duration;
        Apply(s, progress);
        if (progress < 1.0f) continue;
        // The callback is moved out and the slot retired before it runs: a tween it starts may
        // grow m_Slots and leave s dangling, so s must not be touched afterwards. Its own handle
        // already reads as inactive inside the callback.
        std::function<void()> callback = std::move(s.onComplete);
        Kill(s);
        if (callback) callback();
    }
    --m_Depth;
    Compact();
}

// Closes the holes in place, keeping start order: [4, 7, 2] with 7 killed becomes [4, 2], and 7
// goes to m_Free. A slot is freed only as its index leaves m_Active; freed earlier, it could be
// reused while still listed and be stepped twice per pass.
void TweenSystem::Compact() {
    if (!m_HasHoles || m_Depth > 0) return;
    size_t w = 0;
    for (size_t r = 0; r < m_Active.size(); ++r) {
        const uint32_t index = m_Active[r];
        if (m_Slots[index].active) m_Active[w++] = index;
        else m_Free.push_back(index);
    }
    m_Active.resize(w);
    m_HasHoles = false;
}

}  // namespace detail

using detail::TweenSystem;

namespace {
// Registered at load time rather than on first use from inside another system's hook.
[[maybe_unused]] const bool g_TweenRegistered = (TweenSystem::Get(), true);
}  // namespace

bool TweenHandle::IsActive() const { return TweenSystem::Get().Find(m_Slot, m_Serial) != nullptr; }

// Takes effect from the next step without restarting, so a change midway makes the value jump: at
// progress 0.5 Linear gives 0.5 and OutQuad 0.75.
TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* s = TweenSystem::Get().Find(m_Slot, m_Serial)) s->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto* s = TweenSystem::Get().Find(m_Slot, m_Serial)) s->onComplete = std::move(callback);
    return *this;
}

// Zero can mean an ended tween or one with no duration; IsActive tells them apart.
float TweenHandle::Duration() const {
    auto* s = TweenSystem::Get().Find(m_Slot, m_Serial);
    return s ? s->duration : 0.0f;
}

float TweenHandle::Elapsed() const {
    auto* s = TweenSystem::Get().Find(m_Slot, m_Serial);
    return s ? s->elapsed : 0.0f;
}

void TweenHandle::Kill() {
    if (auto* s = TweenSystem::Get().Find(m_Slot, m_Serial)) TweenSystem::Get().Kill(*s);
}

TweenHandle Tween::Move(Transform* target, const Vector3& to, TweenTiming timing) {
    return TweenSystem::Get().Start(TweenKind::Move, target, to, {}, timing);
}
TweenHandle Tween::MoveY(Transform* target, float toY, TweenTiming timing) {
    return TweenSystem::Get().Start(TweenKind::MoveY, target, Vector3(0, toY, 0), {}, timing);
}
TweenHandle Tween::LocalMove(Transform* target, const Vector3& to, TweenTiming timing) {
    return TweenSystem::Get().Start(TweenKind::LocalMove, target, to, {}, timing);
}
// The last step writes the target as stored, so it is brought to unit length here.
TweenHandle Tween::Rotate(Transform* target, const Quaternion& to, TweenTiming timing) {
    return TweenSystem::Get().Start(TweenKind::Rotate, target, {}, to.Normalized(), timing);
}
// Only the final orientation survives the conversion, so whole turns are lost: 370 degrees about
// one axis aims at the same orientation as 10.
TweenHandle Tween::LocalRotate(Transform* target, const Vector3& toEulerDegrees, TweenTiming timing) {
    return TweenSystem::Get().Start(TweenKind::LocalRotate, target, {}, Quaternion::Euler(toEulerDegrees), timing);
}

// Null must stop here, because KillOf would take it as every tween.
int Tween::Kill(Transform* target) {
    if (!target) return 0;
    return TweenSystem::Get().KillOf(target);
}
int Tween::KillAll() { return TweenSystem::Get().KillOf(nullptr); }
int Tween::ActiveCount() { return TweenSystem::Get().CountOf(nullptr); }
int Tween::CountOf(const Transform* target) { return target ? TweenSystem::Get().CountOf(target) : 0; }

}  // namespace fl
