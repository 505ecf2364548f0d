#pragma once
// Easing curves for tweens: each maps the elapsed fraction (0..1) to the progress fraction (0..1).
// The default of every tween is OutQuad: fast at first, settling gently onto the target.
namespace fl {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the default
    InOutQuad,
};

constexpr Ease kDefaultEase = Ease::OutQuad;

// `t` is clamped to 0..1; every curve gives 0 at 0 and exactly 1 at 1.
constexpr float Evaluate(Ease ease, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: {
            if (t < 0.5f) return 2.0f * t * t;
            const float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * 0.5f;
        }
    }
    return t;
}

}  // namespace fl
