#pragma once
// Registered types by name (for scenes, prefabs and AddComponent by name) and their named methods
// (for UI callbacks wired in scene files).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Object.h"

namespace fl {

// Argument of a wired callback: none, or one value given in the scene file.
using CallArg = std::variant<std::monostate, bool, int, float, std::string, Object*>;

class TypeRegistry {
public:
    using Factory = std::unique_ptr<Object> (*)();
    using Method = std::function<void(Object&, const CallArg&)>;
    // Tells whether an object is of the registered type (dynamic_cast behind it).
    using IsA = bool (*)(const Object*);
    struct Entry {
        std::string name;
        Factory factory = nullptr;
        IsA isA = nullptr;
        bool isComponent = false;
        bool isAsset = false;
        std::unordered_map<std::string, Method> methods;
    };

    static TypeRegistry& Get();
    Entry& Register(std::string name, Factory factory, IsA isA, bool isComponent, bool isAsset);
    const Entry* Find(std::string_view name) const;
    std::unique_ptr<Object> Create(std::string_view name) const;
    // Calls a named method of the object's type (or of a registered base it belongs to).
    bool Invoke(Object& target, std::string_view method, const CallArg& arg = {}) const;
    std::vector<std::string> Names() const;

private:
    std::unordered_map<std::string, Entry> m_Entries;
};

// Collects a type's named methods from its static `Methods(M&)` list.
template <class Self>
class MethodList {
public:
    explicit MethodList(TypeRegistry::Entry& entry) : m_Entry(entry) {}
    void operator()(const char* name, void (Self::*m)()) {
        m_Entry.methods[name] = [m](Object& o, const CallArg&) { (static_cast<Self&>(o).*m)(); };
    }
    template <class A>
    void operator()(const char* name, void (Self::*m)(A)) {
        using D = std::remove_cvref_t<A>;
        m_Entry.methods[name] = [m](Object& o, const CallArg& arg) { (static_cast<Self&>(o).*m)(Convert<D>(arg)); };
    }

private:
    // The stored argument as the method's parameter type: numbers convert between int and float (files
    // often write 1 for 1.0), enumerations from int, objects by dynamic type; a mismatch gives the default.
    template <class D>
    static D Convert(const CallArg& arg) {
        if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
            auto* p = std::get_if<Object*>(&arg);
            return p ? dynamic_cast<D>(*p) : nullptr;
        } else if constexpr ((std::is_arithmetic_v<D> && !std::is_same_v<D, bool>) || std::is_enum_v<D>) {
            // Enumerations are stored as their number, as everywhere else in files.
            if (auto* i = std::get_if<int>(&arg)) return static_cast<D>(*i);
            if constexpr (!std::is_enum_v<D>)
                if (auto* f = std::get_if<float>(&arg)) return static_cast<D>(*f);
            return D{};
        } else {
            if (auto* v = std::get_if<D>(&arg)) return *v;
            return D{};
        }
    }
    TypeRegistry::Entry& m_Entry;
};

template <class Self>
struct TypeRegistrar {
    explicit TypeRegistrar(const char* name) {
        auto& e = TypeRegistry::Get().Register(
            name, []() -> std::unique_ptr<Object> { return std::make_unique<Self>(); },
            [](const Object* o) { return dynamic_cast<const Self*>(o) != nullptr; }, IsComponentType(), IsAssetType());
        if constexpr (requires(MethodList<Self>& m) { Self::Methods(m); }) {
            MethodList<Self> list(e);
            Self::Methods(list);
        }
    }
    static bool IsComponentType();
    static bool IsAssetType();
};

}  // namespace fl
