#pragma once
// The two inner control points of a position path, as offsets from the operation's start value.
#include "engine/math/Vector3.h"

namespace OrvaneLibrary::Core::MathTools {

class BezierCurve {
public:
    BezierCurve(const fl::Vector3& p0, const fl::Vector3& p1) : m_v3P0(p0), m_v3P1(p1) {}

    const fl::Vector3& p0() const { return m_v3P0; }
    const fl::Vector3& p1() const { return m_v3P1; }

    // Point at t of the cubic curve with control points p0..p3 (four points despite the name).
    // t is not limited: outside 0..1 the polynomial extrapolates.
    static fl::Vector3 QuadraticBezierCurves(const fl::Vector3& p0, const fl::Vector3& p1, const fl::Vector3& p2,
                                             const fl::Vector3& p3, float t);

private:
    fl::Vector3 m_v3P0;
    fl::Vector3 m_v3P1;
};

}  // namespace OrvaneLibrary::Core::MathTools
