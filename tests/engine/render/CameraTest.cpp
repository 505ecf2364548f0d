#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "support/EngineTest.h"
#include "support/Near.h"

namespace fl {
namespace {

class CameraTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(800, 600);
    }
    void TearDown() override {
        Screen::ResetToDefaults();
        EngineTest::TearDown();
    }
    Camera* MakeCamera(const Vector3& pos, const Vector3& euler, bool ortho) {
        SceneObject* o = Make("Camera");
        o->GetTransform()->SetPosition(pos);
        o->GetTransform()->SetEulerAngles(euler);
        Camera* c = o->AddComponent<Camera>();
        c->SetOrthographic(ortho);
        return c;
    }
};

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) { fl::test::ExpectNear(a, b, tol); }

struct ViewCase {
    const char* name;
    bool ortho;
    Vector3 position;
    Vector3 euler;
};

// A top-down tilted view like the game's, a straight view, and both orthographic.
const ViewCase kViews[] = {
    {"perspective tilted", false, {2, 10, -6}, {60, 15, 0}},
    {"perspective straight", false, {0, 0, -10}, {0, 0, 0}},
    {"orthographic tilted", true, {2, 10, -6}, {60, 15, 0}},
    {"orthographic straight", true, {0, 0, -10}, {0, 0, 0}},
};

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
    const Vector3 points[] = {{0, 0, 0}, {1.5f, -0.5f, 2}, {-3, 1, 4}};
    for (const ViewCase& v : kViews) {
        SCOPED_TRACE(v.name);
        Camera* cam = MakeCamera(v.position, v.euler, v.ortho);
        for (const Vector3& p : points) {
            const Vector3 s = cam->WorldToScreenPoint(p);
            ExpectNear(cam->ScreenToWorldPoint(s), p);
            // The ray through that pixel passes through the point, at distance along the ray.
            const Ray ray = cam->ScreenPointToRay(s);
            EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-4f);
            const float along = Vector3::Dot(p - ray.origin, ray.direction);
            ExpectNear(ray.GetPoint(along), p);
        }
        DestroyImmediate(cam->GetSceneObject());
    }
}

TEST_F(CameraTest, ScreenCentreLooksAlongForwardAndCornersMatchTheViewVolume) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0}, false);
    cam->SetFieldOfView(90);
    const Ray centre = cam->ScreenPointToRay({400, 300, 0});
    ExpectNear(centre.direction, Vector3::Forward());
    ExpectNear(centre.origin, {0, 0, cam->NearClipPlane()});
    // At depth 1 with a 90 degree vertical view the top edge is 1 unit up; the aspect widens x.
    ExpectNear(cam->ScreenToWorldPoint({800, 600, 1}), {800.0f / 600.0f, 1, 1});
    ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {400, 300, 5});
    // Behind the camera the depth is negative.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0);

    cam->SetOrthographic(true);
    cam->SetOrthographicSize(2);
    const Ray corner = cam->ScreenPointToRay({0, 0, 0});
    ExpectNear(corner.direction, Vector3::Forward());
    ExpectNear(corner.origin, {-2 * 800.0f / 600.0f, -2, cam->NearClipPlane()});
}

TEST_F(CameraTest, ViewportRectAndAspectFollowTheScreen) {
    Camera* cam = MakeCamera({}, {}, false);
    EXPECT_FLOAT_EQ(cam->Aspect(), 800.0f / 600.0f);
    cam->SetRect(fl::Rect(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(cam->PixelWidth(), 400);
    EXPECT_FLOAT_EQ(cam->Aspect(), 400.0f / 600.0f);
    // The right half's centre pixel is the view centre.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 3}), {600, 300, 3});
    Screen::SetSize(1000, 500);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1.0f);
    cam->SetAspect(2);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
}

TEST_F(CameraTest, ProjectionMatchesTheScreenMapping) {
    Camera* cam = MakeCamera({1, 2, -3}, {20, 30, 0}, false);
    const Vector3 p{0.5f, 1, 4};
    const Vector3 ndc = cam->ViewProjectionMatrix().MultiplyPoint(p);
    const Vector3 s = cam->WorldToScreenPoint(p);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * 800, s.x, 1e-2f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * 600, s.y, 1e-2f);
    // View space has the camera at the origin looking down +z.
    ExpectNear(cam->ViewMatrix().MultiplyPoint3x4(cam->GetTransform()->Position() + cam->GetTransform()->Forward() * 7),
               {0, 0, 7});
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera({}, {}, false);
    Camera* second = MakeCamera({}, {}, false);
    EXPECT_EQ(Camera::Main(), first);
    second->GetSceneObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
    DestroyImmediate(first->GetSceneObject());
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, AbsurdSettingsAreRefusedWithAnError) {
    Camera* cam = MakeCamera({}, {}, false);
    LogCapture log;
    cam->SetFieldOfView(0);
    cam->SetFieldOfView(std::nanf(""));
    cam->SetNearClipPlane(-1);
    cam->SetOrthographicSize(0);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 4);
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 60);
    EXPECT_FLOAT_EQ(cam->NearClipPlane(), 0.3f);
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 5);
}

// A narrow screen keeps the horizontal angle it was promised by opening the vertical one; a wide
// screen, or the setting off, draws with FieldOfView as it is.
TEST_F(CameraTest, AMinimumHorizontalAngleWidensTheViewOnNarrowScreensOnly) {
    struct Case {
        int width, height;
        float minHorizontal;
        float expectVertical;  // 0: FieldOfView unchanged
    };
    const Case cases[] = {
        {540, 960, 0, 0},     {1280, 720, 42, 0},    {800, 800, 42, 0},
        {540, 960, 42, 2 * std::atan(std::tan(21 * Mathf::Deg2Rad) * 960 / 540) * Mathf::Rad2Deg},
        {1080, 2400, 42, 2 * std::atan(std::tan(21 * Mathf::Deg2Rad) * 2400 / 1080) * Mathf::Rad2Deg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        Camera* cam = MakeCamera({0, 5, -10}, {40, 0, 0}, false);
        cam->SetFieldOfView(60);
        cam->SetMinHorizontalFieldOfView(c.minHorizontal);
        const float vertical = c.expectVertical > 0 ? c.expectVertical : 60.0f;
        EXPECT_NEAR(cam->VerticalFieldOfView(), vertical, 1e-3f);
        // The screen's left and right edges are at least half the promised angle off the view axis.
        if (c.minHorizontal > 0) {
            const Ray right = cam->ScreenPointToRay({static_cast<float>(c.width), c.height / 2.0f, 0});
            const float half = std::acos(Vector3::Dot(right.direction, cam->GetTransform()->Forward())) * Mathf::Rad2Deg;
            EXPECT_GE(half, c.minHorizontal / 2 - 1e-2f);
        }
        // Drawing and picking agree on the widened angle.
        const Vector3 p(1, 0, 3);
        const Vector3 clip = cam->ProjectionMatrix().MultiplyPoint(cam->ViewMatrix().MultiplyPoint3x4(p));
        const Vector3 v = cam->WorldToViewportPoint(p);
        EXPECT_NEAR((clip.x + 1) / 2, v.x, 1e-4f);
        EXPECT_NEAR((clip.y + 1) / 2, v.y, 1e-4f);
        DestroyImmediate(cam->GetSceneObject());
    }
}

}  // namespace
}  // namespace fl
