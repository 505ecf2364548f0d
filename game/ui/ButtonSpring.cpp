#include "game/ui/ButtonSpring.h"

#include <cmath>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/library/tween/Easing.h"
#include "game/library/tween/OrvaneTools.h"
#include "game/ui/UIButton.h"

FL_REGISTER(ButtonSpring)

using OrvaneLibrary::Core::OrvaneTools;
using OrvaneLibrary::Core::EasingTools::Easing;

// The listener is added once and idles while the spring is off, so others' listeners stay untouched.
void ButtonSpring::Wake() {
    auto* button = GetComponent<UIButton>();
    if (!button) {
        fl::Log::Error("ButtonSpring '" + GetSceneObject()->Name() + "' has no UIButton beside it", this);
        return;
    }
    // Known by its id, which fits the listener's small buffer (a handle would not): a spring gone
    // is no longer found.
    const int id = InstanceId();
    button->OnMouseClick.AddListener([id](UIButton* b) {
        if (auto* s = dynamic_cast<ButtonSpring*>(fl::Object::FindByInstanceId(id)); s && s->m_Listening) s->Spring(b);
    });
}

void ButtonSpring::OnEnabled() { m_Listening = true; }
void ButtonSpring::OnDisabled() { m_Listening = false; }

void ButtonSpring::Spring(UIButton* i_Button) {
    if (!i_Button) return;
    const fl::Vector3 rest = i_Button->RestingScale();
    const float over = std::isfinite(Overshoot) && Overshoot > 0 ? Overshoot : 1.08f;
    const float half = (std::isfinite(Duration) && Duration > 0 ? Duration : 0.22f) / 2;
    OrvaneTools::Bounce(GetTransform(), rest * over, rest, half, half, 0, &Easing::EaseOutQuad);
}
