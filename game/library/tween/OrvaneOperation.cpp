/*
 * Holds the operations' shared ease default and their log messages for bad eases and lost targets.
 */
#include "game/library/tween/OrvaneOperation.h"

#include <cmath>

#include "game/library/tween/Easing.h"

namespace OrvaneLibrary::Core {

// An empty ease becomes linear, so easeMethod can be called without a test.
OrvaneOperation::OrvaneOperation(EaseMethod ease)
    : easeMethod(ease ? std::move(ease) : EaseMethod(&EasingTools::Easing::EaseLinear)) {}

// Expects a non-finite e: whatever is not NaN is reported as infinite.
void OrvaneOperation::ReportBadEase(const char* who, float e) {
    fl::Log::Error(std::string(who) + ": the ease gave " + (std::isnan(e) ? "NaN" : "an infinite value") +
                   "; such steps leave the target where it is");
}

void OrvaneOperation::ReportTargetLost(const char* who) {
    fl::Log::Warning(std::string(who) +
                     ": the target was destroyed while the operation ran; it ends without its final value");
}

}  // namespace OrvaneLibrary::Core
