#pragma once
// Shaders are looked up by name. The data side only knows their names, which program family the GL
// backend should use for them, and whether they blend; the GL programs themselves live in the backend.
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// Program families the backend implements. Custom shaders registered by name map onto one of these.
enum class ShaderKind {
    Lit,                  // directional light plus ambient, main colour and texture
    UnlitColor,           // main colour only
    UnlitTexture,         // main texture times main colour
    Sprite,               // texture times vertex colour times main colour, alpha blended
    Particle,             // like Sprite, additive-friendly, no depth writes
    LinearGradient,       // "_Colors"/"_ColorAnchors" across u, alpha from "_Alphas"/"_AlphaAnchors"
    LinearAlphaGradient,  // texture colour, alpha ramp across u
    RadialAlphaGradient,  // texture colour, alpha ramp from the centre outwards
};

class Shader {
public:
    const std::string& Name() const { return m_Name; }
    ShaderKind Kind() const { return m_Kind; }
    // Drawn after opaque geometry, back to front, with alpha blending.
    bool Transparent() const { return m_Transparent; }
    // Lower draws first ("Geometry" 2000, "Transparent" 3000).
    int RenderQueue() const { return m_Transparent ? 3000 : 2000; }

    // The registered shader with this name; an unknown name logs an error and gives nullptr.
    static const Shader* Find(std::string_view name);
    // Same, without the error line (for code that has its own fallback).
    static const Shader* TryFind(std::string_view name);
    // Adds (or redefines) a shader name. Returns the registered shader.
    static const Shader* Register(std::string_view name, ShaderKind kind, bool transparent);
    // Every registered shader, built-ins first.
    static std::vector<const Shader*> All();

    Shader(std::string name, ShaderKind kind, bool transparent)
        : m_Name(std::move(name)), m_Kind(kind), m_Transparent(transparent) {}

private:
    std::string m_Name;
    ShaderKind m_Kind;
    bool m_Transparent;
};

}  // namespace fl
