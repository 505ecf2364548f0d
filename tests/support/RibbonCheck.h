#pragma once
// Checks a line's ribbon, as updated in place, against a whole build of a fresh line with the same
// settings and positions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"

namespace fl::test {

// Bit for bit: an update in place must give exactly what a whole build gives.
template <class T>
inline bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// A fresh line with the same settings and positions, built whole; its object goes at the next frame.
inline const LineRibbon& FreshBuild(const LineRenderer& like, const Vector3& view) {
    SceneObject* o = SceneObject::Create("Fresh");
    Engine::Get().Destroy(o);
    auto* fresh = o->AddComponent<LineRenderer>();
    fresh->GetTransform()->SetPosition(like.GetTransform()->Position());
    fresh->GetTransform()->SetRotation(like.GetTransform()->Rotation());
    fresh->SetStartWidth(like.StartWidth());
    fresh->SetEndWidth(like.EndWidth());
    fresh->SetWidthCurve(like.WidthCurve());
    fresh->SetWidthMultiplier(like.WidthMultiplier());
    fresh->SetStartColor(like.StartColor());
    fresh->SetEndColor(like.EndColor());
    fresh->SetTextureMode(like.TextureMode());
    fresh->SetAlignment(like.Alignment());
    fresh->SetUseWorldSpace(like.UseWorldSpace());
    fresh->SetPositions(like.Positions());
    return fresh->BuildRibbon(view);
}

inline ::testing::AssertionResult SameAsFreshBuild(LineRenderer& line, const Vector3& view) {
    const LineRibbon& mine = line.BuildRibbon(view);
    const LineRibbon& whole = FreshBuild(line, view);
    const char* what = !SameBits(mine.vertices, whole.vertices) ? "vertices"
                       : !SameBits(mine.uv, whole.uv)           ? "uv"
                       : !SameBits(mine.colors, whole.colors)   ? "colours"
                       : !SameBits(mine.indices, whole.indices) ? "indices"
                       : mine.chunks.size() != whole.chunks.size() ? "run boxes"
                                                                   : nullptr;
    for (size_t c = 0; !what && c < mine.chunks.size(); ++c)
        if (std::memcmp(&mine.chunks[c], &whole.chunks[c], sizeof(LineRibbonChunk)) != 0) what = "run boxes and detail";
    if (what) return ::testing::AssertionFailure() << what << " differ at " << line.PositionCount() << " positions";
    return ::testing::AssertionSuccess();
}

}  // namespace fl::test
