#pragma once
// Screen points for tests that play the build's scenes through the input feed, as a finger would.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Engine.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace fl::test {

// The screen pixel the main camera shows the world point at.
inline Vector2 ScreenPixel(const Vector3& world) {
    const Vector3 s = Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

// The centre, in screen pixels, of the UI element at `path`; a missing element or one without a
// rectangle fails the calling test.
inline ::testing::AssertionResult UiCentre(const std::string& path, Vector2& out) {
    SceneObject* o = Engine::Get().Find(path);
    if (!o) return ::testing::AssertionFailure() << "no object " << path;
    auto* rect = o->GetComponent<RectTransform>();
    if (!rect) return ::testing::AssertionFailure() << path << " has no RectTransform";
    Vector3 c[4];
    rect->GetWorldCorners(c);
    out = {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    return ::testing::AssertionSuccess();
}

}  // namespace fl::test
