/*
 * Walks the scene's cameras, lights and renderers and the UI draw list, and turns them into passes
 * on a GlRenderer. Between Attach and Detach, Draw opens a frame, runs DrawCamera for the active
 * cameras in depth order and then lays DrawUi over them. DrawCamera fills the pass, sorts the
 * visible renderers and gives them to DrawRenderer, which translates materials through Describe
 * and submits the geometry. The viewport size that DrawCamera stores is read further down by
 * DrawLine. Attach also routes text measuring through the renderer's text cache, so layout and
 * drawing agree on widths.
 */
#include "engine/backend/sdl/SceneDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/GlRenderer.h"
#include "engine/backend/sdl/TextCache.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiSystem.h"

namespace fl {

namespace {

// Borrowed from the attached renderer, not owned. It is a global because the width function handed
// to TextMetrics is a plain function without a drawer to ask.
TextCache* g_MeasuringCache = nullptr;

// Rounds the size to whole pixels exactly as DrawUi does before it fetches a text's texture, so a
// measured width belongs to the same font size that gets drawn. Without a cache it falls back to
// an estimate.
float MeasureWithFont(std::string_view text, float size, bool bold) {
    if (!g_MeasuringCache) return TextMetrics::EstimateWidth(text, size, bold);
    return static_cast<float>(g_MeasuringCache->Measure(text, static_cast<int>(std::lround(size)), bold));
}

// Gradient keys (colours or alphas) with their anchors along u.
template <class T>
void CopyKeys(std::span<const T> values, std::span<const float> anchors, T* outValues, float* outAnchors, int& count) {
    // Keys past kMaxGradientKeys are dropped, as the output arrays have no room for more. With
    // three values and no anchors the keys land at 0, 0.5 and 1; with the single anchor 0.2 they
    // land at 0.2, 0.5 and 1. A lone key without an anchor gets 0, which also avoids dividing by
    // zero.
    count = static_cast<int>(std::min<size_t>(values.size(), kMaxGradientKeys));
    for (int i = 0; i < count; ++i) {
        outValues[i] = values[i];
        // Missing anchors spread the keys evenly.
        outAnchors[i] = i < static_cast<int>(anchors.size()) ? anchors[i] : (count > 1 ? float(i) / float(count - 1) : 0.0f);
    }
}

// The property may have been set as a float or as an integer, so either one switches flat shading
// on.
bool IsFlat(const Material& m) { return m.GetFloat("_Flat") > 0.5f || m.GetInt("_Flat") != 0; }

}  // namespace

void SceneDrawer::Attach(GlRenderer& renderer) {
    m_Renderer = &renderer;
    g_MeasuringCache = &renderer.Text();
    TextMetrics::SetWidthFunction(&MeasureWithFont);
}

// Call this while the renderer's text cache still exists, because the comparison goes through
// Text(). The global is cleared only if it still points at this renderer's cache: when another
// drawer has attached a different renderer since, its measuring stays in place.
void SceneDrawer::Detach() {
    if (m_Renderer && g_MeasuringCache == &m_Renderer->Text()) {
        g_MeasuringCache = nullptr;
        TextMetrics::SetWidthFunction(nullptr);
    }
    m_Renderer = nullptr;
}

// Overwrites `out` completely, so a GlMaterial can be reused from item to item. The fallback
// shader counts only when there is no material at all; a material without a shader goes straight
// to "Standard", and if that is not found either, the kind is Lit.
void SceneDrawer::Describe(const Material* material, const char* fallbackShader, GlMaterial& out) {
    out = GlMaterial{};
    const Shader* shader = material ? material->GetShader() : Shader::TryFind(fallbackShader);
    if (!shader) shader = Shader::TryFind("Standard");
    out.kind = shader ? shader->Kind() : ShaderKind::Lit;
    out.blend = shader && shader->Transparent();
    out.additive = false;
    if (!material) return;
    // With a material the render queue decides about blending and replaces the shader's own answer
    // from above. DrawCamera splits opaque from transparent at the same 2500, so the two numbers
    // have to change together.
    out.blend = material->RenderQueue() >= 2500;
    out.texture = material->MainTexture();
    out.color = material->Color();
    const Vector2 s = material->MainTextureScale(), o = material->MainTextureOffset();
    out.uvScaleOffset = Vector4(s.x, s.y, o.x, o.y);
    out.flat = IsFlat(*material);
    out.additive = material->GetFloat("_Additive") > 0.5f;
    if (out.kind == ShaderKind::LinearGradient) {
        CopyKeys(material->GetColorArray("_Colors"), material->GetFloatArray("_ColorAnchors"), out.colors,
                 out.colorAnchors, out.colorKeys);
    }
    // LinearGradient passes through both blocks and gets colour and alpha keys; the two alpha
    // gradients get alpha keys only. For other kinds both counts stay 0 from the reset.
    if (out.kind == ShaderKind::LinearGradient || out.kind == ShaderKind::LinearAlphaGradient ||
        out.kind == ShaderKind::RadialAlphaGradient) {
        CopyKeys(material->GetFloatArray("_Alphas"), material->GetFloatArray("_AlphaAnchors"), out.alphas,
                 out.alphaAnchors, out.alphaKeys);
    }
}

void SceneDrawer::Draw(int width, int height) {
    if (!m_Renderer || !m_Renderer->Ready()) return;
    // Counts frames that are really drawn; DrawUi passes the number to the text cache with each
    // text it asks for.
    ++m_Frame;
    GlRenderer& gl = *m_Renderer;
    gl.BeginFrame(width, height);
    const RenderSystem& rs = RenderSystem::Get();
    for (Camera* cam : rs.CamerasByDepth())
        if (cam && cam->IsActiveAndEnabled()) DrawCamera(*cam);
    // Cameras that no render pass has seen yet belong to a scene loaded at the end of this frame and
    // not placed yet: its UI waits for the first frame that shows the scene behind it.
    if (rs.Cameras().size() != rs.CamerasByDepth().size()) {
        // This way out needs its own EndFrame, since BeginFrame has already run.
        gl.EndFrame();
        return;
    }
    DrawUi(UiSystem::Get().DrawList());
    gl.EndFrame();
}

// Takes enabled lights in the order of the render system's list. Whatever is not directional
// competes for the kMaxPointLights slots, so with six such lights the last two are ignored. The
// loop still runs on when the slots are full, because the sun may come later in the list.
void SceneDrawer::FillLights(GlPass& pass) const {
    bool haveDirectional = false;
    pass.pointLightCount = 0;
    for (Light* l : RenderSystem::Get().Lights()) {
        if (!l || !l->IsActiveAndEnabled()) continue;
        const Color c = l->Color() * l->Intensity();
        if (l->Type() == LightType::Directional) {
            // The first directional light is the sun; others would need more uniforms than they are worth.
            if (haveDirectional) continue;
            haveDirectional = true;
            // A light's direction points away from it while the pass wants the way towards it: a
            // sun shining straight down, (0, -1, 0), gives (0, 1, 0).
            pass.toLight = (-l->Direction()).Normalized();
            pass.lightColor = c;
        } else if (pass.pointLightCount < kMaxPointLights) {
            GlPointLight& p = pass.pointLights[pass.pointLightCount++];
            p.position = l->GetTransform()->Position();
            p.color = c;
            p.range = l->Range();
        }
    }
    if (!haveDirectional) pass.lightColor = Color::Black();
}

// A quad over the whole view, halfway into the view volume, drawn first without depth: the sky
// gradient behind everything else.
void SceneDrawer::DrawSky(const Camera& camera) {
    // Midway between the planes the quad cannot be clipped by either: near 1 and far 101 give a
    // depth of 51.
    const float depth = camera.NearClipPlane() + (camera.FarClipPlane() - camera.NearClipPlane()) * 0.5f;
    GlRenderer::Block b = m_Renderer->Reserve(4, 6);
    const Color top = camera.BackgroundColor(), bottom = camera.BackgroundHorizonColor();
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        GlVertex& v = b.vertices[i];
        v.position = camera.ViewportToWorldPoint(Vector3(corners[i][0], corners[i][1], depth));
        v.normal = Vector3(0, 0, -1);
        v.uv = Vector2(corners[i][0], corners[i][1]);
        // The two upper corners take the background colour and the two lower ones the horizon
        // colour, and the gradient comes from blending between them. Alpha is forced to 1 because
        // the horizon's alpha serves DrawCamera as the switch for the sky.
        v.color = corners[i][1] > 0 ? Color(top.r, top.g, top.b, 1) : Color(bottom.r, bottom.g, bottom.b, 1);
    }
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) b.indices[i] = idx[i];
    GlMaterial m;
    m.kind = ShaderKind::UnlitColor;
    m.depthTest = false;
    m_Renderer->DrawReserved(4, 6, Matrix4x4::Identity(), m);
}

// Records and plays back one camera's pass. The camera's pixel rectangle is in Screen units and is
// scaled to the drawable: with a drawable 1600 wide and a Screen width of 800, an x of 100 becomes
// 200.
void SceneDrawer::DrawCamera(Camera& camera) {
    GlRenderer& gl = *m_Renderer;
    const Rect px = camera.PixelRect();
    GlPass pass;
    // The screen follows the drawable, but a camera may be drawn before a resize reaches it: scale.
    const float sx = float(gl.Width()) / float(std::max(1, Screen::Width()));
    const float sy = float(gl.Height()) / float(std::max(1, Screen::Height()));
    pass.viewportX = static_cast<int>(std::lround(px.x * sx));
    pass.viewportY = static_cast<int>(std::lround(px.y * sy));
    // At least one pixel each way, so a camera rectangle that rounds to nothing still gives a
    // valid viewport.
    pass.viewportWidth = std::max(1, static_cast<int>(std::lround(px.width * sx)));
    pass.viewportHeight = std::max(1, static_cast<int>(std::lround(px.height * sy)));
    // Kept for DrawLine, which needs the size to judge how many pixels a piece of line covers.
    m_ViewportWidth = pass.viewportWidth;
    m_ViewportHeight = pass.viewportHeight;
    pass.clearColor = camera.ClearFlags() == CameraClearFlags::SolidColor;
    pass.clear = camera.BackgroundColor();
    pass.clearDepth = camera.ClearFlags() != CameraClearFlags::Nothing;
    pass.view = camera.ViewMatrix();
    pass.projection = camera.ProjectionMatrix();
    FillLights(pass);
    gl.BeginPass(pass);
    // Has to follow BeginPass and precede the renderers: the sky ignores depth, so drawn later it
    // would cover them.
    if (pass.clearColor && camera.BackgroundHorizonColor().a > 0) DrawSky(camera);

    const LayerMask mask = camera.CullingMask();
    const Matrix4x4 view = pass.view;
    m_Sorted.clear();
    for (Renderer* r : RenderSystem::Get().Renderers()) {
        if (!r || !r->IsActiveAndEnabled() || !r->HasContent()) continue;
        if (!mask.Contains(r->GetSceneObject()->Layer())) continue;
        const Material* m = r->DrawMaterial();
        // Without a material, meshes count as opaque (2000) and the other renderers as transparent
        // (3000).
        const int queue = m ? m->RenderQueue() : (dynamic_cast<MeshRenderer*>(r) ? 2000 : 3000);
        float depth = view.MultiplyPoint3x4(r->Bounds().center).z;
        if (!std::isfinite(depth)) depth = 0;  // a broken transform must not break the sort's ordering
        // The index remembers the place in the list. It is the last tie-break below, as std::sort
        // does not keep equal elements in order and they could otherwise swap from frame to frame.
        m_Sorted.push_back({r, queue, r->SortingOrder(), depth, static_cast<int>(m_Sorted.size())});
    }
    // Opaque front to back (fewer overdrawn pixels), transparent back to front over them.
    std::sort(m_Sorted.begin(), m_Sorted.end(), [](const Sorted& a, const Sorted& b) {
        const bool at = a.queue >= 2500, bt = b.queue >= 2500;
        if (at != bt) return !at;
        // The queue outranks the sorting order: queue 3000 with order 5 is drawn before queue 3100
        // with order 0. Sorting order is compared only among transparent renderers; opaque ones go
        // by depth.
        if (a.queue != b.queue) return a.queue < b.queue;
        if (!at) {
            if (a.depth != b.depth) return a.depth < b.depth;
        } else {
            if (a.order != b.order) return a.order < b.order;
            if (a.depth != b.depth) return a.depth > b.depth;
        }
        return a.index < b.index;
    });
    for (const Sorted& s : m_Sorted) DrawRenderer(*s.renderer, camera);
    gl.EndPass();
}

// Picks the path by the renderer's concrete type; a type without a branch here draws nothing.
// Meshes go out with their own model matrix, while sprites, lines and particles are submitted in
// world space.
void SceneDrawer::DrawRenderer(Renderer& r, const Camera& camera) {
    GlMaterial m;
    if (auto* mr = dynamic_cast<MeshRenderer*>(&r)) {
        const Mesh* mesh = mr->DrawMesh();
        if (!mesh) return;
        Describe(mr->DrawMaterial(), mr->DefaultShaderName(), m);
        GlMeshArrays arrays{mesh->Vertices(), mesh->Normals(), mesh->Uv(), mesh->Colors(), mesh->Triangles()};
        m_Renderer->DrawMesh(mesh->Gpu(), mesh->Version(), mesh, arrays, mr->GetTransform()->LocalToWorldMatrix(), m);
    } else if (auto* sr = dynamic_cast<SpriteRenderer*>(&r)) {
        const Sprite* sprite = sr->Sprite();
        if (!sprite) return;
        Describe(sr->DrawMaterial(), sr->DefaultShaderName(), m);
        // The sprite's picture replaces the material's main texture; the tint multiplies in.
        m.texture = sprite->Texture();
        Vector3 corners[4];
        Vector2 uv[4];
        sr->GetQuad(corners, uv);
        const Vector3 normal = -sr->GetTransform()->Forward();
        GlRenderer::Block b = m_Renderer->Reserve(4, 6);
        for (int i = 0; i < 4; ++i) b.vertices[i] = {corners[i], normal, uv[i], sr->Color()};
        const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        std::copy(idx, idx + 6, b.indices);
        m_Renderer->DrawReserved(4, 6, Matrix4x4::Identity(), m);
    } else if (auto* line = dynamic_cast<LineRenderer*>(&r)) {
        Describe(line->DrawMaterial(), line->DefaultShaderName(), m);
        DrawLine(*line, camera, m);
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(&r)) {
        Describe(ps->DrawMaterial(), ps->DefaultShaderName(), m);
        DrawParticles(*ps, camera, m);
    }
}

void SceneDrawer::DrawLine(LineRenderer& line, const Camera& camera, const GlMaterial& m) {
    // The ribbon is built for this camera's position, so it is built again for the next camera.
    // The changes must be taken after the build, or they would miss what it has just written.
    const LineRibbon& ribbon = line.BuildRibbon(camera.GetTransform()->Position());
    // The GPU copy takes only what the builds wrote since it was last drawn.
    const LineRibbonChanges changes = line.TakeRibbonChanges();
    if (ribbon.vertices.empty() || ribbon.indices.empty()) return;
    const GlRibbonArrays arrays{ribbon.vertices, ribbon.uv, ribbon.colors, ribbon.indices, changes.begin, changes.end};
    // Runs out of view are left out, so a long path mostly off screen costs only what is seen; runs
    // whose points lie closer than a pixel on screen are drawn through every stride-th point.
    const Frustum frustum = camera.GetFrustum();
    const Matrix4x4 viewProjection = camera.ViewProjectionMatrix();
    m_LineChunks.clear();
    bool coarse = false;
    for (size_t c = 0; c < ribbon.chunks.size(); ++c) {
        if (!frustum.Intersects(ribbon.chunks[c].bounds)) continue;
        const int stride = m_LineDetail ? ribbon.ChunkStride(c, PixelsPerUnit(ribbon.chunks[c].bounds, viewProjection,
                                                                             float(m_ViewportWidth), float(m_ViewportHeight)))
                                        : 1;
        // One coarse run is enough to move the whole line to this frame's index list, because
        // DrawRibbon draws either ranges or frame indices, not both. Runs with stride 1 are then
        // written to that list as well.
        coarse = coarse || stride > 1;
        m_LineChunks.push_back({static_cast<uint32_t>(c), stride});
    }
    m_LineRanges.clear();
    m_LineIndices.clear();
    if (coarse) {
        // This frame's own index list, in run order as the full one, drawn at once.
        for (const LineChunkDraw& d : m_LineChunks) ribbon.AppendChunkIndices(d.chunk, d.stride, m_LineIndices);
    } else {
        // Every run in full: one draw per stretch of neighbouring runs of the indices kept on the GPU.
        constexpr uint32_t kRunIndices = LineRibbon::kChunkSegments * 6;
        for (const LineChunkDraw& d : m_LineChunks) {
            // Runs arrive in rising order, so touching ones can be joined by looking at the last
            // range alone. If runs 0, 1 and 3 are in view and a run has N indices, the ranges are
            // {0, 2N} and {3N, N}.
            const uint32_t first = d.chunk * kRunIndices;
            if (!m_LineRanges.empty() && m_LineRanges.back().first + m_LineRanges.back().count == first)
                m_LineRanges.back().count += kRunIndices;
            else
                m_LineRanges.push_back({first, kRunIndices});
        }
    }
    // Called even when no run is in view: the changes have already been taken from the line, and
    // returning early would lose them for the GPU copy.
    m_Renderer->DrawRibbon(line.Gpu(), &line, arrays, m_LineRanges, m_LineIndices, m);
}

void SceneDrawer::DrawParticles(const ParticleSystem& ps, const Camera& camera, const GlMaterial& m) {
    const int count = ps.ParticleCount();
    if (count <= 0) return;
    // Billboards: every quad faces the camera.
    const Transform* ct = camera.GetTransform();
    const Vector3 right = ct->Right(), up = ct->Up(), normal = -ct->Forward();
    // All particles share one block and one draw. Particle 2 fills vertices 8 to 11 and gets the
    // indices 8, 9, 10 and 8, 10, 11, relative to the block.
    GlRenderer::Block b = m_Renderer->Reserve(size_t(count) * 4, size_t(count) * 6);
    const Particle* particles = ps.Particles();
    for (int i = 0; i < count; ++i) {
        const Particle& p = particles[i];
        const Vector3 c = ps.WorldPosition(p);
        const float h = p.size * 0.5f;
        const Vector3 rx = right * h, uy = up * h;
        GlVertex* v = b.vertices + size_t(i) * 4;
        v[0] = {c - rx - uy, normal, {0, 0}, p.color};
        v[1] = {c - rx + uy, normal, {0, 1}, p.color};
        v[2] = {c + rx + uy, normal, {1, 1}, p.color};
        v[3] = {c + rx - uy, normal, {1, 0}, p.color};
        uint32_t* idx = b.indices + size_t(i) * 6;
        const uint32_t base = uint32_t(i) * 4;
        idx[0] = base;
        idx[1] = base + 1;
        idx[2] = base + 2;
        idx[3] = base;
        idx[4] = base + 2;
        idx[5] = base + 3;
    }
    GlMaterial pm = m;
    // Particles are blended whatever the material's queue says.
    pm.blend = true;
    m_Renderer->DrawReserved(size_t(count) * 4, size_t(count) * 6, Matrix4x4::Identity(), pm);
}

// Draws the items strictly in list order, so later ones cover earlier ones. Positions are drawable
// pixels with the origin at the bottom left and y pointing up, as the projection sets out.
void SceneDrawer::DrawUi(const UiDrawList& list) {
    GlRenderer& gl = *m_Renderer;
    if (list.Items().empty()) return;
    GlPass pass;
    pass.viewportWidth = gl.Width();
    pass.viewportHeight = gl.Height();
    pass.clearColor = false;
    pass.clearDepth = false;
    pass.projection = Matrix4x4::Ortho(0, float(gl.Width()), 0, float(gl.Height()), -1, 1);
    gl.BeginPass(pass);

    // Vertex colours carry the graphic's colour; the material colour stays white.
    GlMaterial uiDefault;
    uiDefault.kind = ShaderKind::Sprite;
    uiDefault.blend = true;
    uiDefault.depthTest = false;
    GlMaterial m = uiDefault;
    const auto& verts = list.Vertices();
    for (const UiDrawItem& item : list.Items()) {
        if (item.kind == UiDrawKind::Quad) {
            const UiQuad& q = list.Quads()[item.index];
            // Skips a quad whose vertices are not all in the list: first 6 with count 6 needs at
            // least 12. The sum is widened to size_t before the comparison.
            if (q.vertexCount == 0 || size_t(q.firstVertex) + q.vertexCount > verts.size()) continue;
            if (q.material) {
                // A graphic's own material picks the shader; the UI still draws on top, blended.
                Describe(q.material, "Sprites/Default", m);
                m.blend = true;
                m.depthTest = false;
                // The graphic's texture wins; without one the material's main texture from
                // Describe stays.
                if (q.texture) m.texture = q.texture;
            } else {
                // Starting again from the default drops what the previous item left behind, above
                // all a text's glTexture, which would win over `texture`.
                m = uiDefault;
                m.texture = q.texture;
            }
            // A clip rectangle without area stands for no clipping.
            const Rect* clip = (q.clip.width > 0 && q.clip.height > 0) ? &q.clip : nullptr;
            // The vertices already form a plain triangle list, so there are as many indices as
            // vertices and they simply count up.
            GlRenderer::Block b = gl.Reserve(q.vertexCount, q.vertexCount);
            for (uint32_t i = 0; i < q.vertexCount; ++i) {
                const UiVertex& u = verts[q.firstVertex + i];
                b.vertices[i] = {Vector3(u.position.x, u.position.y, 0), Vector3::Back(), u.uv, u.color};
                b.indices[i] = i;
            }
            gl.DrawReserved(q.vertexCount, q.vertexCount, Matrix4x4::Identity(), m, clip);
        } else {
            const UiTextRun& run = list.TextRuns()[item.index];
            const TextCache::Entry* e =
                gl.Text().Get(list.TextOf(run), static_cast<int>(std::lround(run.fontSize)), run.bold, m_Frame);
            if (!e) continue;
            // The texture's top sits one ascent above the baseline.
            const float x0 = std::round(run.rect.x), top = std::round(run.baseline) + e->ascent;
            // A baseline of 100.4 with an ascent of 12 and a height of 16 gives a top of 112 and a
            // bottom of 96. Rounding the position to whole pixels keeps the glyph picture aligned
            // with the screen's pixels.
            const float x1 = x0 + e->width, bottom = top - e->height;
            m = uiDefault;
            m.glTexture = e->texture;
            // Unlike quads, text carries its colour in the material and leaves the vertices white.
            m.color = run.color;
            const Rect* clip = (run.clip.width > 0 && run.clip.height > 0) ? &run.clip : nullptr;
            GlRenderer::Block b = gl.Reserve(4, 6);
            const Color white = Color::White();
            // Here v runs downwards, 0 at the top edge and 1 at the bottom, the reverse of the
            // particle quads.
            b.vertices[0] = {Vector3(x0, bottom, 0), Vector3::Back(), {0, 1}, white};
            b.vertices[1] = {Vector3(x0, top, 0), Vector3::Back(), {0, 0}, white};
            b.vertices[2] = {Vector3(x1, top, 0), Vector3::Back(), {1, 0}, white};
            b.vertices[3] = {Vector3(x1, bottom, 0), Vector3::Back(), {1, 1}, white};
            const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
            std::copy(idx, idx + 6, b.indices);
            gl.DrawReserved(4, 6, Matrix4x4::Identity(), m, clip);
        }
    }
    gl.EndPass();
}

}  // namespace fl
