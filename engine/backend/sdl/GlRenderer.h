#pragma once
// OpenGL 3.3 core drawing for the SDL backend. Knows nothing of scene objects: the scene drawer
// (SceneDrawer.h) walks the components and hands over geometry, materials and matrices.
//
// Work is recorded per pass (one camera or the UI overlay) into lists that keep their capacity, and
// played back in EndPass: streamed geometry of the pass goes up in one buffer upload, so a steady
// frame allocates nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/render/GpuSlot.h"
#include "engine/render/Shader.h"

namespace fl {

class Texture2D;
class TextCache;

// One vertex layout for everything: position, normal, texture coordinates, colour.
struct GlVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color color;
};

constexpr int kMaxGradientKeys = 8;
constexpr int kMaxPointLights = 4;

struct GlMaterial {
    ShaderKind kind = ShaderKind::Lit;
    const Texture2D* texture = nullptr;  // none: white
    uint32_t glTexture = 0;              // a GL texture of the backend's own (text); wins over `texture`
    Color color = Color::White();
    Vector4 uvScaleOffset{1, 1, 0, 0};
    bool blend = false;       // alpha blending, drawn without depth writes
    bool additive = false;    // with blend: adds instead of covering
    bool depthTest = true;
    bool flat = false;        // lit: one normal per face from screen-space derivatives
    // Gradient keys (LinearGradient colours; alpha keys for every gradient kind).
    int colorKeys = 0;
    Color colors[kMaxGradientKeys];
    float colorAnchors[kMaxGradientKeys] = {};
    int alphaKeys = 0;
    float alphas[kMaxGradientKeys] = {};
    float alphaAnchors[kMaxGradientKeys] = {};
};

struct GlPointLight {
    Vector3 position;
    Color color;  // intensity applied
    float range = 10;
};

struct GlPass {
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    bool clearColor = false;
    Color clear = Color::Black();
    bool clearDepth = true;
    Matrix4x4 view = Matrix4x4::Identity();
    Matrix4x4 projection = Matrix4x4::Identity();
    Vector3 toLight{0, 1, 0};  // direction towards the directional light, normalised
    Color lightColor = Color::Black();
    // A sky-tinted ambient low enough that a white face in full sun stays just below saturation.
    Color ambient{0.21f, 0.23f, 0.26f, 1};
    int pointLightCount = 0;
    GlPointLight pointLights[kMaxPointLights];
};

// Mesh arrays as the data side holds them; normals, uvs and colours may be empty.
struct GlMeshArrays {
    std::span<const Vector3> positions;
    std::span<const Vector3> normals;
    std::span<const Vector2> uvs;
    std::span<const Color> colors;
    std::span<const int> triangles;
};

// A line ribbon as the line renderer builds it: two vertices per position, six indices per segment,
// and the vertices written since the GPU copy was last brought up to date.
struct GlRibbonArrays {
    std::span<const Vector3> positions;
    std::span<const Vector2> uvs;
    std::span<const Color> colors;
    std::span<const uint32_t> indices;
    uint32_t changedBegin = 0, changedEnd = 0;
};

// Indices [first, first + count) of a buffer kept on the GPU.
struct GlIndexRange {
    uint32_t first = 0, count = 0;
};

struct GlStats {
    int drawCalls = 0;
    int streamedVertices = 0;
    int uploads = 0;  // textures and meshes sent to the GPU this frame
    int ribbonVertices = 0;  // line ribbon vertices sent to the GPU this frame
    int ribbonTriangles = 0;  // line ribbon triangles drawn this frame
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current GL 3.3 core context. False (with an error) when the basics cannot be set up.
    bool Init();
    // Deletes every GL object and forgets uploads, so data objects upload again into a new context.
    void Shutdown();
    bool Ready() const { return m_Ready; }

    void BeginFrame(int drawableWidth, int drawableHeight);
    void EndFrame();
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    void BeginPass(const GlPass& pass);
    // Static geometry, uploaded once per data version into `slot`; `owner` is the data object, so
    // the GL copy is released after the owner is destroyed.
    void DrawMesh(GpuSlot& slot, uint32_t version, const Object* owner, const GlMeshArrays& mesh,
                  const Matrix4x4& model, const GlMaterial& material);
    // A line ribbon kept in `slot` (its owner is the line renderer) and updated in place: only the
    // changed vertices and the indices of new segments are sent. Draws the index ranges given (the
    // parts in view), in world space; or, when `frameIndices` is not empty, those instead (this
    // frame's own triangles over the ribbon's vertices, at most as many as the ribbon's indices).
    void DrawRibbon(GpuSlot& slot, const Object* owner, const GlRibbonArrays& ribbon,
                    std::span<const GlIndexRange> draw, std::span<const uint32_t> frameIndices,
                    const GlMaterial& material);
    // Geometry made this frame (sprites, particles, UI). Indices are relative to `vertices`.
    void DrawStream(std::span<const GlVertex> vertices, std::span<const uint32_t> indices,
                    const Matrix4x4& model, const GlMaterial& material, const Rect* scissor = nullptr);
    // Room in the stream for a caller that builds vertices in place; indices relative to the block.
    // The spans stay valid until the next Reserve or DrawReserved.
    struct Block {
        GlVertex* vertices;
        uint32_t* indices;
    };
    Block Reserve(size_t vertexCount, size_t indexCount);
    void DrawReserved(size_t vertexCount, size_t indexCount, const Matrix4x4& model, const GlMaterial& material,
                      const Rect* scissor = nullptr);
    void EndPass();

    // GL texture name for the picture, uploading it when its version changed.
    uint32_t TextureFor(const Texture2D* texture);
    TextCache& Text() { return *m_Text; }

    // The back buffer as RGBA rows, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    bool SavePng(const std::string& path);

    const GlStats& Stats() const { return m_Stats; }
    // Logs GL errors raised since the last check, naming `where`. True when there were none.
    static bool CheckErrors(std::string_view where);

private:
    struct Program;
    struct Command {
        GlMaterial material;
        Matrix4x4 model;
        uint32_t vao = 0;          // 0: the stream
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        bool scissor = false;
        Rect scissorRect;
    };
    struct Upload {
        Ref<Object> owner;
        bool hasOwner;  // without one the copy stays until shutdown
        GpuSlot* slot;
        bool texture;
        uint32_t a, b, c;
    };

    Program* ProgramFor(const GlMaterial& m);
    std::unique_ptr<Program> BuildProgram(int kind);
    // Builds the kind's program on first call; false when it cannot be built (tried only once).
    bool EnsureProgram(int kind);
    static bool SameBatch(const Command& c, const Matrix4x4& model, const GlMaterial& m, const Rect* scissor);
    void Execute(const Command& c);
    void SweepUploads();
    void UploadMesh(GpuSlot& slot, const GlMeshArrays& mesh);
    static void MakeVertexArray(uint32_t& vao, uint32_t& vbo, uint32_t& ibo);

    bool m_Ready = false;
    int m_Width = 0, m_Height = 0;
    GlPass m_Pass;
    bool m_InPass = false;
    std::vector<std::unique_ptr<Program>> m_Programs;  // by ShaderKind, plus the flat lit variant
    std::vector<bool> m_ProgramTried;
    uint32_t m_StreamVao = 0, m_StreamVbo = 0, m_StreamIbo = 0;
    size_t m_StreamVboBytes = 0, m_StreamIboBytes = 0;
    std::vector<GlVertex> m_StreamVertices;
    std::vector<uint32_t> m_StreamIndices;
    std::vector<Command> m_Commands;
    std::vector<Upload> m_Uploads;
    std::vector<GlVertex> m_MeshScratch;
    std::vector<uint32_t> m_IndexScratch;
    uint32_t m_WhiteTexture = 0;
    std::unique_ptr<TextCache> m_Text;
    GlStats m_Stats;
    int m_Frame = 0;
};

}  // namespace fl
