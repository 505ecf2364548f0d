#include "engine/math/Curve.h"

#include <algorithm>

namespace fl {

Curve::Curve(std::vector<CurveKey> keys) {
    m_Keys.reserve(keys.size());
    for (const CurveKey& k : keys) AddKey(k);
}

int Curve::AddKey(const CurveKey& key) {
    const auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                                     [](const CurveKey& k, float t) { return k.time < t; });
    if (at != m_Keys.end() && at->time == key.time) return -1;
    // Take the index before inserting: the insert may reallocate.
    const auto index = at - m_Keys.begin();
    m_Keys.insert(at, key);
    return static_cast<int>(index);
}

bool Curve::RemoveKey(std::size_t index) {
    if (index >= m_Keys.size()) return false;
    m_Keys.erase(m_Keys.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

float Curve::Evaluate(float t) const {
    if (m_Keys.empty()) return 0.0f;
    // Written negated so that a NaN t also lands here instead of running off the end.
    if (!(t > m_Keys.front().time)) return m_Keys.front().value;
    if (t >= m_Keys.back().time) return m_Keys.back().value;

    // First key after t; the one before it starts the segment. Times are strictly increasing.
    const auto next = std::upper_bound(m_Keys.begin(), m_Keys.end(), t,
                                       [](float time, const CurveKey& k) { return time < k.time; });
    const CurveKey& k0 = *(next - 1);
    const CurveKey& k1 = *next;
    const float dt = k1.time - k0.time;
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) { return Curve({{t0, v0}, {t1, v1}}); }

Curve Curve::Constant(float t0, float t1, float value) { return Curve({{t0, value}, {t1, value}}); }

} // namespace fl
