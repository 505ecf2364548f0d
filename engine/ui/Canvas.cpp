/*
 * Ties canvas units to screen pixels and keeps a root canvas lying over the screen. FitToScreen
 * sizes the rectangle to the screen divided by the scale factor and puts that factor on the
 * transform, so the two cancel out to the full screen in pixels. Waking ensures a RectTransform
 * exists before marking it as driven by this canvas, and destruction clears that mark.
 * CanvasScaler's ComputeScale only returns a scale; it changes no canvas itself.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include "engine/input/Screen.h"
namespace fl {

FL_REGISTER(Canvas)
FL_REGISTER(CanvasScaler)

namespace {
Vector2 ScreenSize() { return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }
}  // namespace

void Canvas::SetScaleFactor(float scale) {
    // Written as a negated comparison so that NaN, which compares false, is rejected too. The
    // factor is a divisor elsewhere, so a bad value leaves the old one in place.
    if (!(scale > 0) || !std::isfinite(scale)) {
        Log::Error("Canvas: scale factor must be above 0, got " + std::to_string(scale), this);
        return;
    }
    m_ScaleFactor = scale;
}

Rect Canvas::PixelRect() const {
    const Vector2 s = ScreenSize();
    return {0, 0, s.x, s.y};
}

Vector2 Canvas::Size() const { return ScreenSize() / m_ScaleFactor; }

bool Canvas::IsRootCanvas() const {
    Transform* t = GetTransform();
    // Disabled or inactive canvases above are passed over, so a nested canvas counts as a root
    // while they are off.
    for (Transform* p = t ? t->Parent() : nullptr; p; p = p->Parent())
        if (auto* c = p->GetSceneObject()->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return false;
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    Transform* t = GetTransform();
    // The walk does not stop at the first match: the outermost active canvas wins, or this one if
    // there is none above.
    for (Transform* p = t ? t->Parent() : nullptr; p; p = p->Parent())
        if (auto* c = p->GetSceneObject()->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) root = c;
    return root;
}

RectTransform* Canvas::GetRectTransform() const { return GetComponent<RectTransform>(); }

void Canvas::FitToScreen() {
    RectTransform* rt = GetRectTransform();
    Transform* t = GetTransform();
    if (!rt || !t) return;
    const Vector2 screen = ScreenSize();
    // A 1920 x 1080 screen at factor 2 gives a 960 x 540 rectangle, which the local scale of 2
    // brings back to 1920 x 1080.
    const Vector2 size = screen / m_ScaleFactor;
    // The canvas rectangle always spans the screen.
    if (rt->AnchorMin() != Vector2::Zero()) rt->m_AnchorMin = {};
    if (rt->AnchorMax() != Vector2::Zero()) rt->m_AnchorMax = {};
    rt->m_SizeDelta = size;
    rt->m_Pivot = {0.5f, 0.5f};
    const Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
    const Vector3 scale{m_ScaleFactor, m_ScaleFactor, m_ScaleFactor};
    if (t->Position() != centre) t->SetPosition(centre);
    if (t->LocalScale() != scale) t->SetLocalScale(scale);
    if (t->Rotation() != Quaternion::Identity()) t->SetRotation(Quaternion::Identity());
}

void Canvas::Wake() {
    RectTransform* rt = GetRectTransform();
    if (!rt) rt = GetSceneObject()->AddComponent<RectTransform>();
    rt->SetDrivenByCanvas(this);
}

void Canvas::OnEnabled() {
    if (IsRootCanvas()) FitToScreen();
    UiSystem::Get().RegisterCanvas(this);
}

void Canvas::OnDisabled() { UiSystem::Get().UnregisterCanvas(this); }

void Canvas::OnDestroyed() {
    // The RectTransform must not keep pointing at a canvas that is going away.
    if (RectTransform* rt = GetRectTransform()) rt->SetDrivenByCanvas(nullptr);
}

void CanvasScaler::SetMatchWidthOrHeight(float m) {
    if (!std::isfinite(m)) return;
    m_MatchWidthOrHeight = Mathf::Clamp01(m);
}

float CanvasScaler::ComputeScale(Vector2 screenSize) const {
    if (m_UiScaleMode == ScaleMode::ConstantPixelSize) return m_ScaleFactor > 0 ? m_ScaleFactor : 1;
    // The logarithms below need positive ratios, so an unset or NaN size falls back to a scale of
    // 1.
    if (!(m_ReferenceResolution.x > 0) || !(m_ReferenceResolution.y > 0) || !(screenSize.x > 0) || !(screenSize.y > 0))
        return 1;
    // Blend on a log scale so that half-way between 2x and 0.5x is 1x.
    const float w = std::log2(screenSize.x / m_ReferenceResolution.x);
    const float h = std::log2(screenSize.y / m_ReferenceResolution.y);
    // With reference 1080 x 1920, screen 2160 x 1920 and match 0.5, w is 1 and h is 0, giving
    // 2^0.5, about 1.41.
    return std::exp2(Mathf::Lerp(w, h, m_MatchWidthOrHeight));
}

}  // namespace fl
