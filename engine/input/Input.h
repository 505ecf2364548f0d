#pragma once
// What the player does, read by game code. Values change only at the start of a frame (see
// InputFeed.h), so "went down this frame" is true for exactly one frame per press.
//
// Pointer positions are in pixels with the origin at the bottom-left of the screen. When no mouse has
// been seen, the first finger on the screen drives the primary pointer (mouse button 0 and
// MousePosition()), so pointer code works unchanged on touch screens.
//
// Named axes: "Horizontal" (A/D, left/right arrows, gamepad) and "Vertical" (S/W, down/up arrows,
// gamepad) move toward the pressed direction at 3 units per second and fall back to 0 at 3 units per
// second, jumping to 0 first when the direction reverses; GetAxisRaw gives -1, 0 or 1 for keys, or the
// gamepad stick past its dead zone. "Mouse X" and "Mouse Y" are the pointer movement of this frame
// (pixels times 0.1). Named buttons: "Jump" (Space) and "Fire1" (mouse button 0, Left Control).
#include <string_view>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace fl {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin bottom-left
    Vector2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Buttons 0 (left / primary), 1 (right), 2 (middle).
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels, origin bottom-left, z = 0.
    static Vector3 MousePosition();
    // True once a mouse has sent anything since the last clear; until then touch drives the pointer.
    static bool MousePresent();

    static int TouchCount();
    // Touches are listed in the order the fingers went down. Out of range: an error and a default touch.
    static Touch GetTouch(int index);
    static bool TouchSupported();

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // "Horizontal", "Vertical", "Mouse X", "Mouse Y". Unknown names: an error (once per name) and 0.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);

    // "Jump", "Fire1". Unknown names: an error (once per name) and false.
    static bool GetButtonDown(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonUp(std::string_view name);
};

}  // namespace fl
