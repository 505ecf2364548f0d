/*
 * Collects input events as they are fed and turns them into a state that stays steady for a whole
 * frame. InputFeed checks each event and queues it; at the start of the frame InputSystem applies
 * the queue, and Input then answers questions from the result. A button, key or finger changes at
 * most once per frame, and later events for it wait in the queue, so a quick press and release is
 * seen as two frames. Until a mouse is seen, the first finger down also drives the pointer and
 * mouse button 0.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputFeed.h"
#include "engine/math/Mathf.h"

namespace fl {
namespace {

// Sizes the key table, so RightControl must stay the highest key code; ValidKey refuses anything
// beyond it.
constexpr int kKeyCount = static_cast<int>(KeyCode::RightControl) + 1;
constexpr int kMouseButtons = 3;
constexpr int kMaxTouches = 16;
// A backend that queues more than this in one frame is broken; the rest is dropped.
constexpr size_t kMaxQueued = 4096;
// Positions beyond this many pixels are not from any real screen.
constexpr float kMaxCoordinate = 1.0e7f;
// Units per second: a held key takes a third of a second to reach full deflection, and as long to
// fall back at the gravity below.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;
constexpr float kGamepadDeadZone = 0.19f;
// Pointer pixels to axis units: a move of 10 pixels reads as 1.
constexpr float kMouseAxisScale = 0.1f;

enum class EventType : uint8_t {
    PointerDown, PointerMove, PointerUp, TouchBegin, TouchMove, TouchEnd, TouchCancel, KeyDown, KeyUp
};

struct QueuedEvent {
    EventType type;
    int id;  // button, finger or key
    Vector2 position;
};

// At most one of down and up is set in a frame. Changed() is the test that makes a second change
// wait.
struct ButtonState {
    bool held = false;
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
    bool Changed() const { return down || up; }
};

enum class AxisId { Horizontal, Vertical, MouseX, MouseY, Unknown };

AxisId AxisFromName(std::string_view name) {
    if (name == "Horizontal") return AxisId::Horizontal;
    if (name == "Vertical") return AxisId::Vertical;
    if (name == "Mouse X") return AxisId::MouseX;
    if (name == "Mouse Y") return AxisId::MouseY;
    return AxisId::Unknown;
}

// Keys and gamepad are kept apart and combined when read. Queuing the gamepad value keeps the axis
// steady within a frame.
struct KeyAxis {
    float value = 0;        // smoothed
    float gamepad = 0;      // applied, after the dead zone
    float gamepadNext = 0;  // queued for the next frame
    KeyCode negative[2];
    KeyCode positive[2];
};

float DeadZone(float v) {
    const float a = std::fabs(v);
    if (a < kGamepadDeadZone) return 0.0f;
    return std::copysign((a - kGamepadDeadZone) / (1.0f - kGamepadDeadZone), v);
}

bool SaneCoordinate(Vector2 p) { return p.IsFinite() && std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate; }

// Owns every input value and applies the queued events at the start of each frame.
class InputSystem final : public EngineSystem {
public:
    static InputSystem& Get() {
        static InputSystem system;
        return system;
    }

    int SystemOrder() const override { return -1000; }  // before anything that reads input
    void BeginFrame() override { ApplyFrame(Time::UnscaledDeltaTime()); }
    void OnReset() override { Clear(); }

    void Queue(EventType type, int id, Vector2 position) {
        // Events left waiting from the last frame count towards the limit too. The flag keeps a
        // flood to one error until the next frame or Clear.
        if (m_Queue.size() >= kMaxQueued) {
            if (!m_QueueFullReported) Log::Error("InputFeed: more than 4096 events queued in one frame; dropping the rest");
            m_QueueFullReported = true;
            return;
        }
        m_Queue.push_back(QueuedEvent{type, id, position});
    }

    // Returns to the state before any input, waiting events included. Key bindings stay, and so do
    // the reported names, so an unknown name is not logged again after a reset.
    void Clear() {
        m_Queue.clear();
        for (auto& k : m_Keys) k = {};
        for (auto& b : m_Mouse) b = {};
        m_Pointer = m_PointerDelta = Vector2{};
        m_MousePresent = false;
        m_TouchCount = 0;
        m_PrimaryFinger = -1;
        m_PrimaryActive = false;
        for (auto& a : m_Axes) a.value = a.gamepad = a.gamepadNext = 0;
        m_QueueFullReported = false;
    }

    void ApplyFrame(float dt);

    // Reports an unknown axis or button name once per name.
    void ReportUnknown(const char* what, std::string_view name) {
        // Compares the name alone, so an axis and a button with the same unknown name share one
        // report.
        for (const auto& n : m_Reported)
            if (n == name) return;
        m_Reported.emplace_back(name);
        Log::Error(std::string("Input: unknown ") + what + " \"" + std::string(name) + "\"");
    }

    // No range check here or in the accessors below: callers validate the key, button or index
    // first.
    const ButtonState& Key(KeyCode k) const { return m_Keys[static_cast<int>(k)]; }
    const ButtonState& Mouse(int b) const { return m_Mouse[b]; }
    Vector2 Pointer() const { return m_Pointer; }
    Vector2 PointerDelta() const { return m_PointerDelta; }
    bool MousePresent() const { return m_MousePresent; }
    int TouchCount() const { return m_TouchCount; }
    const Touch& TouchAt(int i) const { return m_Touches[i]; }
    // Valid for Horizontal and Vertical alone, since the table has two entries.
    KeyAxis& Axis(AxisId id) { return m_Axes[static_cast<int>(id)]; }

    // Two keys for the same direction count once, and opposite keys cancel: D with RightArrow
    // gives 1, A with D gives 0.
    float RawKeys(const KeyAxis& a) const {
        float r = 0;
        if (Key(a.positive[0]).held || Key(a.positive[1]).held) r += 1;
        if (Key(a.negative[0]).held || Key(a.negative[1]).held) r -= 1;
        return r;
    }

private:
    InputSystem() {
        m_Queue.reserve(256);
        m_Work.reserve(256);
        // The places in the table follow AxisId: Horizontal is 0 and Vertical is 1.
        m_Axes[0] = KeyAxis{0, 0, 0, {KeyCode::A, KeyCode::LeftArrow}, {KeyCode::D, KeyCode::RightArrow}};
        m_Axes[1] = KeyAxis{0, 0, 0, {KeyCode::S, KeyCode::DownArrow}, {KeyCode::W, KeyCode::UpArrow}};
        Engine::Get().AddSystem(this);
    }
    ~InputSystem() override { Engine::Get().RemoveSystem(this); }

    // Returns false when the event has to wait for the next frame.
    bool Apply(const QueuedEvent& e);
    bool ApplyPointer(const QueuedEvent& e);
    bool ApplyTouch(const QueuedEvent& e);
    bool ApplyKey(const QueuedEvent& e);
    int FindTouch(int finger) const {
        for (int i = 0; i < m_TouchCount; ++i)
            if (m_Touches[i].fingerId == finger) return i;
        return -1;
    }
    bool FingerBlocked(int finger) const {
        for (int i = 0; i < m_BlockedCount; ++i)
            if (m_Blocked[i] == finger) return true;
        return false;
    }
    // When the list is full, all fingers are held back instead, so no finger's later events can
    // overtake its waiting one.
    void BlockFinger(int finger) {
        if (m_BlockedCount < kMaxTouches * 2) m_Blocked[m_BlockedCount++] = finger;
        else m_AllFingersBlocked = true;
    }

    std::vector<QueuedEvent> m_Queue;
    std::vector<QueuedEvent> m_Work;
    ButtonState m_Keys[kKeyCount];
    ButtonState m_Mouse[kMouseButtons];
    Vector2 m_Pointer, m_PointerDelta;
    bool m_MousePresent = false;
    Touch m_Touches[kMaxTouches];
    int m_TouchCount = 0;
    // Meaningful only while m_PrimaryActive is true; lifting the finger leaves the old id here.
    int m_PrimaryFinger = -1;
    bool m_PrimaryActive = false;
    KeyAxis m_Axes[2];
    // Per frame: controls whose later events wait for the next frame.
    bool m_PointerBlocked = false;
    int m_Blocked[kMaxTouches * 2] = {};
    int m_BlockedCount = 0;
    bool m_AllFingersBlocked = false;
    bool m_QueueFullReported = false;
    std::vector<std::string> m_Reported;
};

// Runs in a fixed order: clear last frame's edges, drop finished touches, apply events, then
// derive pointer delta and axes from the result.
void InputSystem::ApplyFrame(float dt) {
    for (auto& k : m_Keys) k.down = k.up = false;
    for (auto& b : m_Mouse) b.down = b.up = false;
    // Touches that ended last frame are gone; the rest stand still until an event moves them.
    int w = 0;
    for (int i = 0; i < m_TouchCount; ++i) {
        // Closes the gaps in place while keeping the order; w does not pass i, so no unread touch
        // is overwritten.
        Touch t = m_Touches[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2{};
        m_Touches[w++] = t;
    }
    m_TouchCount = w;
    const Vector2 pointerBefore = m_Pointer;

    m_PointerBlocked = false;
    m_BlockedCount = 0;
    m_AllFingersBlocked = false;
    m_QueueFullReported = false;
    // Events that must wait go back into the (now empty) queue ahead of anything fed later.
    m_Work.clear();
    // The swap lets waiting events be pushed into m_Queue while m_Work is being walked, and reuses
    // both buffers.
    m_Work.swap(m_Queue);
    // For one key, down, up, down fed together take three frames, one change in each, still in
    // order.
    for (const QueuedEvent& e : m_Work)
        if (!Apply(e)) m_Queue.push_back(e);
    m_Work.clear();

    // Covers all pointer movement of the frame, including a jump to a newly pressed finger.
    m_PointerDelta = m_Pointer - pointerBefore;

    for (auto& a : m_Axes) {
        a.gamepad = a.gamepadNext;
        const float raw = RawKeys(a);
        if (raw != 0) {
            if (a.value * raw < 0) a.value = 0;  // reversing starts from rest
            // With a frame of 0.1 s a held key moves the axis from 0 to 0.3, then to 0.6.
            // MoveTowards stops at the target, so a long frame does not overshoot.
            a.value = Mathf::MoveTowards(a.value, raw, kAxisSensitivity * dt);
        } else {
            a.value = Mathf::MoveTowards(a.value, 0.0f, kAxisGravity * dt);
        }
    }
}

bool InputSystem::Apply(const QueuedEvent& e) {
    switch (e.type) {
        case EventType::PointerDown:
        case EventType::PointerMove:
        case EventType::PointerUp: return ApplyPointer(e);
        case EventType::TouchBegin:
        case EventType::TouchMove:
        case EventType::TouchEnd:
        case EventType::TouchCancel: return ApplyTouch(e);
        case EventType::KeyDown:
        case EventType::KeyUp: return ApplyKey(e);
    }
    return true;
}

bool InputSystem::ApplyPointer(const QueuedEvent& e) {
    // The pointer blocks as a whole, unlike keys: its buttons share one position, so letting a
    // later move through would put the waiting click in the wrong place.
    if (m_PointerBlocked) return false;
    if (!m_MousePresent) {
        // A real mouse takes over the pointer from the touch screen. A press the finger holds is
        // released first, and the mouse's own events start the frame after.
        if (m_PrimaryActive && m_Mouse[0].held) {
            m_PointerBlocked = true;
            // The finger pressed or changed the button in this very frame, so the release has to
            // wait. The mouse is not yet marked present, which brings the next frame back to this
            // branch: press in frame 1, release in frame 2, mouse events in frame 3.
            if (m_Mouse[0].Changed()) return false;
            m_Mouse[0].held = false;
            m_Mouse[0].up = true;
            m_PrimaryActive = false;
            m_MousePresent = true;
            return false;
        }
        m_MousePresent = true;
        m_PrimaryActive = false;
    }
    if (e.type == EventType::PointerMove) {
        m_Pointer = e.position;
        return true;
    }
    // The index was checked by ValidButton before the event was queued.
    ButtonState& b = m_Mouse[e.id];
    const bool press = e.type == EventType::PointerDown;
    if (b.Changed()) {  // second change this frame: it and every later pointer event wait
        m_PointerBlocked = true;
        return false;
    }
    if (b.held == press) {  // repeated press or release of a button not held: only the position counts
        m_Pointer = e.position;
        return true;
    }
    m_Pointer = e.position;
    b.held = press;
    (press ? b.down : b.up) = true;
    return true;
}

bool InputSystem::ApplyTouch(const QueuedEvent& e) {
    // An earlier event of this finger is waiting; applying this one now would reverse their order.
    if (m_AllFingersBlocked || FingerBlocked(e.id)) return false;
    const int index = FindTouch(e.id);
    Touch* t = index >= 0 ? &m_Touches[index] : nullptr;
    // Once a mouse has been seen, touches are still tracked but no longer move the pointer, until
    // Clear.
    const bool drivesPointer = !m_MousePresent;

    if (e.type == EventType::TouchBegin) {
        if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) {
            BlockFinger(e.id);  // the same finger again: the new touch starts next frame
            return false;
        }
        if (t) {
            Log::Warning("InputFeed: TouchBegin for finger " + std::to_string(e.id) + ", which is already down; ignored");
            return true;
        }
        const bool becomesPrimary = drivesPointer && !m_PrimaryActive;
        // Button 0 already changed in this frame, for instance because the previous primary finger
        // lifted. Pressing it again now would show down and up together, so the new touch waits.
        if (becomesPrimary && m_Mouse[0].Changed()) {
            BlockFinger(e.id);
            return false;
        }
        // Touches that ended in this frame still hold their places until the next one. Later
        // events of an ignored finger end in the "not down" warning.
        if (m_TouchCount >= kMaxTouches) {
            Log::Error("InputFeed: more than 16 touches at once; finger " + std::to_string(e.id) + " ignored");
            return true;
        }
        m_Touches[m_TouchCount++] = Touch{e.id, e.position, Vector2{}, TouchPhase::Began};
        if (becomesPrimary) {
            m_PrimaryActive = true;
            m_PrimaryFinger = e.id;
            m_Pointer = e.position;
            m_Mouse[0].held = true;
            m_Mouse[0].down = true;
        }
        return true;
    }

    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
        if (t) {  // after this finger's end: belongs with a touch that starts next frame
            BlockFinger(e.id);
            return false;
        }
        Log::Warning("InputFeed: finger " + std::to_string(e.id) + " is not down; event ignored");
        return true;
    }
    const bool primary = m_PrimaryActive && m_PrimaryFinger == e.id;
    if (e.type == EventType::TouchMove) {
        // Adds up several moves in a frame: from x 10 to 12 to 15 gives a delta of 5.
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        // A touch that began in this frame keeps its Began phase even when it moves, so readers do
        // not miss the start.
        if (t->phase == TouchPhase::Stationary && t->deltaPosition.SqrMagnitude() > 0) t->phase = TouchPhase::Moved;
        if (primary) m_Pointer = e.position;
        return true;
    }
    // End or cancel: a touch that began this frame keeps its Began phase for this frame.
    if (t->phase == TouchPhase::Began) {
        BlockFinger(e.id);
        return false;
    }
    t->deltaPosition += e.position - t->position;
    t->position = e.position;
    t->phase = e.type == EventType::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
    if (primary) {
        // Other fingers still down do not take over the pointer; the next new touch does.
        m_PrimaryActive = false;
        m_Pointer = e.position;
        m_Mouse[0].held = false;
        m_Mouse[0].up = true;
    }
    return true;
}

bool InputSystem::ApplyKey(const QueuedEvent& e) {
    ButtonState& k = m_Keys[e.id];
    const bool press = e.type == EventType::KeyDown;
    // No block list is needed: the flag stays set for the rest of the frame, so later events of
    // this key wait as well, while other keys go on.
    if (k.Changed()) return false;     // second change this frame: it and later ones wait
    if (k.held == press) return true;  // key repeat, or a release of a key not held
    k.held = press;
    (press ? k.down : k.up) = true;
    return true;
}

InputSystem& Sys() { return InputSystem::Get(); }

// Registered at load time, so it never joins the system list while the engine is walking it (a first
// use from inside another system's hook would otherwise skip or repeat a hook for one frame).
[[maybe_unused]] const bool g_InputRegistered = (InputSystem::Get(), true);

bool ValidButton(int button, const char* call) {
    if (button >= 0 && button < kMouseButtons) return true;
    Log::Error(std::string(call) + ": mouse button " + std::to_string(button) + " does not exist (0, 1 or 2)");
    return false;
}

// Code 0 is refused too, so the first place in the key table is not reachable through these calls.
bool ValidKey(KeyCode key, const char* call) {
    const int k = static_cast<int>(key);
    if (k > 0 && k < kKeyCount) return true;
    Log::Error(std::string(call) + ": no such key (" + std::to_string(k) + ")");
    return false;
}

// Also catches NaN and infinity, which would otherwise spread into the pointer and its delta.
bool ValidPosition(Vector2 p, const char* call) {
    if (SaneCoordinate(p)) return true;
    Log::Error(std::string("InputFeed::") + call + ": position (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
               ") is not a screen position; event dropped");
    return false;
}

// Named buttons and which controls press them.
struct ButtonQuery {
    bool found = false;
    bool down = false, held = false, up = false;
};

// Merges the controls bound to a name. An unknown name is reported once and reads as not pressed.
ButtonQuery QueryButton(std::string_view name) {
    ButtonQuery q;
    auto add = [&q](const ButtonState& s) {
        q.down |= s.down;
        q.held |= s.held;
        q.up |= s.up;
    };
    InputSystem& s = Sys();
    if (name == "Jump") {
        q.found = true;
        add(s.Key(KeyCode::Space));
    } else if (name == "Fire1") {
        q.found = true;
        add(s.Mouse(0));
        add(s.Key(KeyCode::LeftControl));
    } else {
        s.ReportUnknown("button", name);
    }
    // Released only when no control of the button is still held.
    if (q.held) q.up = false;
    return q;
}

}  // namespace

// ---- Input ----

bool Input::GetMouseButtonDown(int b) { return ValidButton(b, "Input::GetMouseButtonDown") && Sys().Mouse(b).down; }
bool Input::GetMouseButton(int b) { return ValidButton(b, "Input::GetMouseButton") && Sys().Mouse(b).held; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b, "Input::GetMouseButtonUp") && Sys().Mouse(b).up; }
Vector3 Input::MousePosition() { return Vector3(Sys().Pointer()); }
bool Input::MousePresent() { return Sys().MousePresent(); }

int Input::TouchCount() { return Sys().TouchCount(); }
// Returns a copy, so it does not follow the touch in later frames. A bad index gives a default
// Touch after logging an error.
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= Sys().TouchCount()) {
        Log::Error("Input::GetTouch: index " + std::to_string(index) + " is out of range (" +
                   std::to_string(Sys().TouchCount()) + " touches)");
        return Touch{};
    }
    return Sys().TouchAt(index);
}
namespace {
// A plain setting outside InputSystem, so Clear and engine resets leave it alone.
bool g_TouchSupported = true;
}
bool Input::TouchSupported() { return g_TouchSupported; }

bool Input::GetKeyDown(KeyCode k) { return ValidKey(k, "Input::GetKeyDown") && Sys().Key(k).down; }
bool Input::GetKey(KeyCode k) { return ValidKey(k, "Input::GetKey") && Sys().Key(k).held; }
bool Input::GetKeyUp(KeyCode k) { return ValidKey(k, "Input::GetKeyUp") && Sys().Key(k).up; }

float Input::GetAxis(std::string_view name) {
    InputSystem& s = Sys();
    switch (AxisFromName(name)) {
        case AxisId::Horizontal:
        case AxisId::Vertical: {
            const KeyAxis& a = s.Axis(AxisFromName(name));
            // The stronger source wins and a tie goes to the keys: keys at 0.3 with the stick at
            // -0.8 give -0.8.
            return std::fabs(a.gamepad) > std::fabs(a.value) ? a.gamepad : a.value;
        }
        // Pointer axes are not smoothed, so GetAxis and GetAxisRaw give the same value for them.
        case AxisId::MouseX: return s.PointerDelta().x * kMouseAxisScale;
        case AxisId::MouseY: return s.PointerDelta().y * kMouseAxisScale;
        case AxisId::Unknown: break;
    }
    s.ReportUnknown("axis", name);
    return 0;
}

float Input::GetAxisRaw(std::string_view name) {
    InputSystem& s = Sys();
    switch (AxisFromName(name)) {
        case AxisId::Horizontal:
        case AxisId::Vertical: {
            const KeyAxis& a = s.Axis(AxisFromName(name));
            const float keys = s.RawKeys(a);
            // Keys win over the stick whatever its strength; opposite keys cancel to 0 and let the
            // stick through.
            return keys != 0 ? keys : a.gamepad;
        }
        case AxisId::MouseX: return s.PointerDelta().x * kMouseAxisScale;
        case AxisId::MouseY: return s.PointerDelta().y * kMouseAxisScale;
        case AxisId::Unknown: break;
    }
    s.ReportUnknown("axis", name);
    return 0;
}

bool Input::GetButtonDown(std::string_view name) { return QueryButton(name).down; }
bool Input::GetButton(std::string_view name) { return QueryButton(name).held; }
bool Input::GetButtonUp(std::string_view name) { return QueryButton(name).up; }

// ---- InputFeed ----

namespace {
InputFeed::Observer g_Observer = nullptr;

// The observer is told at the time of the feed, before the event is applied, and does not hear of
// events that failed validation.
void Tell(InputFeedEvent::Kind kind, int id, Vector2 p, float value = 0) {
    if (g_Observer) g_Observer(InputFeedEvent{kind, id, p, value});
}
}  // namespace

void InputFeed::SetObserver(Observer observer) { g_Observer = observer; }

void InputFeed::PointerDown(Vector2 p, int button) {
    // The button is checked first, so a call with both values wrong logs just the button error.
    if (!ValidButton(button, "InputFeed::PointerDown") || !ValidPosition(p, "PointerDown")) return;
    Sys().Queue(EventType::PointerDown, button, p);
    Tell(InputFeedEvent::Kind::PointerDown, button, p);
}
void InputFeed::PointerMove(Vector2 p) {
    if (!ValidPosition(p, "PointerMove")) return;
    // A move belongs to no button, so the id is a filler that ApplyPointer does not read for
    // moves.
    Sys().Queue(EventType::PointerMove, 0, p);
    Tell(InputFeedEvent::Kind::PointerMove, 0, p);
}
void InputFeed::PointerUp(Vector2 p, int button) {
    if (!ValidButton(button, "InputFeed::PointerUp") || !ValidPosition(p, "PointerUp")) return;
    Sys().Queue(EventType::PointerUp, button, p);
    Tell(InputFeedEvent::Kind::PointerUp, button, p);
}
void InputFeed::TouchBegin(int id, Vector2 p) {
    if (!ValidPosition(p, "TouchBegin")) return;
    Sys().Queue(EventType::TouchBegin, id, p);
    Tell(InputFeedEvent::Kind::TouchBegin, id, p);
}
void InputFeed::TouchMove(int id, Vector2 p) {
    if (!ValidPosition(p, "TouchMove")) return;
    Sys().Queue(EventType::TouchMove, id, p);
    Tell(InputFeedEvent::Kind::TouchMove, id, p);
}
void InputFeed::TouchEnd(int id, Vector2 p) {
    if (!ValidPosition(p, "TouchEnd")) return;
    Sys().Queue(EventType::TouchEnd, id, p);
    Tell(InputFeedEvent::Kind::TouchEnd, id, p);
}
void InputFeed::TouchCancel(int id, Vector2 p) {
    if (!ValidPosition(p, "TouchCancel")) return;
    Sys().Queue(EventType::TouchCancel, id, p);
    Tell(InputFeedEvent::Kind::TouchCancel, id, p);
}
void InputFeed::KeyDown(KeyCode k) {
    if (!ValidKey(k, "InputFeed::KeyDown")) return;
    Sys().Queue(EventType::KeyDown, static_cast<int>(k), {});
    Tell(InputFeedEvent::Kind::KeyDown, static_cast<int>(k), {});
}
void InputFeed::KeyUp(KeyCode k) {
    if (!ValidKey(k, "InputFeed::KeyUp")) return;
    Sys().Queue(EventType::KeyUp, static_cast<int>(k), {});
    Tell(InputFeedEvent::Kind::KeyUp, static_cast<int>(k), {});
}

// Sets a level rather than queuing an event: the last value fed before a frame counts, and it
// holds until another is fed or input is cleared.
void InputFeed::SetGamepadAxis(std::string_view axis, float value) {
    const AxisId id = AxisFromName(axis);
    if (id != AxisId::Horizontal && id != AxisId::Vertical) {
        Log::Error("InputFeed::SetGamepadAxis: no gamepad axis \"" + std::string(axis) +
                   "\" (Horizontal or Vertical); value dropped");
        return;
    }
    if (!std::isfinite(value)) {
        Log::Error("InputFeed::SetGamepadAxis: value for \"" + std::string(axis) + "\" is not a number; dropped");
        return;
    }
    Sys().Axis(id).gamepadNext = DeadZone(Mathf::Clamp(value, -1.0f, 1.0f));
    // The observer gets the value as it was fed, before clamping and the dead zone, with 0 for
    // Horizontal and 1 for Vertical.
    Tell(InputFeedEvent::Kind::Axis, id == AxisId::Horizontal ? 0 : 1, {}, value);
}

void InputFeed::SetTouchSupported(bool supported) { g_TouchSupported = supported; }

// Takes effect at once, not at the next frame. The observer stays installed and is not told.
void InputFeed::Clear() { Sys().Clear(); }

}  // namespace fl
