/*
 * Animates a mesh renderer's material colour and builds gradient materials for images, sprites or
 * a caller. The colour operation looks up its material while it is constructed and then leaves the
 * stepping to its base. Both gradient builders resolve the shader in their constructors, turn
 * colour keys into colours and even anchors, and pass them to the same property setter. They
 * differ in pace: one spreads the keys over frames and assigns the result, the other does all in
 * one call.
 */
#include "game/library/tween/MaterialActions.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

namespace OrvaneLibrary::Core::Actions {

namespace {
// Null covers two cases: a target that is not live, which is passed over silently here, and an
// object without a mesh renderer, which is logged.
fl::Material* OwnMaterialOf(fl::Transform* t) {
    if (!fl::IsLive(t)) return nullptr;
    auto* renderer = t->GetSceneObject()->GetComponent<fl::MeshRenderer>();
    if (!renderer) {
        fl::Log::Error("ColorMaterial: \"" + t->GetSceneObject()->Name() +
                       "\" has no mesh renderer; there is no material colour to animate");
        return nullptr;
    }
    return renderer->Material();
}
}  // namespace

// ColorMaterial

ColorMaterial::ColorMaterial(fl::Transform* _target, fl::Color _endValue, float _duration, float _delay,
                             EaseMethod _easingMethod, Callback _onComplete)
    : ValueOperation(OwnMaterialOf(_target), fl::Color::White(), _endValue, _duration, _delay, std::move(_easingMethod),
                     std::move(_onComplete)) {
    // The material is reachable as target only once the base is built, so the base first gets
    // white as a filler and the real start colour is read here. Without a material white stays.
    startValue = target ? target->Color() : fl::Color::White();
}

void ColorMaterial::Write(const Run& r, float e) { r.target->SetColor(fl::Color::Lerp(r.from, r.to, e)); }

// Writes the end colour itself, so the final colour does not depend on what the ease returns at 1.
void ColorMaterial::Finish() { target->SetColor(endValue); }

// Gradient helpers

namespace Gradients {

const char* ShaderName(GradientType type) {
    switch (type) {
        case GradientType::LinearAlpha: return "Brenic/Sprites/LinearAlphaGradient";
        case GradientType::Linear: return "Brenic/Sprites/LinearGradient";
        case GradientType::RadialAlpha: return "Brenic/Sprites/RadialAlphaGradient";
    }
    return "";
}

// An unknown type is caught before the shader lookup; who only names the caller in the log.
const fl::Shader* FindShader(GradientType type, const char* who) {
    const char* name = ShaderName(type);
    if (*name == '\0') {
        fl::Log::Error(std::string(who) + ": gradient type " + std::to_string(static_cast<int>(type)) +
                       " is none of LinearAlpha, Linear, RadialAlpha; no gradient material can be made");
        return nullptr;
    }
    return fl::Shader::Find(name);
}

float ColorAnchor(size_t i, size_t count) {
    // One key would divide 0 by 0.
    if (count < 2) return 0.0f;
    // Both ends are included, hence count - 1: five keys sit at 0, 0.25, 0.5, 0.75 and 1.
    return static_cast<float>(i) / static_cast<float>(count - 1);
}

// The two counts come from colors and alphas, and no length is checked here, so each anchor list
// must be as long as its partner.
void Apply(fl::Material& material, const std::vector<fl::Color>& colors, const std::vector<float>& anchors,
           const std::vector<float>& alphas, const std::vector<float>& alphaAnchors) {
    material.SetColorArray("_Colors", colors);
    material.SetFloatArray("_ColorAnchors", anchors);
    material.SetFloatArray("_Alphas", alphas);
    material.SetFloatArray("_AlphaAnchors", alphaAnchors);
    material.SetInt("_ColorCount", static_cast<int>(colors.size()));
    material.SetInt("_AlphaCount", static_cast<int>(alphas.size()));
}

// Paired by index with DefaultAlphas, so both lists must keep the same length.
std::vector<float> DefaultAlphaAnchors() { return {0.0f, 0.3f, 0.5f, 0.7f, 1.0f}; }
std::vector<float> DefaultAlphas() { return {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}; }

}  // namespace Gradients

// GradientUI

GradientUI::GradientUI(fl::Image* _target, Gradient _gradient, GradientType gradientType, float _delay,
                       Callback _onComplete)
    : OrvaneOperation(nullptr),
      OnComplete(std::move(_onComplete)),
      target(_target),
      gradient(std::move(_gradient)),
      shader(Gradients::FindShader(gradientType, kName)),
      alphaAnchors(Gradients::DefaultAlphaAnchors()),
      alphas(Gradients::DefaultAlphas()),
      delay(_delay) {}

// Fills target2 and leaves target empty; Run tells the two kinds of target apart by that.
GradientUI::GradientUI(fl::SpriteRenderer* _target, Gradient _gradient, GradientType gradientType, float _delay,
                       Callback _onComplete)
    : OrvaneOperation(nullptr),
      OnComplete(std::move(_onComplete)),
      target2(_target),
      gradient(std::move(_gradient)),
      shader(Gradients::FindShader(gradientType, kName)),
      alphaAnchors(Gradients::DefaultAlphaAnchors()),
      alphas(Gradients::DefaultAlphas()),
      delay(_delay) {}

fl::Routine GradientUI::Execute() { return Run(Keep(*this)); }

// op is taken by value, so the coroutine frame holds a share of the operation and its members stay
// valid across the waits.
fl::Routine GradientUI::Run(std::shared_ptr<GradientUI> op) {
    if (op->delay > 0.0f) co_await fl::WaitSeconds{op->delay};
    // The shader's error was logged when the operation was built.
    if (!op->shader) co_return;
    std::vector<fl::Color> colors;
    std::vector<float> anchors;
    const size_t count = op->gradient.colorKeys.size();
    colors.reserve(count);
    anchors.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // The target can be destroyed during any wait, so it is tested again after each one.
        if (Lost(*op)) co_return;
        colors.push_back(op->gradient.colorKeys[i].color);
        anchors.push_back(Gradients::ColorAnchor(i, count));
        co_await fl::WaitNextFrame{};
    }
    // Tested before the material is created, so a target lost in the last wait leaves no unused
    // material behind. With no keys the loop is skipped and the material gets a colour count of 0.
    if (Lost(*op)) co_return;
    fl::Material* material = fl::Material::Create(op->shader);
    Gradients::Apply(*material, colors, anchors, op->alphas, op->alphaAnchors);
    if (fl::Image* image = op->target.Get()) {
        image->SetMaterial(material);
    } else if (fl::SpriteRenderer* sprite = op->target2.Get()) {
        sprite->SetSharedMaterial(material);
    }
    // Reached only after the material was set up; a missing shader or a lost target ends the
    // routine without the callback.
    if (op->OnComplete) op->OnComplete();
}

// GradientCreator

GradientCreator::GradientCreator(Gradient _gradient, GradientType gradientType)
    : gradient(std::move(_gradient)),
      shader(Gradients::FindShader(gradientType, "GradientCreator")),
      alphaAnchors(Gradients::DefaultAlphaAnchors()),
      alphas(Gradients::DefaultAlphas()) {}

fl::Routine GradientCreator::Execute() {
    co_await fl::WaitNextFrame{};
}

// Does the work of GradientUI::Run without waits or a target. Each call creates another material,
// so a caller that needs one should keep the result, and must expect null.
fl::Material* GradientCreator::ExecuteReturn() const {
    if (!shader) return nullptr;
    std::vector<fl::Color> colors;
    std::vector<float> anchors;
    const size_t count = gradient.colorKeys.size();
    colors.reserve(count);
    anchors.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        colors.push_back(gradient.colorKeys[i].color);
        anchors.push_back(Gradients::ColorAnchor(i, count));
    }
    fl::Material* material = fl::Material::Create(shader);
    Gradients::Apply(*material, colors, anchors, alphas, alphaAnchors);
    return material;
}

}  // namespace OrvaneLibrary::Core::Actions
