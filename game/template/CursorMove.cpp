/*
 * Each frame the image is placed from the pointer, then tilted by button 0, then coloured by
 * Space.
 */
#include "game/template/CursorMove.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"

FL_REGISTER(CursorMove)

void CursorMove::Tick() {
    fl::Transform* t = GetTransform();
    const fl::Vector3 pointer = fl::Input::MousePosition();
    // y is subtracted: with the pointer at (100, 200), x 10 and y 20 give (110, 180).
    t->SetPosition({pointer.x + x, pointer.y - y, 0});
    t->SetEulerAngles({0, 0, fl::Input::GetMouseButton(0) ? 40.0f : 0.0f});
    fl::Image* image = GetComponent<fl::Image>();
    if (!image) return;
    // Position and tilt are already set here, so a short colour list costs only the colouring.
    if (c.size() < 2) {
        if (!m_Warned) fl::Log::Error("CursorMove '" + GetSceneObject()->Name() + "' needs two colours in c, has " + std::to_string(c.size()), this);
        m_Warned = true;
        return;
    }
    image->SetColor(fl::Input::GetKey(fl::KeyCode::Space) ? c[1] : c[0]);
}
