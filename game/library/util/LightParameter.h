#pragma once
// Makes the light on the same object cycle smoothly through lists of colours, intensities and ranges:
// each step fades to the next over its duration, and the last step fades back to the first.
// Lists that are too short are reported once (in French) and only that property stops cycling.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace fl {
class Light;
}

namespace OrvaneLibrary::Tools::Lights {

class LightParameter : public fl::Behaviour {
    FL_OBJECT(LightParameter, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("selectedIsFirst", selectedIsFirst);
        v("modifyColor", modifyColor);
        v("colors", colors);
        v("timeColor", timeColor);
        v("modifyIntensity", modifyIntensity);
        v("intensities", intensities);
        v("timeIntensity", timeIntensity);
        v("modifyRange", modifyRange);
        v("ranges", ranges);
        v("timeRange", timeRange);
    }

    // Adds a Light when the object has none.
    void Wake() override;
    void Begin() override;
    void Tick() override;

private:
    template <class T>
    struct Cycle;
    template <class T>
    void StartCycle(Cycle<T> c);
    template <class T>
    void StepCycle(Cycle<T> c);
    Cycle<fl::Color> ColorCycle();
    Cycle<float> IntensityCycle();
    Cycle<float> RangeCycle();

    // Editor data. With selectedIsFirst the light's own value is put in front of each list at start.
    bool selectedIsFirst = false;
    bool modifyColor = false;
    std::vector<fl::Color> colors;
    float timeColor = 1;
    bool modifyIntensity = false;
    std::vector<float> intensities;
    float timeIntensity = 1;
    bool modifyRange = false;
    std::vector<float> ranges;
    float timeRange = 1;

    // Run-time state: seconds left in each transition, its start (A) and end (B) values, and the
    // index of the next transition's start value.
    float countTimeColor = 0;
    float countTimeIntensity = 0;
    float countTimeRange = 0;
    fl::Color colorA, colorB;
    float intensityA = 0, intensityB = 0;
    float rangeA = 0, rangeB = 0;
    int colorIndex = 0;
    int intensityIndex = 0;
    int rangeIndex = 0;
    fl::Ref<fl::Light> lightComponent;
};

}  // namespace OrvaneLibrary::Tools::Lights
