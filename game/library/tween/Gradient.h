#pragma once
// A colour gradient as set in the editor: colour keys (colour and time each) in key order. The
// gradient builders use the colours and the key order only.
#include <vector>

#include "engine/math/Color.h"

namespace OrvaneLibrary::Core {

struct GradientColorKey {
    fl::Color color;
    float time = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("time", time);
    }
};

struct Gradient {
    std::vector<GradientColorKey> colorKeys;

    template <class V>
    void Fields(V& v) {
        v("colorKeys", colorKeys);
    }
};

}  // namespace OrvaneLibrary::Core
