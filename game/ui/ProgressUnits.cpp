/*
 * Holds the stateless helpers behind the progress widgets. At start-up a widget looks up its parts
 * with FindFill and FindUnits and hands them to Dress; each new value then goes through Accept
 * before Show turns it into text. Missing parts travel as null pointers, which Dress and Show
 * skip.
 */
#include "game/ui/ProgressUnits.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/library/util/ObjectExtensions.h"

void ProgressUnits::Format(float value, bool percentMode, char (&out)[16]) {
    // Widget values are 0..1 already; the clamp keeps the text short for any caller.
    const int hundredths = static_cast<int>(std::lround(static_cast<double>(fl::Mathf::Clamp01(value)) * 100.0));
    if (percentMode) {
        std::snprintf(out, sizeof out, "%d%%", hundredths);
        return;
    }
    const char* point = std::localeconv()->decimal_point;
    // Whole part and remainder are printed apart, padded to two digits: 5 gives "0.05" and 100
    // gives "1.00". A locale with an empty separator gets a dot.
    std::snprintf(out, sizeof out, "%d%s%02d", hundredths / 100, point && *point ? point : ".", hundredths % 100);
}

void ProgressUnits::Show(fl::Text* units, float value, bool percentMode) {
    if (!units) return;
    char text[16];
    Format(value, percentMode, text);
    units->SetText(text);
}

namespace {
template <class T>
T* FindPart(fl::Transform* widget, std::string_view name, std::string_view widgetType) {
    // The search stops at one object of that name; if it lacks the component, the part counts as
    // missing.
    fl::Transform* t = TransformDeepChildExtension::FindDeepChildBreadth(widget, name);
    T* part = t ? t->GetSceneObject()->GetComponent<T>() : nullptr;
    if (!part)
        fl::Log::Error(std::string(widgetType) + " '" + widget->GetSceneObject()->Name() + "' has no descendant \"" +
                           std::string(name) + "\" with " + (std::is_same_v<T, fl::Image> ? "an image" : "a text") +
                           "; it goes on without it",
                       widget->GetSceneObject());
    return part;
}
}  // namespace

fl::Image* ProgressUnits::FindFill(fl::Transform* widget, std::string_view widgetType) {
    return FindPart<fl::Image>(widget, "FillBackground", widgetType);
}

fl::Text* ProgressUnits::FindUnits(fl::Transform* widget, std::string_view widgetType) {
    return FindPart<fl::Text>(widget, "Units", widgetType);
}

void ProgressUnits::Dress(fl::Image* fill, fl::Text* units, const fl::Color& mainColor, const fl::Color& unitsColor,
                          bool displayUnits) {
    if (fill) fill->SetColor(mainColor);
    if (units) {
        units->SetColor(unitsColor);
        // Switches the text's whole object, so anything placed under it hides along with the
        // number.
        units->GetSceneObject()->SetActive(displayUnits);
    }
}

bool ProgressUnits::Accept(float& value, fl::Transform* widget, std::string_view widgetType) {
    // NaN must be stopped before it is stored, as it compares false with every bound and the
    // widgets' end tests would misjudge it.
    if (std::isnan(value)) {
        fl::Log::Error(std::string(widgetType) + " '" + widget->GetSceneObject()->Name() +
                           "': the value is not a number; it keeps its value",
                       widget->GetSceneObject());
        return false;
    }
    // Written back through the reference, so the caller goes on with the clamped value: 1.7
    // becomes 1.
    value = fl::Mathf::Clamp01(value);
    return true;
}
