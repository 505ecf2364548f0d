#pragma once
// Fixture: a clean engine world per test and frames of an exact length.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/TempDir.h"

namespace fl::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }

    // Runs `frames` whole frames of `dt` seconds each.
    static void Step(int frames = 1, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) Engine::Get().Step(dt);
    }
    static SceneObject* Make(const std::string& name = "Object") { return SceneObject::Create(name); }
};

}  // namespace fl::test
