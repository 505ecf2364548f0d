#include "game/library/util/LightParameter.h"

#include <cmath>
#include <string>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/Light.h"

namespace OrvaneLibrary::Tools::Lights {

FL_REGISTER(LightParameter)

// The state of one cycled property, as references into the component's own fields, so the three
// properties share one piece of code.
template <class T>
struct LightParameter::Cycle {
    bool& modify;
    std::vector<T>& steps;
    float& duration;
    float& countdown;
    T& a;
    T& b;
    int& index;
    const char* field;    // for messages: the list's field name
    const char* oneStep;  // closing text when the cycle would have one step only
    const char* noStep;   // closing text when the list is empty without selectedIsFirst
    T (*get)(const fl::Light&);
    void (*set)(fl::Light&, const T&);
};

namespace {

bool UsableStep(const fl::Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}
// The light refuses negative or non-finite intensities and ranges.
bool UsableStep(float v) { return std::isfinite(v) && v >= 0; }

fl::Color Lerp(const fl::Color& x, const fl::Color& y, float t) { return fl::Color::Lerp(x, y, t); }
float Lerp(float x, float y, float t) { return fl::Mathf::Lerp(x, y, t); }

// The next transition: from steps[index] to the step after it, the last one wrapping to the first.
template <class T>
void Prepare(std::vector<T>& steps, T& a, T& b, int& index) {
    a = steps[static_cast<size_t>(index)];
    if (index == static_cast<int>(steps.size()) - 1) {
        b = steps[0];
        index = 0;
    } else {
        b = steps[static_cast<size_t>(index) + 1];
        ++index;
    }
}

}  // namespace

template <class T>
void LightParameter::StartCycle(Cycle<T> c) {
    if (!c.modify) return;
    const std::string lamp = "Lampe (" + GetSceneObject()->Name();
    const size_t needed = selectedIsFirst ? 1 : 2;
    if (c.steps.size() < needed) {
        fl::Log::Error(lamp + (c.steps.empty() && !selectedIsFirst ? c.noStep : c.oneStep), this);
        c.modify = false;
        return;
    }
    // Not a number of seconds a fade can last: the factor would be a division by zero or a NaN.
    if (!(c.duration > 0) || !std::isfinite(c.duration)) {
        fl::Log::Error("LightParameter on '" + GetSceneObject()->Name() + "': the duration for " + c.field +
                           " must be a positive number of seconds, got " + std::to_string(c.duration) +
                           "; this property does not cycle",
                       this);
        c.modify = false;
        return;
    }
    for (size_t i = 0; i < c.steps.size(); ++i) {
        if (UsableStep(c.steps[i])) continue;
        fl::Log::Error("LightParameter on '" + GetSceneObject()->Name() + "': " + c.field + "[" + std::to_string(i) +
                           "] is not a usable value; this property does not cycle",
                       this);
        c.modify = false;
        return;
    }
    c.index = 0;
    c.countdown = c.duration;
    if (selectedIsFirst) c.steps.insert(c.steps.begin(), c.get(*lightComponent));
    else c.set(*lightComponent, c.steps[0]);
    Prepare(c.steps, c.a, c.b, c.index);
}

template <class T>
void LightParameter::StepCycle(Cycle<T> c) {
    if (!c.modify) return;
    const float t = fl::Mathf::Clamp01(c.countdown / c.duration);
    c.set(*lightComponent, Lerp(c.b, c.a, t));
    if (c.countdown > 0) {
        c.countdown -= fl::Time::DeltaTime();
    } else {
        Prepare(c.steps, c.a, c.b, c.index);
        c.countdown = c.duration;
    }
}

LightParameter::Cycle<fl::Color> LightParameter::ColorCycle() {
    return {modifyColor,
            colors,
            timeColor,
            countTimeColor,
            colorA,
            colorB,
            colorIndex,
            "colors",
            ") : Une seule couleur est sélectionnée",
            ") : Aucune couleur sélectionnée",
            [](const fl::Light& l) { return l.Color(); },
            [](fl::Light& l, const fl::Color& v) { l.SetColor(v); }};
}

LightParameter::Cycle<float> LightParameter::IntensityCycle() {
    return {modifyIntensity,
            intensities,
            timeIntensity,
            countTimeIntensity,
            intensityA,
            intensityB,
            intensityIndex,
            "intensities",
            ") : Une seule intensité est sélectionnée",
            ") : Aucune intensité sélectionnée",
            [](const fl::Light& l) { return l.Intensity(); },
            [](fl::Light& l, const float& v) { l.SetIntensity(v); }};
}

LightParameter::Cycle<float> LightParameter::RangeCycle() {
    return {modifyRange,
            ranges,
            timeRange,
            countTimeRange,
            rangeA,
            rangeB,
            rangeIndex,
            "ranges",
            ") : Une seule range est sélectionnée",
            ") : Aucune range sélectionnée",
            [](const fl::Light& l) { return l.Range(); },
            [](fl::Light& l, const float& v) { l.SetRange(v); }};
}

void LightParameter::Wake() {
    lightComponent = GetComponent<fl::Light>();
    if (!lightComponent) lightComponent = GetSceneObject()->AddComponent<fl::Light>();
}

void LightParameter::Begin() {
    lightComponent = GetComponent<fl::Light>();
    if (!lightComponent) {
        fl::Log::Error("LightParameter on '" + GetSceneObject()->Name() + "': its Light is gone", this);
        modifyColor = modifyIntensity = modifyRange = false;
        return;
    }
    StartCycle(ColorCycle());
    StartCycle(IntensityCycle());
    StartCycle(RangeCycle());
}

void LightParameter::Tick() {
    // A light removed on its own leaves nothing to drive.
    if (!lightComponent) return;
    StepCycle(ColorCycle());
    StepCycle(IntensityCycle());
    StepCycle(RangeCycle());
}

}  // namespace OrvaneLibrary::Tools::Lights
