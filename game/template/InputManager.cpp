#include "game/template/InputManager.h"

#include "engine/core/Register.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"

FL_REGISTER(InputManager)

namespace {
constexpr int kPrimaryButton = 0;
// Share of the drag kept from one frame to the next.
constexpr float kDecay = 0.9f;
constexpr float kRatioScreenShare = 0.8f;
}  // namespace

fl::Vector3 InputManager::RatioDrag() const {
    const int width = fl::Screen::Width();
    // A screen without width (a window being resized away) has no share to give.
    if (width <= 0) return fl::Vector3::Zero();
    return m_DeltaDrag / static_cast<float>(width) / kRatioScreenShare;
}

bool InputManager::IsInputDown() const { return fl::Input::GetMouseButton(kPrimaryButton); }

fl::Vector3 InputManager::TouchPosition() const { return fl::Input::MousePosition(); }

void InputManager::Tick() {
    const fl::Vector3 position = fl::Input::MousePosition();
    if (fl::Input::GetMouseButtonDown(kPrimaryButton)) {
        m_InputDownPosition = position;
        m_LastInputPosition = position;
    }
    if (fl::Input::GetMouseButton(kPrimaryButton)) {
        m_Drag = position - m_InputDownPosition;
        m_DeltaDrag = position - m_LastInputPosition;
        m_DampedDrag += m_DeltaDrag * m_Sensitivity;
        m_LastInputPosition = position;
    }
    if (fl::Input::GetMouseButtonUp(kPrimaryButton)) m_DeltaDrag = fl::Vector3::Zero();
    m_Drag *= kDecay;
    m_DampedDrag *= kDecay;
}
