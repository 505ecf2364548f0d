/*
 * Holds a shader and its property values: the main colour and main texture in fields of their own,
 * other properties in one list per type. Named setters write through Upsert and getters read
 * through FindEntry, testing the main names first so those never reach the lists. Loading restores
 * only the shader's name, and OnAfterLoad then turns it into a pointer. Create hands ownership to
 * the asset database and returns a borrowed pointer.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/assets/AssetDatabase.h"

namespace fl {

FL_REGISTER(Material)

namespace {
// The main colour and texture are also reachable by their shader property names.
constexpr std::string_view kMainColor = "_Color";
constexpr std::string_view kMainTex = "_MainTex";

// Linear scan that returns the first match. The pointer leads into the vector, so use it before an
// entry is added or the list is replaced.
template <class Entry>
Entry* FindEntry(std::vector<Entry>& list, std::string_view name) {
    for (Entry& e : list)
        if (e.Name == name) return &e;
    return nullptr;
}
template <class Entry>
const Entry* FindEntry(const std::vector<Entry>& list, std::string_view name) {
    for (const Entry& e : list)
        if (e.Name == name) return &e;
    return nullptr;
}
// Setting A, B, then A again leaves two entries in the order A, B: a known name keeps its place
// and a new one goes to the end. Write through the returned reference at once, since a later
// push_back may move the entries.
template <class Entry>
Entry& Upsert(std::vector<Entry>& list, std::string_view name) {
    if (Entry* e = FindEntry(list, name)) return *e;
    list.push_back(Entry{});
    list.back().Name = std::string(name);
    return list.back();
}
}  // namespace

Material::Material() : m_Shader(Shader::TryFind("Standard")) {}

// The delegated constructor has already looked up "Standard", so a null argument keeps that result
// without SetShader's error.
Material::Material(const Shader* shader) : Material() {
    if (shader) SetShader(shader);
}

Material::Material(const Material& source) : Asset() {
    CopyPropertiesFrom(source);
    SetName(source.Name());
}

Material* Material::Create(const Shader* shader) {
    return static_cast<Material*>(AssetDatabase::Add(std::make_unique<Material>(shader)));
}

Material* Material::Create(const Material& source) {
    return static_cast<Material*>(AssetDatabase::Add(std::make_unique<Material>(source)));
}

void Material::CopyPropertiesFrom(const Material& s) {
    m_ShaderName = s.m_ShaderName;
    // The name above is copied as stored, even if it never resolved; only a missing pointer leads
    // to a fresh "Standard" lookup.
    m_Shader = s.m_Shader ? s.m_Shader : Shader::TryFind("Standard");
    m_Color = s.m_Color;
    m_MainTexture = s.m_MainTexture;
    m_MainTextureScale = s.m_MainTextureScale;
    m_MainTextureOffset = s.m_MainTextureOffset;
    m_RenderQueue = s.m_RenderQueue;
    m_Colors = s.m_Colors;
    m_Floats = s.m_Floats;
    m_Ints = s.m_Ints;
    m_Vectors = s.m_Vectors;
    m_ColorArrays = s.m_ColorArrays;
    m_FloatArrays = s.m_FloatArrays;
    m_Textures = s.m_Textures;
}

// A failed lookup leaves m_ShaderName untouched, so the material uses "Standard" yet still stores
// the name it asked for, and a later load can resolve it.
void Material::OnAfterLoad() {
    const Shader* s = Shader::TryFind(m_ShaderName);
    if (!s) {
        Log::Error((Name().empty() ? std::string("Material") : Name()) + ": shader \"" + m_ShaderName +
                       "\" not found; using \"Standard\"",
                   this);
        s = Shader::TryFind("Standard");
    }
    m_Shader = s;
}

// Pointer and name change together, because the name is what Fields stores and OnAfterLoad
// resolves. Null changes neither.
void Material::SetShader(const Shader* shader) {
    if (!shader) {
        Log::Error("Material.Shader: none given; the material keeps \"" + m_Shader->Name() + "\"", this);
        return;
    }
    m_Shader = shader;
    m_ShaderName = shader->Name();
}

void Material::SetColor(std::string_view name, const fl::Color& c) {
    if (name == kMainColor) m_Color = c;
    else Upsert(m_Colors, name).Value = c;
}

fl::Color Material::GetColor(std::string_view name) const {
    if (name == kMainColor) return m_Color;
    const MaterialColor* e = FindEntry(m_Colors, name);
    return e ? e->Value : fl::Color::White();
}

bool Material::HasColor(std::string_view name) const { return name == kMainColor || FindEntry(m_Colors, name); }

void Material::SetFloat(std::string_view name, float value) { Upsert(m_Floats, name).Value = value; }

float Material::GetFloat(std::string_view name) const {
    const MaterialFloat* e = FindEntry(m_Floats, name);
    return e ? e->Value : 0.0f;
}

bool Material::HasFloat(std::string_view name) const { return FindEntry(m_Floats, name) != nullptr; }

void Material::SetInt(std::string_view name, int value) { Upsert(m_Ints, name).Value = value; }

int Material::GetInt(std::string_view name) const {
    const MaterialInt* e = FindEntry(m_Ints, name);
    return e ? e->Value : 0;
}

bool Material::HasInt(std::string_view name) const { return FindEntry(m_Ints, name) != nullptr; }

void Material::SetVector(std::string_view name, const Vector4& value) { Upsert(m_Vectors, name).Value = value; }

Vector4 Material::GetVector(std::string_view name) const {
    const MaterialVector* e = FindEntry(m_Vectors, name);
    return e ? e->Value : Vector4{};
}

// The whole array is replaced: three values set over five leave three. An empty span still creates
// an entry, which HasProperty reports.
void Material::SetColorArray(std::string_view name, std::span<const fl::Color> values) {
    Upsert(m_ColorArrays, name).Values.assign(values.begin(), values.end());
}

// The span views this material's own storage, so read it before the same name is set again,
// another material is copied in, or this one is destroyed.
std::span<const fl::Color> Material::GetColorArray(std::string_view name) const {
    const MaterialColorArray* e = FindEntry(m_ColorArrays, name);
    return e ? std::span<const fl::Color>(e->Values) : std::span<const fl::Color>();
}

void Material::SetFloatArray(std::string_view name, std::span<const float> values) {
    Upsert(m_FloatArrays, name).Values.assign(values.begin(), values.end());
}

std::span<const float> Material::GetFloatArray(std::string_view name) const {
    const MaterialFloatArray* e = FindEntry(m_FloatArrays, name);
    return e ? std::span<const float>(e->Values) : std::span<const float>();
}

// A null texture is stored like any other value, so HasProperty still reports the name afterwards.
void Material::SetTexture(std::string_view name, Texture2D* texture) {
    if (name == kMainTex) m_MainTexture = texture;
    else Upsert(m_Textures, name).Value = texture;
}

Texture2D* Material::GetTexture(std::string_view name) const {
    if (name == kMainTex) return m_MainTexture.Get();
    const MaterialTexture* e = FindEntry(m_Textures, name);
    return e ? e->Value.Get() : nullptr;
}

// The lists are independent, so one name may hold a float and an int at once. The two main names
// count as present before anything is set.
bool Material::HasProperty(std::string_view name) const {
    return name == kMainColor || name == kMainTex || FindEntry(m_Colors, name) || FindEntry(m_Floats, name) ||
           FindEntry(m_Ints, name) || FindEntry(m_Vectors, name) || FindEntry(m_ColorArrays, name) ||
           FindEntry(m_FloatArrays, name) || FindEntry(m_Textures, name);
}

}  // namespace fl
