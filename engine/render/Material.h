#pragma once
// What a renderer draws with: a shader found by name plus named properties. The main colour is "_Color"
// and the main texture "_MainTex"; every other property is stored by name for the shader to read.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace fl {

// Stored forms of the named properties (also how a material asset lists them in JSON).
struct MaterialColor {
    std::string Name;
    Color Value;
    template <class V>
    void Fields(V& v) { v("Name", Name); v("Value", Value); }
};
struct MaterialFloat {
    std::string Name;
    float Value = 0;
    template <class V>
    void Fields(V& v) { v("Name", Name); v("Value", Value); }
};
struct MaterialInt {
    std::string Name;
    int Value = 0;
    template <class V>
    void Fields(V& v) { v("Name", Name); v("Value", Value); }
};
struct MaterialVector {
    std::string Name;
    Vector4 Value;
    template <class V>
    void Fields(V& v) { v("Name", Name); v("Value", Value); }
};
struct MaterialColorArray {
    std::string Name;
    std::vector<Color> Values;
    template <class V>
    void Fields(V& v) { v("Name", Name); v("Values", Values); }
};
struct MaterialFloatArray {
    std::string Name;
    std::vector<float> Values;
    template <class V>
    void Fields(V& v) { v("Name", Name); v("Values", Values); }
};
struct MaterialTexture {
    std::string Name;
    Ref<Texture2D> Value;
    template <class V>
    void Fields(V& v) { v("Name", Name); v("Value", Value); }
};

class Material : public Asset {
    FL_OBJECT(Material, Asset)
public:
    Material();
    // A material with this shader (the error of Shader::Find applies when `shader` is none).
    explicit Material(const Shader* shader);
    // An independent copy: shader, every property, the name.
    explicit Material(const Material& source);

    // A material kept by the asset database (like one loaded from a file) until the world resets.
    static Material* Create(const Shader* shader);
    static Material* Create(const Material& source);
    // Copies every property of `source` into this material.
    void CopyPropertiesFrom(const Material& source);

    template <class V>
    void Fields(V& v) {
        v("Shader", m_ShaderName);
        v("Color", m_Color);
        v("MainTexture", m_MainTexture);
        v("MainTextureScale", m_MainTextureScale);
        v("MainTextureOffset", m_MainTextureOffset);
        v("RenderQueue", m_RenderQueue);
        v("Colors", m_Colors);
        v("Floats", m_Floats);
        v("Ints", m_Ints);
        v("Vectors", m_Vectors);
        v("ColorArrays", m_ColorArrays);
        v("FloatArrays", m_FloatArrays);
        v("Textures", m_Textures);
    }
    void OnAfterLoad() override;

    // The shader; falls back to "Standard" when none was given or the name is unknown.
    const Shader* GetShader() const { return m_Shader; }
    void SetShader(const Shader* shader);
    // Render queue of the shader unless the material overrides it (-1 = the shader's).
    int RenderQueue() const { return m_RenderQueue >= 0 ? m_RenderQueue : m_Shader->RenderQueue(); }
    void SetRenderQueue(int queue) { m_RenderQueue = queue; }

    // Main colour ("_Color").
    const fl::Color& Color() const { return m_Color; }
    void SetColor(const fl::Color& c) { m_Color = c; }
    // Main texture ("_MainTex") with its scale and offset.
    Texture2D* MainTexture() const { return m_MainTexture.Get(); }
    void SetMainTexture(Texture2D* t) { m_MainTexture = t; }
    Vector2 MainTextureScale() const { return m_MainTextureScale; }
    void SetMainTextureScale(Vector2 s) { m_MainTextureScale = s; }
    Vector2 MainTextureOffset() const { return m_MainTextureOffset; }
    void SetMainTextureOffset(Vector2 o) { m_MainTextureOffset = o; }

    // Named properties. Unset names read as the defaults below (and HasX() tells them apart).
    void SetColor(std::string_view name, const fl::Color& c);
    fl::Color GetColor(std::string_view name) const;  // default white
    bool HasColor(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;  // default 0
    bool HasFloat(std::string_view name) const;
    void SetInt(std::string_view name, int value);
    int GetInt(std::string_view name) const;  // default 0
    bool HasInt(std::string_view name) const;
    void SetVector(std::string_view name, const Vector4& value);
    Vector4 GetVector(std::string_view name) const;
    void SetColorArray(std::string_view name, std::span<const fl::Color> values);
    std::span<const fl::Color> GetColorArray(std::string_view name) const;  // empty when unset
    void SetFloatArray(std::string_view name, std::span<const float> values);
    std::span<const float> GetFloatArray(std::string_view name) const;
    void SetTexture(std::string_view name, Texture2D* texture);
    Texture2D* GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    // Everything the backend uploads, in the order it was set.
    const std::vector<MaterialColor>& Colors() const { return m_Colors; }
    const std::vector<MaterialFloat>& Floats() const { return m_Floats; }
    const std::vector<MaterialInt>& Ints() const { return m_Ints; }
    const std::vector<MaterialVector>& Vectors() const { return m_Vectors; }
    const std::vector<MaterialColorArray>& ColorArrays() const { return m_ColorArrays; }
    const std::vector<MaterialFloatArray>& FloatArrays() const { return m_FloatArrays; }
    const std::vector<MaterialTexture>& Textures() const { return m_Textures; }

private:
    std::string m_ShaderName = "Standard";
    const Shader* m_Shader = nullptr;
    fl::Color m_Color = fl::Color::White();
    Ref<Texture2D> m_MainTexture;
    Vector2 m_MainTextureScale{1, 1};
    Vector2 m_MainTextureOffset{0, 0};
    int m_RenderQueue = -1;
    std::vector<MaterialColor> m_Colors;
    std::vector<MaterialFloat> m_Floats;
    std::vector<MaterialInt> m_Ints;
    std::vector<MaterialVector> m_Vectors;
    std::vector<MaterialColorArray> m_ColorArrays;
    std::vector<MaterialFloatArray> m_FloatArrays;
    std::vector<MaterialTexture> m_Textures;
};

}  // namespace fl
