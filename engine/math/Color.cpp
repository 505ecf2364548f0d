/*
 * Converts between RGB and HSV by splitting the hue circle into six sectors, each running between
 * two neighbouring primary or secondary colours.
 */
#include "engine/math/Color.h"

namespace fl {

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    const float maxC = Mathf::Max(rgb.r, Mathf::Max(rgb.g, rgb.b));
    const float minC = Mathf::Min(rgb.r, Mathf::Min(rgb.g, rgb.b));
    const float delta = maxC - minC;
    v = maxC;
    s = maxC > 0.0f ? delta / maxC : 0.0f;
    // Greys have no hue; leaving here also avoids dividing by zero below.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sector; // hue in sixths of the circle, -1..5
    if (maxC == rgb.r)
        sector = (rgb.g - rgb.b) / delta;
    else if (maxC == rgb.g)
        sector = 2.0f + (rgb.b - rgb.r) / delta;
    else
        sector = 4.0f + (rgb.r - rgb.g) / delta;
    // Wraps negative sectors: (1, 0, 0.5) gives -0.5, which becomes a hue of about 0.917.
    h = Mathf::Repeat(sector / 6.0f, 1.0f);
}

Color Color::HSVToRGB(float h, float s, float v) {
    const float sector = Mathf::Repeat(h, 1.0f) * 6.0f;
    // Keeps the index valid should rounding bring sector to 6.
    const int i = Mathf::Clamp(Mathf::FloorToInt(sector), 0, 5);
    const float f = sector - static_cast<float>(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

} // namespace fl
