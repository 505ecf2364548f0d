#pragma once
// Shared set-up of the tween library tests: a clean world, a target, exact frames.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/library/tween/CoroutineInstance.h"
#include "game/library/tween/Easing.h"
#include "game/library/tween/OrvaneTools.h"
#include "game/library/tween/TransformActions.h"
#include "support/EngineTest.h"

namespace fl::test {

namespace Tw = OrvaneLibrary::Core;
namespace TwA = OrvaneLibrary::Core::Actions;
using OrvaneLibrary::Core::CoroutineInstance;
using OrvaneLibrary::Core::OrvaneTools;
using OrvaneLibrary::Core::EasingTools::Easing;

class TweenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        target = Make("Target")->GetTransform();
    }
    // One frame of dt first, so an operation started between frames steps with that frame time.
    static void Prime(float dt) { Step(1, dt); }

    static int CountObjectsNamed(const char* name) {
        int n = 0;
        Engine::Get().ForEachObject(true, [&](SceneObject& o) { n += o.Name() == name ? 1 : 0; });
        return n;
    }

    Transform* target = nullptr;
};

inline void ExpectVec(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

inline void ExpectRot(const Quaternion& actual, const Quaternion& expected, float degrees = 1e-3f) {
    EXPECT_LE(Quaternion::Angle(actual, expected), degrees);
}

}  // namespace fl::test
