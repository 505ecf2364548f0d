/*
 * Keeps a process-wide table of types by name, used to create objects and to call their methods by
 * name. Registration fills an entry and returns it so that methods can be added; Create and Invoke
 * look entries up later.
 */
#include "engine/core/TypeRegistry.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace fl {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

// The returned reference stays valid as more types are added, because unordered_map does not move
// its elements. Registering a name again overwrites the fields but keeps its methods.
TypeRegistry::Entry& TypeRegistry::Register(std::string name, Factory factory, IsA isA, bool isComponent,
                                            bool isAsset) {
    auto& e = m_Entries[name];
    e.name = std::move(name);
    e.factory = factory;
    e.isA = isA;
    e.isComponent = isComponent;
    e.isAsset = isAsset;
    return e;
}

const TypeRegistry::Entry* TypeRegistry::Find(std::string_view name) const {
    auto it = m_Entries.find(std::string(name));
    return it == m_Entries.end() ? nullptr : &it->second;
}

std::unique_ptr<Object> TypeRegistry::Create(std::string_view name) const {
    const Entry* e = Find(name);
    // Gives null for an unknown name or an entry without a factory.
    return e && e->factory ? e->factory() : nullptr;
}

bool TypeRegistry::Invoke(Object& target, std::string_view method, const CallArg& arg) const {
    // The object's own type first, then any registered type it also is (its bases).
    const Entry* own = Find(target.TypeName());
    auto tryEntry = [&](const Entry& e) {
        auto it = e.methods.find(std::string(method));
        if (it == e.methods.end()) return false;
        it->second(target, arg);
        return true;
    };
    if (own && tryEntry(*own)) return true;
    // The map has no fixed order, so if two bases list the same method name, either may be called.
    for (auto& [name, e] : m_Entries)
        if (&e != own && e.isA && e.isA(&target) && tryEntry(e)) return true;
    return false;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [name, e] : m_Entries) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace fl
