#pragma once
// The built-in scene the app shows while the build has no scenes, and that the render tests probe:
// a lit cube on a ground plane, a coloured line, a sprite, a small particle fountain and some UI
// (a half-filled bar and a label). Needs no files. The colours are distinct so pixels can be told apart.
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace fl {

class Camera;
class MeshRenderer;
class LineRenderer;
class SpriteRenderer;
class ParticleSystem;
class Image;
class Text;

struct TestSceneObjects {
    Ref<Camera> camera;
    Ref<MeshRenderer> cube;
    Ref<MeshRenderer> ground;
    Ref<LineRenderer> line;
    Ref<SpriteRenderer> sprite;
    Ref<ParticleSystem> particles;
    Ref<Image> fillBar;   // filled horizontally to one half
    Ref<Text> label;
};

class TestScene {
public:
    static constexpr Color kBackground{0.10f, 0.12f, 0.20f, 1};
    static constexpr Color kCube{0.90f, 0.20f, 0.15f, 1};
    static constexpr Color kGround{0.45f, 0.50f, 0.45f, 1};
    static constexpr Color kLine{0.10f, 0.85f, 0.25f, 1};
    static constexpr Color kSprite{1.00f, 0.85f, 0.10f, 1};
    static constexpr Color kFill{1.00f, 0.50f, 0.00f, 1};
    static constexpr Color kText{0.20f, 0.90f, 1.00f, 1};
    static constexpr float kLineWidth = 0.4f;
    static constexpr const char* kLabel = "Flightlines";

    // Builds the scene into the active scene. The pictures it needs live until the next Build.
    static TestSceneObjects Build();
};

}  // namespace fl
