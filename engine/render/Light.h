#pragma once
// A light for the lit shader: directional (along the transform's forward axis) or point (at the
// transform's position, fading out at Range).
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace fl {

enum class LightType { Directional, Point };

class Light : public Behaviour {
    FL_OBJECT(Light, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Type", m_Type);
        v("Color", m_Color);
        v("Intensity", m_Intensity);
        v("Range", m_Range);
    }

    LightType Type() const { return m_Type; }
    void SetType(LightType t) { m_Type = t; }
    const fl::Color& Color() const { return m_Color; }
    void SetColor(const fl::Color& c) { m_Color = c; }
    float Intensity() const { return m_Intensity; }
    // Negative or non-finite values are refused with an error.
    void SetIntensity(float v);
    float Range() const { return m_Range; }
    void SetRange(float v);

    // World direction the light travels (directional lights).
    Vector3 Direction() const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    LightType m_Type = LightType::Directional;
    fl::Color m_Color = fl::Color::White();
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
};

}  // namespace fl
