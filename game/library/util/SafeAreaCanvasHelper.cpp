/*
 * Keeps the child named "SafeArea" of each canvas fitted to the screen's safe area, and raises
 * events when the orientation or the resolution changes. Helpers register themselves in a static
 * list on Wake, and the last seen screen values are static too, so one active helper compares them
 * with the screen in Tick on behalf of all. A changed safe area refits every listed helper, while
 * the other two changes update the shared state and then raise their event.
 */
#include "game/library/util/SafeAreaCanvasHelper.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace OrvaneLibrary::Helpers {

FL_REGISTER(CanvasHelper)

fl::Event<> CanvasHelper::onOrientationChange;
fl::Event<> CanvasHelper::onResolutionChange;
bool CanvasHelper::s_IsLandscape = false;
std::vector<fl::Ref<CanvasHelper>> CanvasHelper::helpers;
// Set by the first Wake, which samples the screen. Helpers that wake later leave the shared values
// alone; sampling again could swallow a change that the watching helper has not handled yet.
bool CanvasHelper::screenChangeVarsInitialized = false;
fl::ScreenOrientation CanvasHelper::lastOrientation = fl::ScreenOrientation::Portrait;
fl::Vector2 CanvasHelper::lastResolution;
fl::Vector2 CanvasHelper::lastSafeArea;
fl::Vector2 CanvasHelper::lastSafeAreaPosition;

namespace {
// Compares the squared distance, so vectors less than about 0.00001 apart count as equal. It
// serves for positions as well as sizes.
bool SameSize(fl::Vector2 a, fl::Vector2 b) {
    const fl::Vector2 d = a - b;
    return d.x * d.x + d.y * d.y < 1e-10f;
}
fl::Vector2 ScreenSize() { return {static_cast<float>(fl::Screen::Width()), static_cast<float>(fl::Screen::Height())}; }
bool IsLandscapeOrientation(fl::ScreenOrientation o) {
    return o == fl::ScreenOrientation::LandscapeLeft || o == fl::ScreenOrientation::LandscapeRight;
}
}  // namespace

// Also drops all event subscribers. Helpers already awake are no longer listed afterwards and come
// back only through another Wake, the first of which samples the screen again.
void CanvasHelper::ResetClassState() {
    onOrientationChange.Clear();
    onResolutionChange.Clear();
    s_IsLandscape = false;
    helpers.clear();
    screenChangeVarsInitialized = false;
    lastOrientation = fl::ScreenOrientation::Portrait;
    lastResolution = {};
    lastSafeArea = {};
    lastSafeAreaPosition = {};
}

void CanvasHelper::Wake() {
    // A repeated Wake must not list the helper twice, or each safe-area change would refit its
    // canvas twice.
    if (std::find_if(helpers.begin(), helpers.end(), [this](const auto& h) { return h.Get() == this; }) == helpers.end())
        helpers.emplace_back(this);

    canvas = GetComponent<fl::Canvas>();
    rectTransform = GetComponent<fl::RectTransform>();
    safeAreaTransform = nullptr;
    for (fl::Transform* child : GetTransform()->Children()) {
        // Only direct children are looked at, and the first match wins. Without one the reference
        // stays empty and ApplySafeArea leaves this canvas alone.
        if (child->GetSceneObject()->Name() == "SafeArea") {
            safeAreaTransform = fl::RectTransform::Of(child->GetSceneObject());
            break;
        }
    }

    if (!screenChangeVarsInitialized) {
        lastOrientation = fl::Screen::Orientation();
        lastResolution = ScreenSize();
        lastSafeArea = fl::Screen::SafeArea().Size();
        lastSafeAreaPosition = fl::Screen::SafeArea().Position();
        // The flag tells the truth from the start, by the same rule each platform's watching uses.
        s_IsLandscape = fl::Application::IsMobilePlatform() ? IsLandscapeOrientation(lastOrientation)
                                                            : lastResolution.x > lastResolution.y;
        screenChangeVarsInitialized = true;
    }
}

// The first fit has to happen here: SafeAreaChanged acts only on a difference from the values that
// Wake has already sampled.
void CanvasHelper::Begin() { ApplySafeArea(); }

void CanvasHelper::OnDestroyed() {
    std::erase_if(helpers, [this](const fl::Ref<CanvasHelper>& h) { return !h || h.Get() == this; });
}

// Takes the first active helper in registration order. When that one is disabled or destroyed the
// next takes over, so watching continues and a change is still announced only once.
CanvasHelper* CanvasHelper::Watcher() {
    for (const auto& h : helpers)
        if (CanvasHelper* helper = h.Get(); helper && helper->IsActiveAndEnabled()) return helper;
    return nullptr;
}

void CanvasHelper::Tick() {
    if (Watcher() != this) return;
    if (fl::Application::IsMobilePlatform()) {
        if (fl::Screen::Orientation() != lastOrientation) OrientationChanged();
    } else {
        const fl::Vector2 size = ScreenSize();
        if (size.x != lastResolution.x || size.y != lastResolution.y) ResolutionChanged();
    }
    // The safe area is watched by place as well as by size, on every platform: turning a phone from
    // one landscape side to the other moves the notch without changing the size, and a desktop window
    // with an emulated notch changes its safe area when resized.
    const fl::Rect area = fl::Screen::SafeArea();
    if (!SameSize(area.Size(), lastSafeArea) || !SameSize(area.Position(), lastSafeAreaPosition)) SafeAreaChanged();
}

void CanvasHelper::ApplySafeArea() {
    fl::RectTransform* area = safeAreaTransform.Get();
    if (!area) return;
    fl::Canvas* c = canvas.Get();
    if (!c) {
        // Reported once per helper, because this method runs again on every safe-area change.
        if (!m_ReportedNoCanvas)
            fl::Log::Error("CanvasHelper on '" + GetSceneObject()->Name() + "' has no canvas; the safe area is not fitted",
                           this);
        m_ReportedNoCanvas = true;
        return;
    }
    const fl::Rect s = fl::Screen::SafeArea();
    const fl::Rect pixels = c->PixelRect();
    const float w = pixels.width;
    const float h = pixels.height;
    // Anchors are fractions of the canvas: with 1000 x 2000 pixels and a safe area at (0, 100) of
    // size 1000 x 1800, they become (0, 0.05) and (1, 0.95).
    area->SetAnchorMin({s.x / w, s.y / h});
    area->SetAnchorMax({(s.x + s.width) / w, (s.y + s.height) / h});
}

void CanvasHelper::OrientationChanged() {
    lastOrientation = fl::Screen::Orientation();
    lastResolution = ScreenSize();
    s_IsLandscape = IsLandscapeOrientation(lastOrientation);
    // Raised last, so listeners already read the new orientation flag.
    onOrientationChange.Invoke();
}

void CanvasHelper::SafeAreaChanged() {
    const fl::Rect area = fl::Screen::SafeArea();
    if (SameSize(area.Size(), lastSafeArea) && SameSize(area.Position(), lastSafeAreaPosition)) return;
    lastSafeArea = area.Size();
    lastSafeAreaPosition = area.Position();
    // Inactive helpers are refitted too, so a canvas shown later already fits.
    for (size_t i = 0; i < helpers.size(); ++i)
        if (CanvasHelper* h = helpers[i].Get()) h->ApplySafeArea();
}

void CanvasHelper::ResolutionChanged() {
    const fl::Vector2 size = ScreenSize();
    if (size.x == lastResolution.x && size.y == lastResolution.y) return;
    lastResolution = size;
    // A square window does not count as landscape.
    s_IsLandscape = size.x > size.y;
    onResolutionChange.Invoke();
}

fl::Vector2 CanvasHelper::GetCanvasSize() {
    for (const auto& h : helpers)
        if (CanvasHelper* helper = h.Get()) {
            // The first live helper decides: if it has no RectTransform the result is zero, and
            // later helpers are not asked.
            fl::RectTransform* rt = helper->rectTransform.Get();
            return rt ? rt->SizeDelta() : fl::Vector2{};
        }
    return {};
}

// Unlike GetCanvasSize, passes over helpers without a safe-area child until one has it, and falls
// back to the canvas only when none does.
fl::Vector2 CanvasHelper::GetSafeAreaSize() {
    for (const auto& h : helpers)
        if (CanvasHelper* helper = h.Get())
            if (fl::RectTransform* area = helper->safeAreaTransform.Get()) return area->SizeDelta();
    return GetCanvasSize();
}

}  // namespace OrvaneLibrary::Helpers
