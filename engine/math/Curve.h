#pragma once

#include <cstddef>
#include <vector>

namespace fl {

// One key of a curve: the value at a time, and the slopes (value per time) arriving and leaving.
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// A float curve set in the editor: cubic Hermite segments between keys sorted by time, held flat at the
// end values outside the key range.
class Curve {
public:
    Curve() = default;
    // Keys may come in any order. Two keys at the same time keep the first.
    explicit Curve(std::vector<CurveKey> keys);

    // Inserts in time order and returns the key's index; -1 (nothing changed) if a key already has this time.
    int AddKey(const CurveKey& key);
    int AddKey(float time, float value) { return AddKey(CurveKey{time, value}); }
    // False for an index out of range.
    bool RemoveKey(std::size_t index);
    void Clear() { m_Keys.clear(); }
    const std::vector<CurveKey>& Keys() const { return m_Keys; }

    // 0 for an empty curve, the value of the only key for one key. Does not allocate.
    float Evaluate(float t) const;

    // Straight line: the tangents are the slope.
    static Curve Linear(float t0, float v0, float t1, float v1);
    // Flat at both ends, S-shaped in between.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    static Curve Constant(float t0, float t1, float value);

private:
    std::vector<CurveKey> m_Keys;
};

} // namespace fl
