#pragma once
// Where input comes from: the window backend, or a test script. Every call queues an event; the
// queue is applied at the start of the next frame (Engine::Step), so Input answers stay fixed
// during a frame and "went down this frame" is exact.
//
// A press and a release of the same button (or a touch that begins and ends) queued for one frame
// are spread over two frames, down first, so no press is ever seen only half.
// Backends feed real mice only: mouse events a system makes up from touches would press twice.
// Positions are pixels, origin bottom-left (window backends flip their top-left y). Non-finite or absurd positions and axis values are
// dropped with an error naming the call.
#include <cstdint>
#include <string_view>

#include "engine/input/Input.h"
#include "engine/math/Vector2.h"

namespace fl {

// One accepted call into the feed, as a recorder sees it.
struct InputFeedEvent {
    enum class Kind : uint8_t {
        PointerDown, PointerMove, PointerUp, TouchBegin, TouchMove, TouchEnd, TouchCancel, KeyDown, KeyUp, Axis
    };
    Kind kind = Kind::PointerMove;
    int id = 0;  // button, finger, key code, or axis (0 "Horizontal", 1 "Vertical")
    Vector2 position;
    float value = 0;  // axis value as given
};

class InputFeed {
public:
    // Called with every call that passed the checks, in order (replays record through it); none by default.
    using Observer = void (*)(const InputFeedEvent&);
    static void SetObserver(Observer observer);

    static void PointerDown(Vector2 position, int button = 0);
    static void PointerMove(Vector2 position);
    static void PointerUp(Vector2 position, int button = 0);

    static void TouchBegin(int fingerId, Vector2 position);
    static void TouchMove(int fingerId, Vector2 position);
    static void TouchEnd(int fingerId, Vector2 position);
    // The system took the finger away (a call came in, the app lost focus).
    static void TouchCancel(int fingerId, Vector2 position);

    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);

    // Gamepad stick for "Horizontal" or "Vertical", -1..1 (values outside are clamped).
    static void SetGamepadAxis(std::string_view axis, float value);

    // Whether the device has a touch screen (Input::TouchSupported); true unless the backend says otherwise.
    static void SetTouchSupported(bool supported);

    // Forgets queued events and every held key, button, touch and axis at once. Engine::Reset does it too.
    static void Clear();
};

}  // namespace fl
