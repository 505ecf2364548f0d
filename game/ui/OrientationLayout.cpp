/*
 * Keeps one rectangle matched to the shape of the screen. While enabled it listens to both screen
 * events of the helper, and each of them leads to Apply, which picks a placement and writes it
 * whole. Apply overwrites and never adds up, so repeated calls on an unchanged screen end in the
 * same place.
 */
#include "game/ui/OrientationLayout.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/input/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/library/util/SafeAreaCanvasHelper.h"

FL_REGISTER(OrientationLayout)

using OrvaneLibrary::Helpers::CanvasHelper;

void OrientationLayout::OnEnabled() {
    CanvasHelper::onResolutionChange.Add(this, &OrientationLayout::Apply);
    CanvasHelper::onOrientationChange.Add(this, &OrientationLayout::Apply);
    Apply();
}

void OrientationLayout::OnDisabled() {
    CanvasHelper::onResolutionChange.Remove(this, &OrientationLayout::Apply);
    CanvasHelper::onOrientationChange.Remove(this, &OrientationLayout::Apply);
}

void OrientationLayout::Begin() { Apply(); }

// The helper's own flag only turns after the first change it sees, so the screen is asked directly.
bool OrientationLayout::ScreenIsWide() { return fl::Screen::Width() > fl::Screen::Height(); }

void OrientationLayout::Apply() {
    auto* rect = GetComponent<fl::RectTransform>();
    if (!rect) {
        fl::Log::Error("OrientationLayout '" + GetSceneObject()->Name() + "' sits on an object without a RectTransform", this);
        return;
    }
    // A square screen, say 1080 by 1080, is not wide and takes Portrait.
    const RectPlacement& p = ScreenIsWide() ? Landscape : Portrait;
    rect->SetAnchorMin(p.AnchorMin);
    rect->SetAnchorMax(p.AnchorMax);
    rect->SetPivot(p.Pivot);
    rect->SetSizeDelta(p.SizeDelta);
    rect->SetAnchoredPosition(p.AnchoredPosition);
    // A scale of 0 or less would collapse or mirror the rectangle, so it counts as 1.
    const float scale = p.Scale > 0 ? p.Scale : 1;
    GetTransform()->SetLocalScale(fl::Vector3(scale, scale, 1));
}
