/*
 * Turns camera settings and the object's transform into view and projection matrices, and converts
 * points between screen pixels, viewport units and the world. The viewport, running from 0 to 1,
 * is the middle step: screen calls pass through PixelRect, world calls through camera space. The
 * matrices and the conversions share Aspect and VerticalFieldOfView, so a change to either must
 * suit both. Enabled cameras are listed in the render system, where Main looks them up. Setters
 * log a bad value and keep the old one.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/render/RenderSystem.h"

#include "engine/input/Screen.h"

namespace fl {

FL_REGISTER(Camera)

namespace {
int ScreenWidth() { return Screen::Width(); }
int ScreenHeight() { return Screen::Height(); }

bool Finite(float v) { return std::isfinite(v); }
}  // namespace

// The first camera tagged MainCamera wins, otherwise the first in the list; with no camera listed
// the result is null.
Camera* Camera::Main() {
    const auto& cams = RenderSystem::Get().Cameras();
    for (Camera* c : cams)
        if (c->CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

const std::vector<Camera*>& Camera::AllCameras() { return RenderSystem::Get().Cameras(); }

void Camera::SetFieldOfView(float degrees) {
    // NaN fails both comparisons and would slip through without the finite check. At 180 degrees
    // the half angle's tangent has no finite value.
    if (!Finite(degrees) || degrees <= 0.0f || degrees >= 180.0f) {
        Log::Error("Camera.FieldOfView: " + std::to_string(degrees) + " is not between 0 and 180 degrees", this);
        return;
    }
    m_FieldOfView = degrees;
}

void Camera::SetNearClipPlane(float d) {
    if (!Finite(d) || d <= 0.0f) {
        Log::Error("Camera.NearClipPlane: " + std::to_string(d) + " must be above 0", this);
        return;
    }
    m_Near = d;
}

void Camera::SetFarClipPlane(float d) {
    if (!Finite(d) || d <= 0.0f) {
        Log::Error("Camera.FarClipPlane: " + std::to_string(d) + " must be above 0", this);
        return;
    }
    m_Far = d;
}

void Camera::SetOrthographicSize(float size) {
    if (!Finite(size) || size <= 0.0f) {
        Log::Error("Camera.OrthographicSize: " + std::to_string(size) + " must be above 0", this);
        return;
    }
    m_OrthographicSize = size;
}

void Camera::SetAspect(float aspect) {
    if (!Finite(aspect) || aspect <= 0.0f) {
        Log::Error("Camera.Aspect: " + std::to_string(aspect) + " must be above 0", this);
        return;
    }
    m_AspectOverride = aspect;
}

fl::Rect Camera::PixelRect() const {
    const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
    // The viewport is clipped to the screen, as the backend draws it.
    const float x0 = Mathf::Clamp01(m_Rect.x), y0 = Mathf::Clamp01(m_Rect.y);
    // The far edges are clamped rather than the size: x 0.5 with width 1 on an 800 pixel screen
    // gives 400 to 800, so a width of 400.
    const float x1 = Mathf::Clamp01(m_Rect.x + m_Rect.width), y1 = Mathf::Clamp01(m_Rect.y + m_Rect.height);
    return fl::Rect(x0 * w, y0 * h, Mathf::Max(0.0f, x1 - x0) * w, Mathf::Max(0.0f, y1 - y0) * h);
}

int Camera::PixelWidth() const { return Mathf::RoundToInt(PixelRect().width); }
int Camera::PixelHeight() const { return Mathf::RoundToInt(PixelRect().height); }

float Camera::Aspect() const {
    if (m_AspectOverride > 0) return m_AspectOverride;
    const fl::Rect r = PixelRect();
    // An empty viewport, as with a screen of zero size, counts as square instead of dividing by 0.
    return r.width > 0 && r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::ViewMatrix() const {
    const Transform* t = GetTransform();
    if (!t) return Matrix4x4::Identity();
    // Moves the camera to the origin, then undoes its rotation. The object's scale is left out,
    // and points ahead of the camera get a positive z.
    return Matrix4x4::Rotate(Quaternion::Inverse(t->Rotation())) * Matrix4x4::Translate(-t->Position());
}

Matrix4x4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    // A far plane at or before the near one would give a singular matrix; keep a sliver of depth.
    const float farPlane = m_Far > m_Near ? m_Far : m_Near * 1.001f + 0.001f;
    if (m_Orthographic) {
        // The size is half the visible height: 5 at aspect 2 shows 10 by 20 units.
        const float h = m_OrthographicSize, w = h * aspect;
        return Matrix4x4::Ortho(-w, w, -h, h, m_Near, farPlane);
    }
    return Matrix4x4::Perspective(VerticalFieldOfView(), aspect, m_Near, farPlane);
}

float Camera::VerticalFieldOfView() const {
    if (!(m_MinHorizontalFieldOfView > 0) || m_MinHorizontalFieldOfView >= 179) return m_FieldOfView;
    const float aspect = Aspect();
    if (!(aspect > 0)) return m_FieldOfView;
    // The vertical angle that yields the minimum horizontal one. For a minimum of 90 degrees,
    // aspect 0.5 needs about 126.9, which overrides a field of view of 60; aspect 2 needs only
    // about 53.1, so 60 stays.
    const float needed =
        2.0f * std::atan(std::tan(m_MinHorizontalFieldOfView * 0.5f * Mathf::Deg2Rad) / aspect) * Mathf::Rad2Deg;
    return std::fmin(std::fmax(m_FieldOfView, needed), 179.0f);
}

Vector3 Camera::ViewportToCameraSpace(float vx, float vy, float z) const {
    const float nx = vx * 2.0f - 1.0f, ny = vy * 2.0f - 1.0f;
    const float aspect = Aspect();
    if (m_Orthographic) return {nx * m_OrthographicSize * aspect, ny * m_OrthographicSize, z};
    const float tanHalf = std::tan(VerticalFieldOfView() * 0.5f * Mathf::Deg2Rad);
    // The view widens with depth: at 90 degrees and aspect 1, the right edge at z 10 lies at x 10.
    return {nx * tanHalf * aspect * z, ny * tanHalf * z, z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
    const fl::Rect r = PixelRect();
    return {r.width > 0 ? (p.x - r.x) / r.width : 0.0f, r.height > 0 ? (p.y - r.y) / r.height : 0.0f, p.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const fl::Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

// The reverse of ViewportToCameraSpace, with z kept as the depth. Behind a perspective camera z is
// negative and x and y come out mirrored, so callers must check z before using them.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 cam = ViewMatrix().MultiplyPoint3x4(world);
    const float aspect = Aspect();
    if (m_Orthographic) {
        return {(cam.x / (m_OrthographicSize * aspect) + 1.0f) * 0.5f, (cam.y / m_OrthographicSize + 1.0f) * 0.5f,
                cam.z};
    }
    const float tanHalf = std::tan(VerticalFieldOfView() * 0.5f * Mathf::Deg2Rad);
    // A point in the camera's own plane has no projection; put it at the centre rather than dividing by 0.
    if (std::fabs(cam.z) < 1e-7f) return {0.5f, 0.5f, cam.z};
    return {(cam.x / (cam.z * tanHalf * aspect) + 1.0f) * 0.5f, (cam.y / (cam.z * tanHalf) + 1.0f) * 0.5f, cam.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

// The z given is depth along the camera's forward axis, not distance from it. In perspective a z
// of 0 gives the camera's position for every x and y.
Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    const Transform* t = GetTransform();
    const Vector3 cam = ViewportToCameraSpace(v.x, v.y, v.z);
    return t ? t->Position() + t->Rotation() * cam : cam;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

// The ray starts on the near plane, so nothing closer is hit, and the z of the input is ignored.
// Perspective rays fan out from the camera's position; orthographic ones all run parallel to its
// forward axis.
Ray Camera::ViewportPointToRay(const Vector3& v) const {
    const Transform* t = GetTransform();
    const Vector3 pos = t ? t->Position() : Vector3::Zero();
    const Quaternion rot = t ? t->Rotation() : Quaternion::Identity();
    const Vector3 nearPoint = pos + rot * ViewportToCameraSpace(v.x, v.y, m_Near);
    return Ray(nearPoint, m_Orthographic ? rot * Vector3::Forward() : nearPoint - pos);
}

Ray Camera::ScreenPointToRay(const Vector3& p) const { return ViewportPointToRay(ScreenToViewportPoint(p)); }

void Camera::OnEnabled() { RenderSystem::Get().AddCamera(this); }
void Camera::OnDisabled() { RenderSystem::Get().RemoveCamera(this); }

}  // namespace fl
