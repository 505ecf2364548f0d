// The OpenGL drawer behind RenderSystem: shader programs, mesh uploads and streamed vertices, batched
// draw commands per pass, read-back and screenshots. One concept; the passes share the GL state and
// the upload cache set up here, so splitting them would only spread that state over several files.
#include "engine/backend/sdl/GlRenderer.h"

#include "engine/backend/sdl/Gl.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/backend/sdl/TextCache.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace fl {

namespace {

// One source for every program; each shader kind compiles it with its own define.
const char* kVertexSource = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uUvScaleOffset;
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec2 vRawUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vRawUv = aUv;
    vUv = aUv * uUvScaleOffset.xy + uUvScaleOffset.zw;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// The kind's define picks the branch of main; UnlitTexture and Sprite have none of their own and
// end in the last one, texture times colours. Gradient anchors must rise: with anchors 0, 0.5 and
// 1, t 0.25 lies halfway between keys 0 and 1. A point light fades with the square of its
// remaining range, so at distance 5 of range 10 it keeps 0.5 x 0.5 = 0.25. The array sizes 4 and 8
// go with kMaxPointLights and kMaxGradientKeys, which size the uploads.
const char* kFragmentSource = R"(
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec2 vRawUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uPointLightCount;
uniform vec4 uPointLights[4];      // xyz position, w range
uniform vec3 uPointLightColors[4];
uniform int uFlat;
uniform int uRound;  // particles without a texture: soft discs instead of squares
uniform int uColorKeys;
uniform vec4 uColors[8];
uniform float uColorAnchors[8];
uniform int uAlphaKeys;
uniform float uAlphas[8];
uniform float uAlphaAnchors[8];

vec4 GradientColor(float t) {
    if (uColorKeys <= 0) return vec4(1.0);
    if (t <= uColorAnchors[0]) return uColors[0];
    for (int i = 1; i < uColorKeys; ++i) {
        if (t <= uColorAnchors[i]) {
            float span = max(uColorAnchors[i] - uColorAnchors[i - 1], 1e-5);
            return mix(uColors[i - 1], uColors[i], (t - uColorAnchors[i - 1]) / span);
        }
    }
    return uColors[uColorKeys - 1];
}

float GradientAlpha(float t) {
    if (uAlphaKeys <= 0) return 1.0;
    if (t <= uAlphaAnchors[0]) return uAlphas[0];
    for (int i = 1; i < uAlphaKeys; ++i) {
        if (t <= uAlphaAnchors[i]) {
            float span = max(uAlphaAnchors[i] - uAlphaAnchors[i - 1], 1e-5);
            return mix(uAlphas[i - 1], uAlphas[i], (t - uAlphaAnchors[i - 1]) / span);
        }
    }
    return uAlphas[uAlphaKeys - 1];
}

void main() {
    vec4 base = texture(uTexture, vUv) * uColor * vColor;
#if defined(KIND_LIT)
    // Screen x and y are the camera's right and up; their cross product in this order faces the camera.
    vec3 n = uFlat != 0 ? cross(dFdy(vWorldPosition), dFdx(vWorldPosition)) : vNormal;
    n = length(n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
    vec3 light = uAmbient + uLightColor * max(dot(n, uToLight), 0.0);
    for (int i = 0; i < uPointLightCount; ++i) {
        vec3 d = uPointLights[i].xyz - vWorldPosition;
        float dist = length(d);
        float fade = clamp(1.0 - dist / max(uPointLights[i].w, 1e-4), 0.0, 1.0);
        light += uPointLightColors[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fade * fade;
    }
    fragColor = vec4(base.rgb * light, base.a);
#elif defined(KIND_UNLIT_COLOR)
    fragColor = uColor * vColor;
#elif defined(KIND_LINEAR_GRADIENT)
    vec4 g = GradientColor(vRawUv.x);
    fragColor = vec4(base.rgb * g.rgb, base.a * g.a * GradientAlpha(vRawUv.x));
#elif defined(KIND_LINEAR_ALPHA_GRADIENT)
    fragColor = vec4(base.rgb, base.a * GradientAlpha(vRawUv.x));
#elif defined(KIND_RADIAL_ALPHA_GRADIENT)
    float r = clamp(length(vRawUv - vec2(0.5)) * 2.0, 0.0, 1.0);
    fragColor = vec4(base.rgb, base.a * GradientAlpha(r));
#elif defined(KIND_PARTICLE)
    float disc = uRound != 0 ? 1.0 - smoothstep(0.35, 0.5, length(vRawUv - vec2(0.5))) : 1.0;
    fragColor = vec4(base.rgb, base.a * disc);
#else
    fragColor = base;
#endif
}
)";

const char* KindDefine(ShaderKind k) {
    switch (k) {
        case ShaderKind::Lit: return "KIND_LIT";
        case ShaderKind::UnlitColor: return "KIND_UNLIT_COLOR";
        case ShaderKind::UnlitTexture: return "KIND_UNLIT_TEXTURE";
        case ShaderKind::Sprite: return "KIND_SPRITE";
        case ShaderKind::Particle: return "KIND_PARTICLE";
        case ShaderKind::LinearGradient: return "KIND_LINEAR_GRADIENT";
        case ShaderKind::LinearAlphaGradient: return "KIND_LINEAR_ALPHA_GRADIENT";
        case ShaderKind::RadialAlphaGradient: return "KIND_RADIAL_ALPHA_GRADIENT";
    }
    return "KIND_UNLIT_TEXTURE";
}

// Sizes the program tables, so RadialAlphaGradient has to stay the last enumerator; a kind placed
// after it would have no slot and ProgramFor would send it to the fallback.
constexpr int kKindCount = static_cast<int>(ShaderKind::RadialAlphaGradient) + 1;

// Builds the source as version header, kind define, then body: GLSL wants #version before anything
// else, and the #if tests in the body need the define already made. Gives 0 after logging the
// driver's message, of which at most 2047 characters fit; kindName serves that message only.
GLuint CompileStage(GLenum stage, const char* define, const char* body, const char* kindName) {
    std::string src = kGlslHeader;
    src += "#define ";
    src += define;
    src += "\n";
    src += body;
    const char* text = src.c_str();
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("GL: ") + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader for " +
                   kindName + " failed to compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

Matrix4x4 NormalMatrixOf(const Matrix4x4& model) {
    // Inverse transpose keeps normals perpendicular under non-uniform scale.
    Matrix4x4 inv = model.Inverse();
    // For a scale of 2 along x a surface direction (1, -1, 0) becomes (2, -1, 0). Its normal (1,
    // 1, 0) becomes (0.5, 1, 0) by this matrix, and 2 x 0.5 - 1 = 0 keeps them at right angles;
    // the model matrix itself would give (2, 1, 0).
    return inv.Transpose();
}

}  // namespace

// Uniform locations, looked up once after linking. -1 is GL's answer for a uniform the linked
// program does not use, and the glUniform calls ignore it, so one set of fields serves every kind.
struct GlRenderer::Program {
    GLuint id = 0;
    GLint model = -1, viewProjection = -1, normalMatrix = -1, uvScaleOffset = -1, texture = -1, color = -1;
    GLint toLight = -1, lightColor = -1, ambient = -1, pointCount = -1, points = -1, pointColors = -1, flat = -1, round = -1;
    GLint colorKeys = -1, colors = -1, colorAnchors = -1, alphaKeys = -1, alphas = -1, alphaAnchors = -1;
};

GlRenderer::GlRenderer() : m_Text(std::make_unique<TextCache>()) {}

// Shutdown makes GL calls, so while the renderer is set up its context has to outlive it and be
// current here.
GlRenderer::~GlRenderer() { Shutdown(); }

std::unique_ptr<GlRenderer::Program> GlRenderer::BuildProgram(int k) {
    const auto kind = static_cast<ShaderKind>(k);
    const char* define = KindDefine(kind);
    GLuint vs = CompileStage(GL_VERTEX_SHADER, define, kVertexSource, define);
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, define, kFragmentSource, define);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return nullptr;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // Only marks the shaders: GL keeps them while they are attached and frees them with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        Log::Error(std::string("GL: program ") + define + " failed to link: " + log);
        glDeleteProgram(id);
        return nullptr;
    }
    auto p = std::make_unique<Program>();
    p->id = id;
    auto loc = [id](const char* name) { return glGetUniformLocation(id, name); };
    p->model = loc("uModel");
    p->viewProjection = loc("uViewProjection");
    p->normalMatrix = loc("uNormalMatrix");
    p->uvScaleOffset = loc("uUvScaleOffset");
    p->texture = loc("uTexture");
    p->color = loc("uColor");
    p->toLight = loc("uToLight");
    p->lightColor = loc("uLightColor");
    p->ambient = loc("uAmbient");
    p->pointCount = loc("uPointLightCount");
    p->points = loc("uPointLights");
    p->pointColors = loc("uPointLightColors");
    p->flat = loc("uFlat");
    p->round = loc("uRound");
    p->colorKeys = loc("uColorKeys");
    p->colors = loc("uColors");
    p->colorAnchors = loc("uColorAnchors");
    p->alphaKeys = loc("uAlphaKeys");
    p->alphas = loc("uAlphas");
    p->alphaAnchors = loc("uAlphaAnchors");
    return p;
}

// The tried flag is set before the build, so a kind that fails is compiled and logged once instead
// of at every draw. k has to be in range already: ProgramFor tests it and Init loops within it.
bool GlRenderer::EnsureProgram(int k) {
    if (!m_ProgramTried[k]) {
        m_ProgramTried[k] = true;
        m_Programs[k] = BuildProgram(k);
    }
    return m_Programs[k] != nullptr;
}

// A vertex array over a new vertex and index buffer pair, laid out as GlVertex; left bound.
void GlRenderer::MakeVertexArray(uint32_t& vao, uint32_t& vbo, uint32_t& ibo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    // Bound before the rest because the vertex array records the index buffer binding and, per
    // attribute, the buffer bound to GL_ARRAY_BUFFER at the time of the pointer call. The
    // locations 0 to 3 below match the layout lines of kVertexSource.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GlVertex), (void*)offsetof(GlVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GlVertex), (void*)offsetof(GlVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), (void*)offsetof(GlVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(GlVertex), (void*)offsetof(GlVertex, color));
}

bool GlRenderer::Init() {
    Shutdown();
    m_Programs.clear();
    m_Programs.resize(kKindCount);
    m_ProgramTried.assign(kKindCount, false);
    // The software driver spends most of start-up compiling shaders, so each kind is built on its
    // first draw. The fallback is built now: it proves the context can draw at all.
    bool anyProgram = EnsureProgram(static_cast<int>(ShaderKind::UnlitTexture));
    // Runs only if the fallback failed, and stops at the first kind that builds. Draws of a kind
    // that did not build are then skipped, since ProgramFor has no fallback to offer.
    for (int k = 0; k < kKindCount && !anyProgram; ++k) anyProgram = EnsureProgram(k);
    if (!anyProgram) {
        Log::Error("GL: no shader program could be built; nothing will be drawn");
        return false;
    }

    MakeVertexArray(m_StreamVao, m_StreamVbo, m_StreamIbo);
    glBindVertexArray(0);
    m_StreamVboBytes = m_StreamIboBytes = 0;

    // Stands in for a missing texture: sampling it gives 1 in every channel, so the shader's
    // product of texture and colours is left to the colours.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_WhiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_WhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter wants mipmaps; with the single level given here the texture
    // would be incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    m_Text->Init();  // text is optional: without fonts, runs are skipped
    m_StreamVertices.reserve(1 << 16);
    m_StreamIndices.reserve(1 << 17);
    m_Commands.reserve(1024);
    m_Ready = true;
    CheckErrors("renderer set-up");
    return true;
}

// Frees the GL objects in the upload list, then text, programs, stream buffers and the white
// texture; a call before Init or a second one returns at once. A slot is reset only if its owner
// still lives or it was registered without one, because a slot goes away with its owner. An
// ownerless slot therefore has to stay in place until here.
void GlRenderer::Shutdown() {
    if (!m_Ready) return;
    for (Upload& u : m_Uploads) {
        if (u.texture) {
            glDeleteTextures(1, &u.a);
        } else {
            glDeleteVertexArrays(1, &u.a);
            glDeleteBuffers(1, &u.b);
            glDeleteBuffers(1, &u.c);
        }
        // A living owner must upload again into whatever context comes next.
        if (!u.hasOwner || u.owner) *u.slot = GpuSlot{};
    }
    m_Uploads.clear();
    m_Text->Shutdown();
    for (auto& p : m_Programs)
        if (p) glDeleteProgram(p->id);
    m_Programs.clear();
    m_ProgramTried.clear();
    glDeleteVertexArrays(1, &m_StreamVao);
    glDeleteBuffers(1, &m_StreamVbo);
    glDeleteBuffers(1, &m_StreamIbo);
    glDeleteTextures(1, &m_WhiteTexture);
    m_StreamVao = m_StreamVbo = m_StreamIbo = m_WhiteTexture = 0;
    m_Ready = false;
}

// Clears the whole drawable before any pass. glClear obeys the scissor and the depth mask, so both
// are put back first, whatever earlier GL code left behind. A size of 0 counts as 1. The stats
// start over here and so cover one frame.
void GlRenderer::BeginFrame(int drawableWidth, int drawableHeight) {
    m_Width = std::max(drawableWidth, 1);
    m_Height = std::max(drawableHeight, 1);
    m_Stats = GlStats{};
    ++m_Frame;
    glViewport(0, 0, m_Width, m_Height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws a pass that is still open, then does the housekeeping: the upload list is swept every 60th
// frame, about once a second at 60 frames a second, and the text cache gets its turn each frame.
void GlRenderer::EndFrame() {
    if (m_InPass) EndPass();
    if (m_Frame % 60 == 0) SweepUploads();
    m_Text->Evict(m_Frame);
    CheckErrors("frame");
}

// Only records the pass; clearing and drawing wait for EndPass. A pass still open is drawn first,
// since the three lists emptied here hold its work.
void GlRenderer::BeginPass(const GlPass& pass) {
    if (m_InPass) EndPass();
    m_Pass = pass;
    m_InPass = true;
    m_StreamVertices.clear();
    m_StreamIndices.clear();
    m_Commands.clear();
}

// Uploads at once when the slot is empty or its version differs, but only queues the draw. The
// slot is the cache from frame to frame, so the caller must change version whenever the arrays
// change, or the old copy is drawn on. With an owner, the GL copy is freed after that object is
// gone; without one it stays until Shutdown.
void GlRenderer::DrawMesh(GpuSlot& slot, uint32_t version, const Object* owner, const GlMeshArrays& mesh,
                          const Matrix4x4& model, const GlMaterial& material) {
    if (!m_Ready || !m_InPass || mesh.triangles.empty() || mesh.positions.empty()) return;
    if (slot.handle == 0 || slot.version != version) {
        // Only a first upload is registered. A later one refills the same GL objects, and a second
        // entry would delete them twice.
        const bool fresh = slot.handle == 0;
        UploadMesh(slot, mesh);
        slot.version = version;
        if (fresh && slot.handle) {
            m_Uploads.push_back({Ref<Object>(const_cast<Object*>(owner)), owner != nullptr, &slot, false, slot.handle, slot.handle2,
                                 slot.handle3});
        }
    }
    if (!slot.handle) return;
    Command& c = m_Commands.emplace_back();
    c.material = material;
    c.model = model;
    c.vao = slot.handle;
    c.firstIndex = 0;
    c.indexCount = static_cast<uint32_t>(mesh.triangles.size());
}

// Interleaves the arrays into GlVertex records; where an array is shorter than positions, the rest
// gets white, uv (0, 0) or a computed normal. GL objects are made for an empty slot and refilled
// for a used one.
void GlRenderer::UploadMesh(GpuSlot& slot, const GlMeshArrays& mesh) {
    const size_t n = mesh.positions.size();
    m_MeshScratch.resize(n);
    for (size_t i = 0; i < n; ++i) {
        GlVertex& v = m_MeshScratch[i];
        v.position = mesh.positions[i];
        v.normal = i < mesh.normals.size() ? mesh.normals[i] : Vector3{0, 0, 0};
        v.uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vector2{0, 0};
        v.color = i < mesh.colors.size() ? mesh.colors[i] : Color::White();
    }
    // Without normals, smooth ones from the faces around each vertex.
    if (mesh.normals.size() < n) {
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
            if (a < 0 || b < 0 || c < 0 || size_t(a) >= n || size_t(b) >= n || size_t(c) >= n) continue;
            // Left unnormalised: the cross product is as long as twice the triangle's area, so
            // large faces weigh more in the sum. Only vertices without a normal of their own take
            // it, and the loop after this one scales the sums to length 1.
            const Vector3 fn = Vector3::Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            for (int i : {a, b, c})
                if (size_t(i) >= mesh.normals.size()) m_MeshScratch[i].normal = m_MeshScratch[i].normal + fn;
        }
        for (size_t i = mesh.normals.size(); i < n; ++i) m_MeshScratch[i].normal = m_MeshScratch[i].normal.Normalized();
    }
    m_IndexScratch.resize(mesh.triangles.size());
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        const int t = mesh.triangles[i];
        // A bad index would read outside the buffer on the GPU; point it at vertex 0 instead.
        m_IndexScratch[i] = (t >= 0 && size_t(t) < n) ? uint32_t(t) : 0;
    }

    if (slot.handle == 0) {
        MakeVertexArray(slot.handle, slot.handle2, slot.handle3);
    } else {
        // The vertex array brings its index buffer back with it, but the GL_ARRAY_BUFFER binding
        // is not part of its state and has to be set again before glBufferData.
        glBindVertexArray(slot.handle);
        glBindBuffer(GL_ARRAY_BUFFER, slot.handle2);
    }
    glBufferData(GL_ARRAY_BUFFER, n * sizeof(GlVertex), m_MeshScratch.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_IndexScratch.size() * sizeof(uint32_t), m_IndexScratch.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    ++m_Stats.uploads;
}

// Keeps a growing line on the GPU and sends only what changed. The changed range has to cover each
// vertex added or altered since the last call for this slot. A frameIndices list of at least one
// triangle is drawn in place of the draw ranges; otherwise the ranges become commands. Positions
// must be in world space, as the model matrix is the identity.
void GlRenderer::DrawRibbon(GpuSlot& slot, const Object* owner, const GlRibbonArrays& ribbon,
                            std::span<const GlIndexRange> draw, std::span<const uint32_t> frameIndices,
                            const GlMaterial& material) {
    const size_t n = ribbon.positions.size(), ni = ribbon.indices.size();
    if (!m_Ready || !m_InPass || n == 0 || ni == 0) return;
    if (slot.handle == 0) {
        slot = GpuSlot{};
        MakeVertexArray(slot.handle, slot.handle2, slot.handle3);
        m_Uploads.push_back({Ref<Object>(const_cast<Object*>(owner)), owner != nullptr, &slot, false, slot.handle,
                             slot.handle2, slot.handle3});
    } else {
        glBindVertexArray(slot.handle);
        glBindBuffer(GL_ARRAY_BUFFER, slot.handle2);
    }

    size_t begin = std::min<size_t>(ribbon.changedBegin, n), end = std::min<size_t>(ribbon.changedEnd, n);
    // New storage has no contents, so the whole line is sent again whatever the changed range
    // says. Point by point from 100: the 101st vertex makes room for 200, the 201st for 400.
    if (n > slot.vertexRoom) {
        // Room doubles, so a line drawn point by point moves its buffer O(log n) times.
        slot.vertexRoom = static_cast<uint32_t>(std::max(n, size_t(slot.vertexRoom) * 2));
        glBufferData(GL_ARRAY_BUFFER, slot.vertexRoom * sizeof(GlVertex), nullptr, GL_DYNAMIC_DRAW);
        begin = 0;
        end = n;
    } else if (begin == 0 && end == n) {
        // Everything is new: a fresh buffer, so no draw still reading the old one holds this up.
        glBufferData(GL_ARRAY_BUFFER, slot.vertexRoom * sizeof(GlVertex), nullptr, GL_DYNAMIC_DRAW);
    }
    if (begin < end) {
        m_MeshScratch.resize(end - begin);
        for (size_t i = begin; i < end; ++i) {
            GlVertex& v = m_MeshScratch[i - begin];
            v.position = ribbon.positions[i];
            v.normal = Vector3::Up();
            v.uv = i < ribbon.uvs.size() ? ribbon.uvs[i] : Vector2{};
            v.color = i < ribbon.colors.size() ? ribbon.colors[i] : Color::White();
        }
        glBufferSubData(GL_ARRAY_BUFFER, begin * sizeof(GlVertex), (end - begin) * sizeof(GlVertex), m_MeshScratch.data());
        m_Stats.ribbonVertices += static_cast<int>(end - begin);
    }

    // Segment i has the same six indices in every build, so those already sent stay good. As much room
    // again follows them for a frame's own list.
    if (ni > slot.indexRoom) {
        // The buffer gets twice this room: the line's own indices in the first half, the frame's
        // list from indexRoom on. Its old contents are lost, so indexCount goes back to 0 and the
        // next step sends all of them.
        slot.indexRoom = static_cast<uint32_t>(std::max(ni, size_t(slot.indexRoom) * 2));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, size_t(slot.indexRoom) * 2 * sizeof(uint32_t), nullptr, GL_DYNAMIC_DRAW);
        slot.indexCount = 0;
    }
    // Only the tail goes up: with 60 indices sent and 72 wanted, 12 are copied and written at
    // index 60.
    if (ni > slot.indexCount) {
        m_IndexScratch.resize(ni - slot.indexCount);
        for (size_t i = slot.indexCount; i < ni; ++i)
            m_IndexScratch[i - slot.indexCount] = ribbon.indices[i] < n ? ribbon.indices[i] : 0;
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, slot.indexCount * sizeof(uint32_t),
                        m_IndexScratch.size() * sizeof(uint32_t), m_IndexScratch.data());
        slot.indexCount = static_cast<uint32_t>(ni);
    }
    // Cut to the second half's room and then to whole triangles: 100 indices become 99.
    const size_t frameCount = std::min(frameIndices.size(), size_t(slot.indexRoom)) / 3 * 3;
    if (frameCount > 0) {
        m_IndexScratch.resize(frameCount);
        for (size_t i = 0; i < frameCount; ++i) m_IndexScratch[i] = frameIndices[i] < n ? frameIndices[i] : 0;
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, size_t(slot.indexRoom) * sizeof(uint32_t), frameCount * sizeof(uint32_t),
                        m_IndexScratch.data());
    }
    glBindVertexArray(0);

    auto add = [&](uint32_t first, uint32_t count) {
        Command& c = m_Commands.emplace_back();
        c.material = material;
        c.model = Matrix4x4::Identity();
        c.vao = slot.handle;
        c.firstIndex = first;
        c.indexCount = count;
        m_Stats.ribbonTriangles += static_cast<int>(count / 3);
    };
    if (frameCount > 0) {
        add(slot.indexRoom, static_cast<uint32_t>(frameCount));
        return;
    }
    for (const GlIndexRange& range : draw) {
        // Ranges are cut to the indices that exist: with 60 of them, a range of 24 from 48 draws
        // 12, and one that starts at 60 or later is dropped.
        if (range.first >= ni || range.count == 0) continue;
        add(range.first, static_cast<uint32_t>(std::min<size_t>(range.count, ni - range.first)));
    }
}

// Lets a caller write vertices and indices straight into the stream. The pointers last until the
// next Reserve, which may move the vectors, and DrawReserved with the same counts has to follow
// before that, as it finds the block by counting back from the end.
GlRenderer::Block GlRenderer::Reserve(size_t vertexCount, size_t indexCount) {
    const size_t v0 = m_StreamVertices.size(), i0 = m_StreamIndices.size();
    m_StreamVertices.resize(v0 + vertexCount);
    m_StreamIndices.resize(i0 + indexCount);
    return {m_StreamVertices.data() + v0, m_StreamIndices.data() + i0};
}

// Turns the block at the end of the stream into a draw. Its indices are relative to the block's
// first vertex on entry. After one quad of 4 vertices and 6 indices, a second has v0 4 and i0 6:
// its indices 0 to 3 become 4 to 7, and with equal state the first command simply grows to 12
// indices.
void GlRenderer::DrawReserved(size_t vertexCount, size_t indexCount, const Matrix4x4& model,
                              const GlMaterial& material, const Rect* scissor) {
    if (!m_Ready || !m_InPass || vertexCount > m_StreamVertices.size() || indexCount > m_StreamIndices.size()) return;
    const size_t v0 = m_StreamVertices.size() - vertexCount, i0 = m_StreamIndices.size() - indexCount;
    if (indexCount == 0) return;
    // Indices become absolute in the stream, so neighbouring draws with the same state join into one.
    for (size_t i = i0; i < m_StreamIndices.size(); ++i) m_StreamIndices[i] += static_cast<uint32_t>(v0);
    if (!m_Commands.empty()) {
        Command& last = m_Commands.back();
        // Joining needs a streamed command that ends exactly where this block starts, and only the
        // latest one is looked at, so the order of draws is kept.
        if (last.vao == 0 && last.firstIndex + last.indexCount == i0 && SameBatch(last, model, material, scissor)) {
            last.indexCount += static_cast<uint32_t>(indexCount);
            m_Stats.streamedVertices += static_cast<int>(vertexCount);
            return;
        }
    }
    Command& c = m_Commands.emplace_back();
    c.material = material;
    c.model = model;
    c.vao = 0;
    c.firstIndex = static_cast<uint32_t>(i0);
    c.indexCount = static_cast<uint32_t>(indexCount);
    if (scissor) {
        c.scissor = true;
        c.scissorRect = *scissor;
    }
    m_Stats.streamedVertices += static_cast<int>(vertexCount);
}

// Copying form of Reserve and DrawReserved, for vertices that already exist elsewhere. The test
// comes before Reserve so that a refused call leaves the stream as it was; an index past the last
// vertex is pointed at vertex 0.
void GlRenderer::DrawStream(std::span<const GlVertex> vertices, std::span<const uint32_t> indices,
                            const Matrix4x4& model, const GlMaterial& material, const Rect* scissor) {
    if (!m_Ready || !m_InPass || vertices.empty() || indices.empty()) return;
    Block b = Reserve(vertices.size(), indices.size());
    std::memcpy(b.vertices, vertices.data(), vertices.size_bytes());
    const uint32_t n = static_cast<uint32_t>(vertices.size());
    for (size_t i = 0; i < indices.size(); ++i) b.indices[i] = indices[i] < n ? indices[i] : 0;
    DrawReserved(vertices.size(), indices.size(), model, material, scissor);
}

// A joined draw runs with the first one's state, so whatever Execute reads from a command has to
// be compared here, and a new field must be added. Matrices are compared byte by byte, so 0 and -0
// differ, which only costs one more draw.
bool GlRenderer::SameBatch(const Command& c, const Matrix4x4& model, const GlMaterial& m, const Rect* scissor) {
    const GlMaterial& a = c.material;
    if (c.scissor != (scissor != nullptr)) return false;
    if (scissor && !(c.scissorRect == *scissor)) return false;
    // Gradients carry key arrays: not worth comparing, they rarely sit side by side.
    if (a.colorKeys || a.alphaKeys || m.colorKeys || m.alphaKeys) return false;
    return a.kind == m.kind && a.texture == m.texture && a.glTexture == m.glTexture && a.color == m.color &&
           a.uvScaleOffset.x == m.uvScaleOffset.x && a.uvScaleOffset.y == m.uvScaleOffset.y &&
           a.uvScaleOffset.z == m.uvScaleOffset.z && a.uvScaleOffset.w == m.uvScaleOffset.w && a.blend == m.blend &&
           a.additive == m.additive && a.depthTest == m.depthTest && a.flat == m.flat &&
           std::memcmp(c.model.m, model.m, sizeof model.m) == 0;
}

GlRenderer::Program* GlRenderer::ProgramFor(const GlMaterial& m) {
    const int k = static_cast<int>(m.kind);
    if (k >= 0 && k < static_cast<int>(m_Programs.size()) && EnsureProgram(k)) return m_Programs[k].get();
    // A program that failed to build falls back to the plain textured one.
    const int fallback = static_cast<int>(ShaderKind::UnlitTexture);
    return fallback < static_cast<int>(m_Programs.size()) ? m_Programs[fallback].get() : nullptr;
}

// Does all of the pass's drawing: clears, sends the streamed vertices in one go, then runs the
// commands in the order they were queued. Returns at once without an open pass.
void GlRenderer::EndPass() {
    if (!m_InPass) return;
    m_InPass = false;
    glViewport(m_Pass.viewportX, m_Pass.viewportY, m_Pass.viewportWidth, m_Pass.viewportHeight);
    // glClear ignores the viewport but obeys the scissor; without it a pass with a smaller
    // viewport would clear the whole screen.
    glEnable(GL_SCISSOR_TEST);
    glScissor(m_Pass.viewportX, m_Pass.viewportY, m_Pass.viewportWidth, m_Pass.viewportHeight);
    GLbitfield clear = 0;
    if (m_Pass.clearColor) {
        glClearColor(m_Pass.clear.r, m_Pass.clear.g, m_Pass.clear.b, m_Pass.clear.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    if (m_Pass.clearDepth) {
        glDepthMask(GL_TRUE);
        clear |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear) glClear(clear);
    glDisable(GL_SCISSOR_TEST);

    if (!m_StreamVertices.empty()) {
        // Orphan and refill: the driver hands a fresh buffer when the old one is still in use.
        glBindVertexArray(m_StreamVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_StreamVbo);
        const size_t vb = m_StreamVertices.size() * sizeof(GlVertex);
        const size_t ib = m_StreamIndices.size() * sizeof(uint32_t);
        if (vb > m_StreamVboBytes) m_StreamVboBytes = std::max(vb, m_StreamVboBytes * 2);
        if (ib > m_StreamIboBytes) m_StreamIboBytes = std::max(ib, m_StreamIboBytes * 2);
        glBufferData(GL_ARRAY_BUFFER, m_StreamVboBytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, vb, m_StreamVertices.data());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_StreamIboBytes, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ib, m_StreamIndices.data());
    }

    const Matrix4x4 viewProjection = m_Pass.projection * m_Pass.view;
    glActiveTexture(GL_TEXTURE0);
    Program* current = nullptr;
    for (const Command& c : m_Commands) {
        Program* p = ProgramFor(c.material);
        if (!p) continue;
        // Uniform values belong to the program, so the pass's camera and lights are sent whenever
        // the program changes, and only then. current starts as null, which makes the first
        // command of a pass send that pass's values.
        if (p != current) {
            current = p;
            glUseProgram(p->id);
            glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, viewProjection.Data());
            glUniform1i(p->texture, 0);
            glUniform3f(p->toLight, m_Pass.toLight.x, m_Pass.toLight.y, m_Pass.toLight.z);
            glUniform3f(p->lightColor, m_Pass.lightColor.r, m_Pass.lightColor.g, m_Pass.lightColor.b);
            glUniform3f(p->ambient, m_Pass.ambient.r, m_Pass.ambient.g, m_Pass.ambient.b);
            glUniform1i(p->pointCount, m_Pass.pointLightCount);
            float points[4 * kMaxPointLights], colors[3 * kMaxPointLights];
            for (int i = 0; i < kMaxPointLights; ++i) {
                const GlPointLight& l = m_Pass.pointLights[i];
                points[i * 4 + 0] = l.position.x;
                points[i * 4 + 1] = l.position.y;
                points[i * 4 + 2] = l.position.z;
                points[i * 4 + 3] = l.range;
                colors[i * 3 + 0] = l.color.r;
                colors[i * 3 + 1] = l.color.g;
                colors[i * 3 + 2] = l.color.b;
            }
            glUniform4fv(p->points, kMaxPointLights, points);
            glUniform3fv(p->pointColors, kMaxPointLights, colors);
        }
        Execute(c);
    }
    glUseProgram(0);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
}

// Sets what differs from one command to the next and draws. EndPass must have put the same program
// in use, since the glUniform calls act on the program in use; it has also skipped commands for
// which there is none.
void GlRenderer::Execute(const Command& c) {
    Program* p = ProgramFor(c.material);
    const GlMaterial& m = c.material;
    glUniformMatrix4fv(p->model, 1, GL_FALSE, c.model.Data());
    if (p->normalMatrix >= 0) {
        const Matrix4x4 nm4 = NormalMatrixOf(c.model);
        const float nm[9] = {nm4(0, 0), nm4(1, 0), nm4(2, 0), nm4(0, 1), nm4(1, 1), nm4(2, 1), nm4(0, 2), nm4(1, 2), nm4(2, 2)};
        glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, nm);
    }
    glUniform4f(p->uvScaleOffset, m.uvScaleOffset.x, m.uvScaleOffset.y, m.uvScaleOffset.z, m.uvScaleOffset.w);
    glUniform4f(p->color, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform1i(p->flat, m.flat ? 1 : 0);
    glUniform1i(p->round, !m.texture && !m.glTexture ? 1 : 0);
    if (p->colorKeys >= 0) {
        const int ck = std::clamp(m.colorKeys, 0, kMaxGradientKeys);
        glUniform1i(p->colorKeys, ck);
        if (ck) {
            glUniform4fv(p->colors, ck, &m.colors[0].r);
            glUniform1fv(p->colorAnchors, ck, m.colorAnchors);
        }
    }
    if (p->alphaKeys >= 0) {
        const int ak = std::clamp(m.alphaKeys, 0, kMaxGradientKeys);
        glUniform1i(p->alphaKeys, ak);
        if (ak) {
            glUniform1fv(p->alphas, ak, m.alphas);
            glUniform1fv(p->alphaAnchors, ak, m.alphaAnchors);
        }
    }
    // A raw GL texture wins over a Texture2D, and with neither the white one is used. TextureFor
    // may upload here, in the middle of the pass.
    glBindTexture(GL_TEXTURE_2D, m.glTexture ? m.glTexture : m.texture ? TextureFor(m.texture) : m_WhiteTexture);

    if (m.depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (m.blend) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives
        // 0.5 + 1 x 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, m.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended draws may be tested against depth but do not write it, or a see-through surface
        // would hide what is drawn behind it later.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (c.scissor) {
        glEnable(GL_SCISSOR_TEST);
        // Rounded outwards, so pixels partly covered stay in: x from 10.4 to 30.6 becomes 10 with
        // width 21. A negative width or height is an error in GL, hence the 0.
        const int x = static_cast<int>(std::floor(c.scissorRect.x)), y = static_cast<int>(std::floor(c.scissorRect.y));
        const int w = std::max(0, static_cast<int>(std::ceil(c.scissorRect.XMax())) - x);
        const int h = std::max(0, static_cast<int>(std::ceil(c.scissorRect.YMax())) - y);
        glScissor(x, y, w, h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // Faces are drawn from both sides: meshes, ribbons and sprites do not agree on a winding.
    glDisable(GL_CULL_FACE);

    glBindVertexArray(c.vao ? c.vao : m_StreamVao);
    // The last argument is a byte offset into the bound index buffer: firstIndex 6 means byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   (void*)(uintptr_t)(c.firstIndex * sizeof(uint32_t)));
    ++m_Stats.drawCalls;
}

// Gives the GL name of a texture, uploading it first if the slot is empty or its version is old. A
// null or sizeless texture gives the white one, and so does one with too few pixels, as
// glTexImage2D would read past their end. Filter and wrap are set only along with an upload, so a
// change to them shows after the version changes.
uint32_t GlRenderer::TextureFor(const Texture2D* texture) {
    if (!texture || !m_Ready) return m_WhiteTexture;
    GpuSlot& slot = texture->Gpu();
    if (slot.handle != 0 && slot.version == texture->Version()) return slot.handle;
    const int w = texture->Width(), h = texture->Height();
    if (w <= 0 || h <= 0 || texture->Pixels().size() < size_t(w) * size_t(h)) return m_WhiteTexture;
    const bool fresh = slot.handle == 0;
    if (fresh) glGenTextures(1, &slot.handle);
    glBindTexture(GL_TEXTURE_2D, slot.handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Row 0 is the bottom on both sides, so the pixels go up as they are.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture->Pixels().data());
    const bool point = texture->GetFilterMode() == FilterMode::Point;
    // Level 0 is new, so the smaller levels are made again; the smooth minifying filter reads
    // them.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture->WrapMode() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    slot.version = texture->Version();
    if (fresh) m_Uploads.push_back({Ref<Object>(const_cast<Texture2D*>(texture)), true, &slot, true, slot.handle, 0, 0});
    ++m_Stats.uploads;
    return slot.handle;
}

void GlRenderer::SweepUploads() {
    // GL copies of destroyed data objects go once their owner is gone.
    auto dead = std::remove_if(m_Uploads.begin(), m_Uploads.end(), [](Upload& u) {
        // Uploads without an owner stay until Shutdown. For the rest the slot has gone with the
        // owner, so u.slot is not touched, and the GL names come from the copies in the entry.
        if (!u.hasOwner || u.owner) return false;
        if (u.texture) {
            glDeleteTextures(1, &u.a);
        } else {
            glDeleteVertexArrays(1, &u.a);
            glDeleteBuffers(1, &u.b);
            glDeleteBuffers(1, &u.c);
        }
        return true;
    });
    m_Uploads.erase(dead, m_Uploads.end());
}

// Reads the back buffer at the size given to BeginFrame, so it belongs after the drawing and
// before the buffers are swapped. On failure rgba is left as it was.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!m_Ready) {
        Log::Error("GL: cannot read pixels, the renderer is not set up");
        return false;
    }
    width = m_Width;
    height = m_Height;
    std::vector<uint8_t> raw(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (!CheckErrors("reading pixels")) return false;
    // GL gives the bottom row first; pictures start at the top.
    rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    // For height 3, output rows 0, 1 and 2 come from raw rows 2, 1 and 0.
    for (int y = 0; y < height; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    return true;
}

bool GlRenderer::SavePng(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) return false;
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a screenshot is opaque
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("Screenshot: cannot write PNG \"" + path + "\"");
        return false;
    }
    return true;
}

bool GlRenderer::CheckErrors(std::string_view where) {
    bool clean = true;
    // GL can hold several errors and hands out one per call. The limit of 16 ends the loop where
    // glGetError keeps reporting, as it may without a working context.
    for (int guard = 0; guard < 16; ++guard) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        clean = false;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", e);
        Log::Error("GL error " + std::string(code) + " during " + std::string(where));
    }
    return clean;
}

}  // namespace fl
