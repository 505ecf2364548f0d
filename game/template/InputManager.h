#pragma once
// Turns the primary pointer into drag measures, updated once per frame: the drag since the press,
// the movement of this frame, a damped drag that fades after the finger stops, and the movement as
// a share of the screen width.
#include "engine/math/Vector3.h"
#include "game/core/Singleton.h"

class InputManager : public Singleton<InputManager> {
    FL_OBJECT(InputManager, Singleton<InputManager>)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Sensitivity", m_Sensitivity);
    }

    fl::Vector3 Drag() const { return m_Drag * m_Sensitivity; }
    // Sensitivity was applied once while accumulating and is applied again here.
    fl::Vector3 DampedDrag() const { return m_DampedDrag * m_Sensitivity; }
    fl::Vector3 DeltaDrag() const { return m_DeltaDrag * m_Sensitivity; }
    // This frame's movement over the screen width, then over 0.8; no sensitivity.
    fl::Vector3 RatioDrag() const;
    // Asked of the input module at the moment of the call.
    bool IsInputDown() const;
    fl::Vector3 TouchPosition() const;

    void Tick() override;

private:
    float m_Sensitivity = 1;
    fl::Vector3 m_Drag;
    fl::Vector3 m_DampedDrag;
    fl::Vector3 m_DeltaDrag;
    fl::Vector3 m_LastInputPosition;
    fl::Vector3 m_InputDownPosition;
};
