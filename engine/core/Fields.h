#pragma once
// The field visitors behind Reflect.h: JSON writing and reading, reference remapping, copying.
// Included by .cpp files that register types (FL_REGISTER) and by the serialisation code.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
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

// Which values of an enumeration have a name, found from the compiler's text for a template argument:
// a named value prints as its name, any other as a cast "(E)5". Values from kEnumProbeLow up to
// kEnumProbeHigh are probed; none of ours lies outside, and a value outside counts as unnamed.
inline constexpr int kEnumProbeLow = -64;
inline constexpr int kEnumProbeHigh = 255;

template <class E, E V>
constexpr bool EnumValueHasName() {
    constexpr std::string_view text = __PRETTY_FUNCTION__;
    constexpr size_t at = text.rfind("V = ");
    return at != std::string_view::npos && at + 4 < text.size() && text[at + 4] != '(' &&
           (text[at + 4] < '0' || text[at + 4] > '9') && text[at + 4] != '-';
}

template <class E>
struct EnumProbe {
    using U = std::underlying_type_t<E>;
    static constexpr int64_t Low =
        std::max<int64_t>(kEnumProbeLow, static_cast<int64_t>(std::numeric_limits<U>::min()));
    static constexpr int64_t High =
        std::min<int64_t>(kEnumProbeHigh, static_cast<int64_t>(std::numeric_limits<U>::max()));
    static constexpr size_t Size = static_cast<size_t>(High - Low + 1);

    template <size_t... I>
    static constexpr std::array<bool, Size> Table(std::index_sequence<I...>) {
        return {EnumValueHasName<E, static_cast<E>(static_cast<U>(Low + static_cast<int64_t>(I)))>()...};
    }
    static constexpr std::array<bool, Size> Named = Table(std::make_index_sequence<Size>{});
};

template <class E>
bool EnumHasName(int64_t value) {
    using P = EnumProbe<E>;
    return value >= P::Low && value <= P::High && P::Named[static_cast<size_t>(value - P::Low)];
}

// "0, 1, 2" for messages.
template <class E>
std::string EnumNamedValues() {
    using P = EnumProbe<E>;
    std::string out;
    for (size_t i = 0; i < P::Size; ++i)
        if (P::Named[i]) out += (out.empty() ? "" : ", ") + std::to_string(P::Low + static_cast<int64_t>(i));
    return out.empty() ? "none" : out;
}

// JSON has no NaN or infinity: such floats are written as these strings and read back from them.
inline constexpr const char* kNaNText = "NaN";
inline constexpr const char* kInfinityText = "Infinity";
inline constexpr const char* kNegativeInfinityText = "-Infinity";

nlohmann::json NonFiniteJson(double value);
// True (and value set) when j is one of the three strings above.
bool ReadNonFinite(const nlohmann::json& j, double& value);
// A copy of j with every null replaced by the NaN text; false (and out untouched) when j holds none.
bool NullsToNaNText(const nlohmann::json& j, nlohmann::json& out);
// Replaces every non-finite number in j by its string form (the math types read those back).
void MarkNonFinite(nlohmann::json& j);
// The path and value of the first finite number in j that a float cannot hold; false when none.
bool FindBeyondFloat(const nlohmann::json& j, const std::string& path, std::string& where, double& value);
std::string NumberText(const nlohmann::json& j);
}  // namespace detail

// How references are written and read. The default writes {"instanceID": n}, or {"asset": path}
// for assets with a path, and reads both back.
struct RefCodec {
    std::function<nlohmann::json(const Object*)> write;
    // Returns the object (or nullptr for none); sets `error` when the reference cannot be resolved.
    std::function<Object*(const nlohmann::json&, std::string& error)> read;
    // Optional. True for a reference that can no longer name the object it meant; the reader then
    // leaves the field as it was and adds `why` to its warnings instead of failing.
    std::function<bool(const nlohmann::json&, std::string& why)> stale;
    static RefCodec& Default();
    // For files that outlive the run (saves). An instance id means nothing in another run, so a
    // scene object is written with this run's id as well, and a reference from any other run, or
    // to an object that is gone, is stale rather than bound to whatever has that id now.
    static RefCodec& Persistent();
    // A random text that differs from run to run.
    static const std::string& RunId();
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

    // Values that the reader would refuse (an enumeration value without a name) are listed here
    // with their path under `where`; without a list they are written as they are.
    void ReportUnreadable(std::vector<std::string>* problems, std::string where) {
        m_Problems = problems;
        m_Where = std::move(where);
    }

    template <class T>
    void operator()(const char* name, T& field) {
        if (m_Problems) {
            const std::string path = m_Where.empty() ? std::string(name) : m_Where + "." + name;
            m_Out[name] = Encode(field, &path);
        } else {
            m_Out[name] = Encode(field);
        }
    }

    template <class T>
    nlohmann::json Encode(T& field, const std::string* path = nullptr) {
        using D = std::remove_cv_t<T>;
        if constexpr (detail::IsRef<D>::value) {
            return m_Refs->write(static_cast<const Object*>(field.Get()));
        } else if constexpr (detail::IsVector<D>::value) {
            nlohmann::json arr = nlohmann::json::array();
            if constexpr (std::is_same_v<D, std::vector<bool>>) {
                for (bool e : field) arr.push_back(e);
            } else {
                for (size_t i = 0; i < field.size(); ++i) {
                    if (path) {
                        const std::string at = *path + "[" + std::to_string(i) + "]";
                        arr.push_back(Encode(field[i], &at));
                    } else {
                        arr.push_back(Encode(field[i]));
                    }
                }
            }
            return arr;
        } else if constexpr (detail::Record<D>) {
            detail::CallBeforeStore(field);
            nlohmann::json obj = nlohmann::json::object();
            JsonFieldWriter inner(obj, m_Refs);
            if (m_Problems && path) inner.ReportUnreadable(m_Problems, *path);
            field.Fields(inner);
            return obj;
        } else if constexpr (std::is_enum_v<D>) {
            const auto value = static_cast<std::underlying_type_t<D>>(field);
            if (m_Problems && path && !detail::EnumHasName<D>(static_cast<int64_t>(value)))
                m_Problems->push_back(*path + ": " + std::to_string(value) +
                                      " has no name in its enumeration (named values: " +
                                      detail::EnumNamedValues<D>() + ")");
            return value;
        } else if constexpr (std::is_floating_point_v<D>) {
            if (!std::isfinite(field)) return detail::NonFiniteJson(static_cast<double>(field));
            return nlohmann::json(field);
        } else if constexpr (std::is_arithmetic_v<D> || std::is_same_v<D, std::string>) {
            return nlohmann::json(field);
        } else {
            nlohmann::json j(field);
            detail::MarkNonFinite(j);
            return j;
        }
    }

private:
    nlohmann::json& m_Out;
    const RefCodec* m_Refs;
    std::vector<std::string>* m_Problems = nullptr;
    std::string m_Where;
};

class JsonFieldReader : public FieldVisitor {
public:
    // `where` names the file and JSON path for messages ("levels/a.prefab.json: objects[0].components[1].fields").
    JsonFieldReader(const nlohmann::json& in, std::string where, std::vector<std::string>& errors,
                    const RefCodec* refs = nullptr, std::vector<std::string>* warnings = nullptr)
        : FieldVisitor(VisitKind::JsonRead), m_In(in), m_Where(std::move(where)), m_Errors(errors),
          m_Refs(refs ? refs : &RefCodec::Default()), m_Warnings(warnings) {}

    // Saves of older builds hold null where a float was NaN or infinite (JSON has neither); with
    // this on such a float reads as NaN, with a warning, instead of failing the whole file.
    void ReadNullFloatsAsNaN(bool on) { m_NullFloatsAsNaN = on; }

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
            if (m_Refs->stale && m_Refs->stale(j, error)) {
                if (m_Warnings) m_Warnings->push_back(path + ": " + error + "; the reference was left as it was");
                return;
            }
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
            using Element = typename detail::IsVector<D>::Element;
            if (!j.is_array()) {
                m_Errors.push_back(path + ": expected an array, got " + j.type_name());
                return;
            }
            D result;
            result.reserve(j.size());
            const size_t errorsBefore = m_Errors.size();
            for (size_t i = 0; i < j.size(); ++i) {
                Element e{};
                // A reference that is left as it was keeps the element that stood there.
                if constexpr (detail::IsRef<Element>::value)
                    if (i < field.size()) e = field[i];
                Decode(j[i], e, path + "[" + std::to_string(i) + "]");
                result.push_back(std::move(e));
            }
            // A list with an element that did not fit is not taken in part.
            if (m_Errors.size() == errorsBefore) field = std::move(result);
        } else if constexpr (detail::Record<D>) {
            if (!j.is_object()) {
                m_Errors.push_back(path + ": expected an object, got " + j.type_name());
                return;
            }
            JsonFieldReader inner(j, path, m_Errors, m_Refs, m_Warnings);
            inner.ReadNullFloatsAsNaN(m_NullFloatsAsNaN);
            field.Fields(inner);
            detail::CallAfterLoad(field);
        } else if constexpr (std::is_enum_v<D>) {
            using U = std::underlying_type_t<D>;
            if (!j.is_number_integer()) {
                m_Errors.push_back(path + ": expected an integer (enumeration), got " + TypeText(j));
                return;
            }
            U value{};
            if (!FitInteger(j, value, path, "this enumeration")) return;
            if (!detail::EnumHasName<D>(static_cast<int64_t>(value))) {
                m_Errors.push_back(path + ": " + detail::NumberText(j) + " is not a value of the enumeration (named values: " +
                                   detail::EnumNamedValues<D>() + ")");
                return;
            }
            field = static_cast<D>(value);
        } else if constexpr (std::is_same_v<D, bool>) {
            if (j.is_boolean()) field = j.get<bool>();
            else if (j.is_number_integer() && (j == 0 || j == 1)) field = j != 0;
            else if (j.is_number_integer())
                m_Errors.push_back(path + ": " + detail::NumberText(j) + " is out of range for a boolean (0 or 1)");
            else m_Errors.push_back(path + ": expected a boolean, got " + j.type_name());
        } else if constexpr (std::is_floating_point_v<D>) {
            double special = 0;
            if (detail::ReadNonFinite(j, special)) {
                field = static_cast<D>(special);
                return;
            }
            if (j.is_null() && m_NullFloatsAsNaN) {
                field = std::numeric_limits<D>::quiet_NaN();
                WarnNullFloat(path);
                return;
            }
            if (!j.is_number()) {
                m_Errors.push_back(path + ": expected a number, got " + j.type_name());
                return;
            }
            // A number too large even for a double was read as infinity; only the texts above stand for it.
            const double d = j.get<double>();
            const double limit = std::is_same_v<D, float> ? FLT_MAX : std::numeric_limits<double>::max();
            if (!std::isfinite(d) || std::fabs(d) > limit) {
                m_Errors.push_back(path + ": " + detail::NumberText(j) + " is out of range for " +
                                   (std::is_same_v<D, float> ? "a float (-3.40282e+38 to 3.40282e+38)" : "a double"));
                return;
            }
            field = static_cast<D>(d);
        } else if constexpr (std::is_arithmetic_v<D>) {
            if (!j.is_number()) {
                m_Errors.push_back(path + ": expected a number, got " + j.type_name());
                return;
            }
            if (!j.is_number_integer()) {
                m_Errors.push_back(path + ": expected an integer, got " + TypeText(j));
                return;
            }
            D value{};
            if (FitInteger(j, value, path, "this integer")) field = value;
        } else if constexpr (std::is_same_v<D, std::string>) {
            if (!j.is_string()) {
                m_Errors.push_back(path + ": expected a string, got " + j.type_name());
                return;
            }
            field = j.get<std::string>();
        } else {
            // Compound values (vectors, colours, curves) hold floats only.
            std::string beyond;
            double big = 0;
            if (detail::FindBeyondFloat(j, path, beyond, big)) {
                m_Errors.push_back(beyond + ": " + detail::NumberText(nlohmann::json(big)) +
                                   " is out of range for a float (-3.40282e+38 to 3.40282e+38)");
                return;
            }
            try {
                nlohmann::json patched;
                if (m_NullFloatsAsNaN && detail::NullsToNaNText(j, patched)) {
                    D value = patched.get<D>();
                    field = std::move(value);
                    WarnNullFloat(path);
                } else {
                    D value = j.get<D>();
                    field = std::move(value);
                }
            } catch (const nlohmann::json::exception& e) {
                m_Errors.push_back(path + ": " + e.what());
            }
        }
    }

    const std::string& Where() const { return m_Where; }

private:
    template <class Target>
    static Target* ResolveAs(Object* o);
    template <class Target>
    static std::string TypeLabel();

    void WarnNullFloat(const std::string& path) {
        if (m_Warnings) m_Warnings->push_back(path + ": null (a NaN or infinity an older build could not write) read as NaN");
    }

    // The value as it is for a number that is no integer ("a fraction" said nothing about 1e300).
    static std::string TypeText(const nlohmann::json& j) {
        if (j.is_number_float()) return "the number " + detail::NumberText(j);
        return j.type_name();
    }

    template <class I>
    bool FitInteger(const nlohmann::json& j, I& out, const std::string& path, const char* what) {
        bool fits;
        if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            fits = u <= static_cast<uint64_t>(std::numeric_limits<I>::max());
            if (fits) out = static_cast<I>(u);
        } else {
            const int64_t v = j.get<int64_t>();
            fits = std::in_range<I>(v);
            if (fits) out = static_cast<I>(v);
        }
        if (!fits)
            m_Errors.push_back(path + ": " + detail::NumberText(j) + " is out of range for " + what + " (" +
                               std::to_string(std::numeric_limits<I>::min()) + " to " +
                               std::to_string(std::numeric_limits<I>::max()) + ")");
        return fits;
    }

    const nlohmann::json& m_In;
    std::string m_Where;
    std::vector<std::string>& m_Errors;
    const RefCodec* m_Refs;
    std::vector<std::string>* m_Warnings;
    bool m_NullFloatsAsNaN = false;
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

// Whole-object helpers over the visitors above. With `problems`, values the reader would refuse
// are listed there.
nlohmann::json WriteFieldsJson(Object& object, const RefCodec* refs = nullptr,
                               std::vector<std::string>* problems = nullptr);
// Overwrites only the fields the JSON names; returns false (with messages) on any mismatch.
// References the codec finds stale are left as they were and listed in `warnings` (if given).
bool ReadFieldsJson(Object& object, const nlohmann::json& j, const std::string& where, std::vector<std::string>& errors,
                    const RefCodec* refs = nullptr, std::vector<std::string>* warnings = nullptr);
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
