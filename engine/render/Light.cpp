/*
 * Keeps the render system's set of lights in step with the enabled state, and stores brightness
 * and reach after checking them, so a refused value leaves the previous one in force.
 */
#include "engine/render/Light.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/render/RenderSystem.h"

namespace fl {

FL_REGISTER(Light)

void Light::SetIntensity(float v) {
    // NaN < 0 is false, so the sign test alone would let NaN through.
    if (!std::isfinite(v) || v < 0) {
        Log::Error("Light.Intensity: " + std::to_string(v) + " must be 0 or more", this);
        return;
    }
    m_Intensity = v;
}

void Light::SetRange(float v) {
    if (!std::isfinite(v) || v < 0) {
        Log::Error("Light.Range: " + std::to_string(v) + " must be 0 or more", this);
        return;
    }
    m_Range = v;
}

Vector3 Light::Direction() const { return GetTransform() ? GetTransform()->Forward() : Vector3::Forward(); }

void Light::OnEnabled() { RenderSystem::Get().AddLight(this); }
void Light::OnDisabled() { RenderSystem::Get().RemoveLight(this); }

}  // namespace fl
