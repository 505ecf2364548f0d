#pragma once
// Turns what the drawing components hold into GL work each frame: every enabled camera by depth
// (opaque renderers, then transparent ones back to front), then the UI draw list on top.
#include <cstdint>
#include <vector>

#include "engine/backend/sdl/GlRenderer.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace fl {

class GlRenderer;
class Camera;
class Renderer;
class LineRenderer;
class ParticleSystem;
class Material;
class UiDrawList;
struct GlMaterial;
struct GlPass;

class SceneDrawer {
public:
    // Starts drawing through `renderer`; text layout then measures with the real font.
    void Attach(GlRenderer& renderer);
    void Detach();

    // One whole frame into the back buffer of the drawable size.
    void Draw(int width, int height);

    // Material of the data side to the GL description. `fallbackShader` when there is no material.
    static void Describe(const Material* material, const char* fallbackShader, GlMaterial& out);

    // Lines share vertices between points closer than a pixel on screen (on by default); off, every
    // line is drawn in full detail, which tests compare against.
    void SetLineDetail(bool reduce) { m_LineDetail = reduce; }

private:
    void DrawCamera(Camera& camera);
    void DrawSky(const Camera& camera);
    void DrawRenderer(Renderer& r, const Camera& camera);
    void DrawLine(LineRenderer& line, const Camera& camera, const GlMaterial& m);
    void DrawParticles(const ParticleSystem& ps, const Camera& camera, const GlMaterial& m);
    void DrawUi(const UiDrawList& list);
    void FillLights(GlPass& pass) const;

    struct Sorted {
        Renderer* renderer;
        int queue;
        int order;
        float depth;
        int index;  // enable order: the last tie-break, so the sort needs no stable (allocating) variant
    };
    GlRenderer* m_Renderer = nullptr;
    std::vector<Sorted> m_Sorted;
    struct LineChunkDraw {
        uint32_t chunk;
        int stride;
    };
    std::vector<LineChunkDraw> m_LineChunks;  // scratch: the runs of a line in view and their strides
    std::vector<GlIndexRange> m_LineRanges;   // scratch: the parts of a line in view, in full detail
    std::vector<uint32_t> m_LineIndices;      // scratch: a line's triangles at reduced detail
    bool m_LineDetail = true;
    int m_ViewportWidth = 1, m_ViewportHeight = 1;  // of the camera being drawn, in pixels
    int m_Frame = 0;
};

}  // namespace fl
