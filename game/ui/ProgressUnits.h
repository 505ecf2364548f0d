#pragma once
// What the progress bar and circle share: the number text and finding their named parts.
#include <string_view>

#include "engine/math/Color.h"

namespace fl {
class Image;
class Text;
class Transform;
}  // namespace fl

class ProgressUnits {
public:
    ProgressUnits() = delete;

    // The value as a fraction with two decimals ("0.37"), or as a whole percentage ("37%"). Halves round
    // away from zero; the decimal separator is the current locale's.
    static void Format(float value, bool percentMode, char (&out)[16]);
    // Writes the value into `units` (if any) in the chosen form.
    static void Show(fl::Text* units, float value, bool percentMode);

    // The parts of a widget, found breadth-first among its descendants. A missing part is a set-up
    // error of the panel: it is named in an error line and the widget goes on without it.
    static fl::Image* FindFill(fl::Transform* widget, std::string_view widgetType);
    static fl::Text* FindUnits(fl::Transform* widget, std::string_view widgetType);

    // Colours and the number's visibility, as both widgets set them up.
    static void Dress(fl::Image* fill, fl::Text* units, const fl::Color& mainColor, const fl::Color& unitsColor,
                      bool displayUnits);

    // A value given by code: clamped to 0..1. False (with an error naming the widget) for NaN.
    static bool Accept(float& value, fl::Transform* widget, std::string_view widgetType);
};
