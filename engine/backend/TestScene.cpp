/*
 * Fills the active scene with a camera, a light and a handful of drawn objects at fixed places and
 * in fixed colours, and hands back references to the parts a caller may want to inspect. Build
 * does the work from top to bottom; two local helpers make the mesh and UI objects. The sprite and
 * its texture sit in a function-local static that each Build refills, since the scene objects do
 * not own them.
 */
#include "engine/backend/TestScene.h"

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace fl {

namespace {

// Pictures are assets, not scene objects: kept here so they outlive the objects using them.
struct Pictures {
    // Declared before the sprite so that it is destroyed after it: the sprite is created from a
    // raw pointer to this texture.
    std::unique_ptr<Texture2D> spriteTexture;
    std::unique_ptr<Sprite> sprite;
};
Pictures& Held() {
    static Pictures p;
    return p;
}

MeshRenderer* AddMesh(const char* name, Mesh* mesh, const Color& color, Vector3 position, Vector3 scale) {
    SceneObject* o = SceneObject::Create(name);
    o->GetTransform()->SetPosition(position);
    o->GetTransform()->SetLocalScale(scale);
    o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* r = o->AddComponent<MeshRenderer>();
    // A new material per call, so colouring one mesh leaves the other's colour alone.
    Material* m = Material::Create(Shader::Find("Standard"));
    m->SetColor(color);
    r->SetSharedMaterial(m);
    return r;
}

RectTransform* AddUi(const char* name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
    SceneObject* o = SceneObject::Create(name);
    o->GetTransform()->SetParent(parent, false);
    auto* rt = o->AddComponent<RectTransform>();
    // Both anchors and the pivot take the same point, which ties a corner of the element to the
    // same corner of its parent. The bar passes {0, 1} and {20, -20}: its top-left corner sits 20
    // in and 20 down from the parent's.
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetPivot(anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

}  // namespace

TestSceneObjects TestScene::Build() {
    TestSceneObjects out;

    SceneObject* camObject = SceneObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->GetTransform()->SetPosition({0, 5, -7});
    camObject->GetTransform()->LookAt({0, 0.5f, 0});
    out.camera = camObject->AddComponent<Camera>();
    out.camera->SetBackgroundColor(kBackground);

    SceneObject* sun = SceneObject::Create("Sun");
    sun->GetTransform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->SetIntensity(1.0f);

    out.ground = AddMesh("Ground", Mesh::Plane(), kGround, {0, 0, 0}, {1, 1, 1});
    out.cube = AddMesh("Cube", Mesh::Cube(), kCube, {0, 0.5f, 0}, {1, 1, 1});

    // A flat line on the ground in front of the cube.
    SceneObject* lineObject = SceneObject::Create("Line");
    out.line = lineObject->AddComponent<LineRenderer>();
    // Lifted 0.02 above the ground at y 0, so line and ground do not lie at the same depth.
    const Vector3 points[] = {{-3, 0.02f, -2}, {0, 0.02f, -2}, {3, 0.02f, -2}};
    out.line->SetPositions(points);
    out.line->SetWidth(kLineWidth);
    Material* lineMaterial = Material::Create(Shader::Find("Unlit/Color"));
    lineMaterial->SetColor(kLine);
    out.line->SetSharedMaterial(lineMaterial);

    // A square sprite standing to the right, facing the camera.
    Pictures& pics = Held();
    // On a second Build the old sprite goes first, because the next line destroys the texture it
    // was made from.
    pics.sprite.reset();
    pics.spriteTexture = std::make_unique<Texture2D>(32, 32, Color32(kSprite));
    pics.spriteTexture->SetName("Test sprite");
    pics.sprite = Sprite::Create(pics.spriteTexture.get(), {}, {0.5f, 0.5f}, 32);
    SceneObject* spriteObject = SceneObject::Create("Sprite");
    spriteObject->GetTransform()->SetPosition({1.7f, 1.5f, 0});
    // Needs the camera's LookAt above to have run; copied earlier, the rotation would not yet be
    // the final one.
    spriteObject->GetTransform()->SetRotation(camObject->GetTransform()->Rotation());  // faces the camera
    out.sprite = spriteObject->AddComponent<SpriteRenderer>();
    out.sprite->SetSprite(pics.sprite.get());

    // A few particles rising on the left.
    SceneObject* fountain = SceneObject::Create("Fountain");
    fountain->GetTransform()->SetPosition({-1.8f, 0.2f, 0});
    fountain->GetTransform()->SetEulerAngles({-90, 0, 0});
    out.particles = fountain->AddComponent<ParticleSystem>();
    out.particles->StartSize = 0.15f;
    out.particles->StartSpeed = 2.0f;
    out.particles->StartLifetime = 1.0f;
    out.particles->RateOverTime = 40;
    out.particles->StartColor = Color(0.7f, 0.8f, 1.0f, 1);
    out.particles->Seed = 7;
    // Started last, once the settings and the seed are in place.
    out.particles->Play();

    // UI: a bar filled to one half at the top left, a label at the top right.
    SceneObject* canvasObject = SceneObject::Create("Canvas");
    canvasObject->AddComponent<RectTransform>();
    canvasObject->AddComponent<Canvas>();
    // Read after the RectTransform is added, so both UI elements hang from the transform the
    // canvas object ends up with.
    Transform* root = canvasObject->GetTransform();
    RectTransform* bar = AddUi("Fill Bar", root, {0, 1}, {20, -20}, {240, 40});
    out.fillBar = bar->GetSceneObject()->AddComponent<Image>();
    out.fillBar->SetColor(kFill);
    out.fillBar->SetType(ImageType::Filled);
    out.fillBar->SetFillMethod(FillMethod::Horizontal);
    // Half of the 240 wide bar, so 120 units show the fill colour.
    out.fillBar->SetFillAmount(0.5f);
    RectTransform* label = AddUi("Label", root, {1, 1}, {-20, -20}, {240, 60});
    out.label = label->GetSceneObject()->AddComponent<Text>();
    out.label->SetText(kLabel);
    out.label->SetFontSize(40);
    out.label->SetColor(kText);
    out.label->SetAlignment(TextAnchor::UpperRight);
    return out;
}

}  // namespace fl
