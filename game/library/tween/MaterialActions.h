#pragma once
// Operations on materials: the main colour of a mesh renderer's own material, and the two builders
// of a gradient-shader material (one puts it on an image or sprite over a few frames, one returns it).
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "game/library/tween/Gradient.h"
#include "game/library/tween/OrvaneOperation.h"
#include "game/library/tween/ValueOperation.h"

namespace OrvaneLibrary::Core::Actions {

// Main colour of the material instance of the mesh renderer on the target's object (the renderer's
// own copy, so others sharing the material are left alone), eased fraction limited to 0..1. Without
// a mesh renderer the operation logs an error and its routine ends at once.
class ColorMaterial : public ValueOperation<ColorMaterial, fl::Material, fl::Color> {
public:
    ColorMaterial(fl::Transform* _target, fl::Color _endValue, float _duration, float _delay,
                  EaseMethod _easingMethod = nullptr, Callback _onComplete = nullptr);

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "ColorMaterial";
    static void Write(const Run& r, float e);
    void Finish();
};

namespace Gradients {
enum class GradientType { LinearAlpha = 0, Linear = 1, RadialAlpha = 2 };

// The shader name of a type; "" for a value outside the three.
const char* ShaderName(GradientType type);
// The gradient shader of a type, or none with an error naming the value.
const fl::Shader* FindShader(GradientType type, const char* who);
// Anchor of key i of count: evenly spaced from 0 to 1; a single key sits at 0.
float ColorAnchor(size_t i, size_t count);
// Sets the six gradient properties, in the shaders' order.
void Apply(fl::Material& material, const std::vector<fl::Color>& colors, const std::vector<float>& anchors,
           const std::vector<float>& alphas, const std::vector<float>& alphaAnchors);
// The fixed alpha ramp.
std::vector<float> DefaultAlphaAnchors();
std::vector<float> DefaultAlphas();
}  // namespace Gradients

// Builds a gradient material and puts it on a UI image or a sprite renderer: after the delay one
// colour key is taken per frame, and in the frame after the last the material is set up, put on
// the target and the callback runs. The material is made anew each run and kept by the asset
// database. No ease.
class GradientUI : public OrvaneOperation, public IOrvaneOperation {
public:
    using GradientType = Gradients::GradientType;

    GradientUI(fl::Image* _target, Gradient _gradient, GradientType gradientType, float _delay,
               Callback _onComplete = nullptr);
    GradientUI(fl::SpriteRenderer* _target, Gradient _gradient, GradientType gradientType, float _delay,
               Callback _onComplete = nullptr);
    fl::Routine Execute() override;

private:
    friend class Core::OrvaneOperation;
    static constexpr const char* kName = "GradientUI";
    static fl::Routine Run(std::shared_ptr<GradientUI> op);
    bool TargetLive() const { return target || target2; }

    Callback OnComplete;
    const fl::Ref<fl::Image> target;
    const fl::Ref<fl::SpriteRenderer> target2;
    const Gradient gradient;
    const fl::Shader* const shader;
    const std::vector<float> alphaAnchors;
    const std::vector<float> alphas;
    const float delay;
};

// Builds a gradient material at once (ExecuteReturn); Execute() only waits a frame.
class GradientCreator : public IOrvaneOperation {
public:
    using GradientType = Gradients::GradientType;

    GradientCreator(Gradient _gradient, GradientType gradientType);
    fl::Routine Execute() override;
    // The material, kept by the asset database and owned by the caller; none, with an error, when
    // the type names no shader.
    fl::Material* ExecuteReturn() const;

private:
    const Gradient gradient;
    const fl::Shader* const shader;
    const std::vector<float> alphaAnchors;
    const std::vector<float> alphas;
};

}  // namespace OrvaneLibrary::Core::Actions
