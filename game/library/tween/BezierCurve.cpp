/*
 * Evaluates a cubic curve in space by running one scalar polynomial separately on x, y and z.
 */
#include "game/library/tween/BezierCurve.h"

namespace OrvaneLibrary::Core::MathTools {

namespace {
// At t = 0 p0 remains, at t = 1 the terms sum to p3; values 0, 0, 1, 1 at t = 0.5 give 0.5.
float Cubic(float p0, float p1, float p2, float p3, float t) {
    // Power form: one evaluation per coordinate, no tables.
    return p0 + t * (3.0f * (p1 - p0) + t * (3.0f * (p0 + p2) - 6.0f * p1 + t * (p3 + 3.0f * (p1 - p2) - p0)));
}
}  // namespace

fl::Vector3 BezierCurve::QuadraticBezierCurves(const fl::Vector3& p0, const fl::Vector3& p1, const fl::Vector3& p2,
                                               const fl::Vector3& p3, float t) {
    return {Cubic(p0.x, p1.x, p2.x, p3.x, t), Cubic(p0.y, p1.y, p2.y, p3.y, t), Cubic(p0.z, p1.z, p2.z, p3.z, t)};
}

}  // namespace OrvaneLibrary::Core::MathTools
