/*
 * Holds the process-wide table of shader names, filled with the built-in ones on first use and
 * extended by Register. Lookups hand out pointers into the table, and since entries are not
 * removed, callers may keep them.
 */
#include "engine/render/Shader.h"

#include <memory>

#include "engine/core/Log.h"

namespace fl {

namespace {
struct ShaderTable {
    // unique_ptr keeps pointers stable while the table grows.
    std::vector<std::unique_ptr<Shader>> shaders;
    ShaderTable() {
        const struct {
            const char* name;
            ShaderKind kind;
            bool transparent;
        } builtins[] = {
            {"Standard", ShaderKind::Lit, false},
            {"Unlit/Color", ShaderKind::UnlitColor, false},
            {"Unlit/Texture", ShaderKind::UnlitTexture, false},
            {"Sprites/Default", ShaderKind::Sprite, true},
            {"Particles/Standard Unlit", ShaderKind::Particle, true},
            {"Brenic/Sprites/LinearGradient", ShaderKind::LinearGradient, true},
            {"Brenic/Sprites/LinearAlphaGradient", ShaderKind::LinearAlphaGradient, true},
            {"Brenic/Sprites/RadialAlphaGradient", ShaderKind::RadialAlphaGradient, true},
        };
        for (const auto& b : builtins) shaders.push_back(std::make_unique<Shader>(b.name, b.kind, b.transparent));
    }
    // Linear search by exact, case-sensitive name; nullptr when nothing matches.
    Shader* Lookup(std::string_view name) {
        for (auto& s : shaders)
            if (s->Name() == name) return s.get();
        return nullptr;
    }
};

ShaderTable& Table() {
    // Built on the first call, so a static initializer elsewhere can already find or register
    // shaders.
    static ShaderTable table;
    return table;
}
}  // namespace

const Shader* Shader::TryFind(std::string_view name) { return Table().Lookup(name); }

const Shader* Shader::Find(std::string_view name) {
    const Shader* s = TryFind(name);
    if (!s) Log::Error("Shader not found: \"" + std::string(name) + "\"");
    return s;
}

const Shader* Shader::Register(std::string_view name, ShaderKind kind, bool transparent) {
    ShaderTable& t = Table();
    // A known name is changed in place instead of replaced, so materials holding the pointer see
    // the new kind and blending. Registering "Unlit/Color" again as transparent moves its
    // RenderQueue from 2000 to 3000 and adds no second entry.
    if (Shader* s = t.Lookup(name)) {
        s->m_Kind = kind;
        s->m_Transparent = transparent;
        return s;
    }
    t.shaders.push_back(std::make_unique<Shader>(std::string(name), kind, transparent));
    return t.shaders.back().get();
}

std::vector<const Shader*> Shader::All() {
    std::vector<const Shader*> out;
    for (auto& s : Table().shaders) out.push_back(s.get());
    return out;
}

}  // namespace fl
