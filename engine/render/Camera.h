#pragma once
// A view into the world: perspective or orthographic, looking down its transform's +z with y up.
// Screen points are pixels with the origin at the bottom left of the screen; z is the distance in
// world units in front of the camera (along its forward axis).
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/LayerMask.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/Frustum.h"


namespace fl {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Behaviour {
    FL_OBJECT(Camera, Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("FieldOfView", m_FieldOfView);
        v("MinHorizontalFieldOfView", m_MinHorizontalFieldOfView);
        v("NearClipPlane", m_Near);
        v("FarClipPlane", m_Far);
        v("Orthographic", m_Orthographic);
        v("OrthographicSize", m_OrthographicSize);
        v("Rect", m_Rect);
        v("Depth", m_Depth);
        v("BackgroundColor", m_BackgroundColor);
        v("BackgroundHorizonColor", m_BackgroundHorizonColor);
        v("ClearFlags", m_ClearFlags);
        v("CullingMask", m_CullingMask);
    }

    // The first enabled camera tagged "MainCamera", else the first enabled camera; none without any.
    static Camera* Main();
    // Every enabled camera, in the order they were enabled.
    static const std::vector<Camera*>& AllCameras();

    // Full vertical angle in degrees (perspective only).
    float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    // Full horizontal angle in degrees that a narrow viewport still shows: a tall phone widens the
    // vertical angle instead of cutting the sides off. 0: off.
    float MinHorizontalFieldOfView() const { return m_MinHorizontalFieldOfView; }
    void SetMinHorizontalFieldOfView(float degrees) { m_MinHorizontalFieldOfView = degrees; }
    // The vertical angle drawn with: FieldOfView, widened for MinHorizontalFieldOfView.
    float VerticalFieldOfView() const;
    float NearClipPlane() const { return m_Near; }
    void SetNearClipPlane(float d);
    float FarClipPlane() const { return m_Far; }
    void SetFarClipPlane(float d);
    bool Orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool o) { m_Orthographic = o; }
    // Half the view height in world units (orthographic only).
    float OrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);

    // Viewport as fractions of the screen (0..1, origin bottom left).
    const fl::Rect& Rect() const { return m_Rect; }
    void SetRect(const fl::Rect& r) { m_Rect = r; }
    // Viewport in screen pixels.
    fl::Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    // Width over height of the viewport in pixels, unless set explicitly.
    float Aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { m_AspectOverride = 0; }

    // Cameras draw in increasing depth order.
    float Depth() const { return m_Depth; }
    void SetDepth(float d) { m_Depth = d; }
    const Color& BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const Color& c) { m_BackgroundColor = c; }
    // With alpha above 0 the solid-colour background becomes a sky: BackgroundColor at the top of the
    // view fading into this colour at the bottom.
    const Color& BackgroundHorizonColor() const { return m_BackgroundHorizonColor; }
    void SetBackgroundHorizonColor(const Color& c) { m_BackgroundHorizonColor = c; }
    CameraClearFlags ClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(CameraClearFlags f) { m_ClearFlags = f; }
    // Layers this camera draws and counts for visibility.
    LayerMask CullingMask() const { return m_CullingMask; }
    void SetCullingMask(LayerMask m) { m_CullingMask = m; }

    // World to camera space (camera at the origin looking down +z; scale of the transform ignored).
    Matrix4x4 ViewMatrix() const;
    // Camera space to OpenGL clip space.
    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }
    Frustum GetFrustum() const { return Frustum::FromMatrix(ViewProjectionMatrix()); }

    // A ray from the near plane through the screen point (z ignored); direction normalised.
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    // Viewport coordinates are 0..1 across the camera's rect.
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;
    // Pixels, z = distance in front of the camera (negative behind it).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The point at distance z in front of the camera seen at the given pixel.
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    Vector3 ScreenToViewportPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    // Camera-space point at viewport (vx, vy) and depth z.
    Vector3 ViewportToCameraSpace(float vx, float vy, float z) const;

    float m_FieldOfView = 60.0f;
    float m_MinHorizontalFieldOfView = 0;
    float m_Near = 0.3f;
    float m_Far = 1000.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    fl::Rect m_Rect{0, 0, 1, 1};
    float m_Depth = 0;
    Color m_BackgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    Color m_BackgroundHorizonColor{0, 0, 0, 0};
    CameraClearFlags m_ClearFlags = CameraClearFlags::SolidColor;
    LayerMask m_CullingMask = LayerMask::Everything();
    float m_AspectOverride = 0;  // 0 = follow the viewport
};

}  // namespace fl
