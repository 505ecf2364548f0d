#pragma once
// The field visitors behind Reflect.h: JSON writing and reading, reference remapping, copying.
// Included by .cpp files that register types (FL_REGISTER) and by the serialisation code.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/math/MathJson.h"

namespace fl {

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

struct ProbeVisitor {
    template <class T>
    void operator()(const char*, T&) {}
};
// A plain record (not an engine object) with its own field list.
template <class T>
concept Record = !std::is_base_of_v<Object, T> && requires(T& t, ProbeVisitor& v) { t.template Fields<ProbeVisitor>(v); };

template <class T>
void CallBeforeStore(T& t) {
    if constexpr (requires { t.OnBeforeStore(); }) t.OnBeforeStore();
}
template <class T>
void CallAfterLoad(T& t) {
    if constexpr (requires { t.OnAfterLoad(); }) t.OnAfterLoad();
}

// Does `Self` itself declare Fields (and not only inherit it)?
template <class Self, class V>
constexpr bool DeclaresFields() {
    return std::is_same_v<decltype(&Self::template Fields<V>), void (Self::*)(V&)>;
}

// Visits the fields of every class from the root base down to `T`.
template <class T, class V>
void VisitChain(T& self, V& v) {
    if constexpr (!std::is_same_v<T, Object>) {
        VisitChain<typename T::Super>(self, v);
        if constexpr (DeclaresFields<T, V>()) self.T::template Fields<V>(v);
    }
}
}  // namespace detail

// How references are written and read. The default writes {"instanceID": n}, or {"asset": path}
// for assets with a path, and reads both back.
struct RefCodec {
    std::function<nlohmann::json(const Object*)> write;
    // Returns the object (or nullptr for none); sets `error` when the reference cannot be resolved.
    std::function<Object*(const nlohmann::json&, std::string& error)> read;
    static RefCodec& Default();
};

// Hook set by the asset module: loads an asset by path for {"asset": path} references.
using AssetResolver = Object* (*)(const std::string& path, std::string& error);
void SetAssetResolver(AssetResolver resolver);
// Path of a loaded asset, empty for everything else (set by the asset module).
using AssetPathOf = std::string (*)(const Object*);
void SetAssetPathOf(AssetPathOf f);

class JsonFieldWriter : public FieldVisitor {
public:
    explicit JsonFieldWriter(nlohmann::json& out, const RefCodec* refs = nullptr)
        : FieldVisitor(VisitKind::JsonWrite), m_Out(out), m_Refs(refs ? refs : &RefCodec::Default()) {}

    template <class T>
    void operator()(const char* name, T& field) {
        m_Out[name] = Encode(field);
    }

    template <class T>
    nlohmann::json Encode(T& field) {
        using D = std::remove_cv_t<T>;
        if constexpr (detail::IsRef<D>::value) {
            return m_Refs->write(static_cast<const Object*>(field.Get()));
        } else if constexpr (detail::IsVector<D>::value) {
            nlohmann::json arr = nlohmann::json::array();
            for (auto& e : field) arr.push_back(Encode(e));
            return arr;
        } else if constexpr (detail::Record<D>) {
            detail::CallBeforeStore(field);
            nlohmann::json obj = nlohmann::json::object();
            JsonFieldWriter inner(obj, m_Refs);
            field.Fields(inner);
            return obj;
        } else if constexpr (std::is_enum_v<D>) {
            return static_cast<std::underlying_type_t<D>>(field);
        } else {
            return nlohmann::json(field);
        }
    }

private:
    nlohmann::json& m_Out;
    const RefCodec* m_Refs;
};

class JsonFieldReader : public FieldVisitor {
public:
    // `where` names the file and JSON path for messages ("levels/a.prefab.json: objects[0].components[1].fields").
    JsonFieldReader(const nlohmann::json& in, std::string where, std::vector<std::string>& errors,
                    const RefCodec* refs = nullptr)
        : FieldVisitor(VisitKind::JsonRead), m_In(in), m_Where(std::move(where)), m_Errors(errors),
          m_Refs(refs ? refs : &RefCodec::Default()) {}

    template <class T>
    void operator()(const char* name, T& field) {
        if (!m_In.is_object()) return;
        auto it = m_In.find(name);
        if (it == m_In.end()) return;  // fields the text does not name keep their values
        Decode(*it, field, m_Where + "." + name);
    }

    // Reads `j` into `field`; on a mismatch records an error and leaves the field unchanged.
    template <class T>
    void Decode(const nlohmann::json& j, T& field, const std::string& path) {
        using D = std::remove_cv_t<T>;
        if constexpr (detail::IsRef<D>::value) {
            using Target = typename detail::IsRef<D>::Target;
            std::string error;
            Object* o = m_Refs->read(j, error);
            if (!error.empty()) {
                m_Errors.push_back(path + ": " + error);
                return;
            }
            if (!o) {
                field = nullptr;
                return;
            }
            Target* t = ResolveAs<Target>(o);
            if (!t) {
                m_Errors.push_back(path + ": expected a reference to " + TypeLabel<Target>() + ", got " + o->ToString());
                return;
            }
            field = t;
        } else if constexpr (detail::IsVector<D>::value) {
            if (!j.is_array()) {
                m_Errors.push_back(path + ": expected an array, got " + j.type_name());
                return;
            }
            D result;
            result.reserve(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                typename detail::IsVector<D>::Element e{};
                Decode(j[i], e, path + "[" + std::to_string(i) + "]");
                result.push_back(std::move(e));
            }
            field = std::move(result);
        } else if constexpr (detail::Record<D>) {
            if (!j.is_object()) {
                m_Errors.push_back(path + ": expected an object, got " + j.type_name());
                return;
            }
            JsonFieldReader inner(j, path, m_Errors, m_Refs);
            field.Fields(inner);
            detail::CallAfterLoad(field);
        } else if constexpr (std::is_enum_v<D>) {
            if (!j.is_number_integer()) {
                m_Errors.push_back(path + ": expected an integer (enumeration), got " + j.type_name());
                return;
            }
            if (!FitsInteger<std::underlying_type_t<D>>(j)) {
                m_Errors.push_back(path + ": " + j.dump() + " is out of range for this enumeration");
                return;
            }
            field = static_cast<D>(j.get<std::underlying_type_t<D>>());
        } else if constexpr (std::is_same_v<D, bool>) {
            if (j.is_boolean()) field = j.get<bool>();
            else if (j.is_number_integer()) field = j.get<int>() != 0;
            else m_Errors.push_back(path + ": expected a boolean, got " + j.type_name());
        } else if constexpr (std::is_arithmetic_v<D>) {
            if (!j.is_number()) {
                m_Errors.push_back(path + ": expected a number, got " + j.type_name());
                return;
            }
            if constexpr (std::is_integral_v<D>) {
                if (!j.is_number_integer()) {
                    m_Errors.push_back(path + ": expected an integer, got a fraction");
                    return;
                }
                if (!FitsInteger<D>(j)) {
                    m_Errors.push_back(path + ": " + j.dump() + " is out of range for this integer");
                    return;
                }
            } else {
                // A number the field cannot hold would come back as infinity, which no save can carry.
                const double v = j.get<double>();
                if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<D>::max())) {
                    m_Errors.push_back(path + ": " + j.dump() + " is out of range for this number");
                    return;
                }
            }
            field = j.get<D>();
        } else if constexpr (std::is_same_v<D, std::string>) {
            if (!j.is_string()) {
                m_Errors.push_back(path + ": expected a string, got " + j.type_name());
                return;
            }
            field = j.get<std::string>();
        } else {
            try {
                D value = j.get<D>();
                field = std::move(value);
            } catch (const nlohmann::json::exception& e) {
                m_Errors.push_back(path + ": " + e.what());
            }
        }
    }

    const std::string& Where() const { return m_Where; }

private:
    template <class I>
    static bool FitsInteger(const nlohmann::json& j) {
        if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<I>::max());
        const int64_t v = j.get<int64_t>();
        if constexpr (std::is_unsigned_v<I>) return v >= 0 && static_cast<uint64_t>(v) <= std::numeric_limits<I>::max();
        else return v >= std::numeric_limits<I>::min() && v <= std::numeric_limits<I>::max();
    }
    template <class Target>
    static Target* ResolveAs(Object* o);
    template <class Target>
    static std::string TypeLabel();

    const nlohmann::json& m_In;
    std::string m_Where;
    std::vector<std::string>& m_Errors;
    const RefCodec* m_Refs;
};

// Points references at the copies after a template copy.
class RefRemapper : public FieldVisitor {
public:
    explicit RefRemapper(const std::unordered_map<const Object*, Object*>& map)
        : FieldVisitor(VisitKind::RemapRefs), m_Map(map) {}

    template <class T>
    void operator()(const char*, T& field) {
        Remap(field);
    }

    template <class T>
    void Remap(T& field) {
        using D = std::remove_cv_t<T>;
        if constexpr (detail::IsRef<D>::value) {
            auto* p = field.Get();
            if (!p) return;
            auto it = m_Map.find(static_cast<const Object*>(p));
            if (it != m_Map.end()) field = static_cast<typename detail::IsRef<D>::Target*>(it->second);
        } else if constexpr (detail::IsVector<D>::value) {
            if constexpr (!std::is_same_v<D, std::vector<bool>>)
                for (auto& e : field) Remap(e);
        } else if constexpr (detail::Record<D>) {
            field.Fields(*this);
        }
    }

private:
    const std::unordered_map<const Object*, Object*>& m_Map;
};

// Copying fields between two objects of one type: collect the source's field addresses, then assign.
class FieldCollector : public FieldVisitor {
public:
    FieldCollector() : FieldVisitor(VisitKind::CopyCollect) {}
    template <class T>
    void operator()(const char*, T& field) {
        addresses.push_back(&field);
    }
    std::vector<const void*> addresses;
};

class FieldAssigner : public FieldVisitor {
public:
    explicit FieldAssigner(const std::vector<const void*>& from) : FieldVisitor(VisitKind::CopyAssign), m_From(from) {}
    template <class T>
    void operator()(const char*, T& field) {
        if (m_Index < m_From.size()) field = *static_cast<const T*>(m_From[m_Index]);
        ++m_Index;
    }

private:
    const std::vector<const void*>& m_From;
    size_t m_Index = 0;
};

namespace detail {
template <class Self>
void DispatchVisit(Self& self, FieldVisitor& v) {
    switch (v.Kind()) {
        case VisitKind::JsonWrite: VisitChain<Self>(self, static_cast<JsonFieldWriter&>(v)); break;
        case VisitKind::JsonRead: VisitChain<Self>(self, static_cast<JsonFieldReader&>(v)); break;
        case VisitKind::RemapRefs: VisitChain<Self>(self, static_cast<RefRemapper&>(v)); break;
        case VisitKind::CopyCollect: VisitChain<Self>(self, static_cast<FieldCollector&>(v)); break;
        case VisitKind::CopyAssign: VisitChain<Self>(self, static_cast<FieldAssigner&>(v)); break;
    }
}
}  // namespace detail

// Whole-object helpers over the visitors above.
nlohmann::json WriteFieldsJson(Object& object, const RefCodec* refs = nullptr);
// Overwrites only the fields the JSON names; returns false (with messages) on any mismatch.
bool ReadFieldsJson(Object& object, const nlohmann::json& j, const std::string& where, std::vector<std::string>& errors,
                    const RefCodec* refs = nullptr);
// Both objects must be of the same type.
void CopyFields(const Object& from, Object& to);
void RemapReferences(Object& object, const std::unordered_map<const Object*, Object*>& map);

}  // namespace fl

#include "engine/core/Transform.h"

namespace fl {
// A reference to a scene object may stand for one of its components, and the reverse.
template <class Target>
Target* JsonFieldReader::ResolveAs(Object* o) {
    if (auto* t = dynamic_cast<Target*>(o)) return t;
    if constexpr (std::is_base_of_v<Component, Target>) {
        if (auto* so = dynamic_cast<SceneObject*>(o)) return so->GetComponent<Target>();
    } else if constexpr (std::is_same_v<Target, SceneObject>) {
        if (auto* c = dynamic_cast<Component*>(o)) return c->GetSceneObject();
    }
    return nullptr;
}
template <class Target>
std::string JsonFieldReader::TypeLabel() {
    if constexpr (requires { Target::StaticTypeName(); }) return Target::StaticTypeName();
    else if constexpr (std::is_same_v<Target, SceneObject>) return "SceneObject";
    else return "an object";
}
}  // namespace fl
