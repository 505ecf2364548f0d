/*
 * Turns objects into JSON and back, and copies or remaps their fields, by running the field
 * visitors over them. Numbers JSON cannot hold travel as texts. References go through a codec: the
 * default one writes an asset path or an instance id, and the persistent one builds on it by
 * adding the id of the current run. The asset hooks have to be set before asset paths can be
 * written or read. Reading collects its messages in lists given by the caller.
 */
#include "engine/core/Fields.h"

#include <cstdio>
#include <random>

namespace fl {
namespace {
AssetResolver g_AssetResolver = nullptr;
AssetPathOf g_AssetPathOf = nullptr;

// A whole number that fits an int; instance ids are ints.
bool AsInt(const nlohmann::json& j, int& out) {
    // Unsigned values are compared as unsigned: read as int64_t, 18446744073709551615 would turn
    // into -1 and pass the range test.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    } else if (!j.is_number_integer() || !std::in_range<int>(j.get<int64_t>())) {
        return false;
    }
    out = j.get<int>();
    return true;
}

}  // namespace

namespace detail {

nlohmann::json NonFiniteJson(double value) {
    // NaN is tested first because it compares false with 0 and would come out as negative
    // infinity. Callers must pass non-finite values only, as a finite one would get an infinity
    // text too.
    if (std::isnan(value)) return kNaNText;
    return value > 0 ? kInfinityText : kNegativeInfinityText;
}

bool ReadNonFinite(const nlohmann::json& j, double& value) {
    if (!j.is_string()) return false;
    const auto& s = j.get_ref<const std::string&>();
    if (s == kNaNText) value = std::numeric_limits<double>::quiet_NaN();
    else if (s == kInfinityText) value = std::numeric_limits<double>::infinity();
    else if (s == kNegativeInfinityText) value = -std::numeric_limits<double>::infinity();
    else return false;
    return true;
}

void MarkNonFinite(nlohmann::json& j) {
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (!std::isfinite(d)) j = NonFiniteJson(d);
    } else if (j.is_structured()) {
        for (auto& e : j) MarkNonFinite(e);
    }
}


namespace {
bool HoldsNull(const nlohmann::json& j) {
    if (j.is_null()) return true;
    if (j.is_structured())
        for (const auto& e : j)
            if (HoldsNull(e)) return true;
    return false;
}
void ReplaceNulls(nlohmann::json& j) {
    if (j.is_null()) j = kNaNText;
    else if (j.is_structured())
        for (auto& e : j) ReplaceNulls(e);
}
}  // namespace

bool NullsToNaNText(const nlohmann::json& j, nlohmann::json& out) {
    // Looking first spares the copy when there is nothing to replace. [1, null] comes out as [1,
    // "NaN"].
    if (!HoldsNull(j)) return false;
    out = j;
    ReplaceNulls(out);
    return true;
}

bool FindBeyondFloat(const nlohmann::json& j, const std::string& path, std::string& where, double& value) {
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Infinities and NaN are reported as well as finite numbers past FLT_MAX; integers are not
        // looked at. With path "p", the array [1.5, 1e39] gives where "p[1]" and value 1e39.
        if (std::isfinite(d) && std::fabs(d) <= FLT_MAX) return false;
        where = path;
        value = d;
        return true;
    }
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            if (FindBeyondFloat(j[i], path + "[" + std::to_string(i) + "]", where, value)) return true;
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (FindBeyondFloat(it.value(), path + "." + it.key(), where, value)) return true;
    }
    return false;
}

std::string NumberText(const nlohmann::json& j) {
    // dump() would print such a number as null.
    if (j.is_number_float() && !std::isfinite(j.get<double>())) return "a number beyond any double";
    return j.dump();
}

}  // namespace detail

const std::string& RefCodec::RunId() {
    // Built on the first call and then kept, so references written in one run carry the same id.
    static const std::string id = [] {
        std::random_device rd;
        std::mt19937_64 rng((static_cast<uint64_t>(rd()) << 32) ^ rd());
        char buf[40];
        std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                      static_cast<unsigned long long>(rng()));
        return std::string(buf);
    }();
    return id;
}

RefCodec& RefCodec::Persistent() {
    static RefCodec codec{
        [](const Object* o) -> nlohmann::json {
            nlohmann::json j = Default().write(o);
            // Asset paths do not depend on the run, so only instance ids are tagged.
            if (j.is_object() && j.contains("instanceID")) j["run"] = RunId();
            return j;
        },
        [](const nlohmann::json& j, std::string& error) -> Object* { return Default().read(j, error); },
        [](const nlohmann::json& j, std::string& why) -> bool {
            if (!j.is_object()) return false;
            auto id = j.find("instanceID");
            // Assets, id 0 and malformed input are not stale; read deals with them.
            if (id == j.end() || !id->is_number_integer() || *id == 0) return false;
            auto run = j.find("run");
            // An instance id without a run text counts as foreign too, even if an object with that
            // number is alive now.
            if (run == j.end() || !run->is_string() || run->get_ref<const std::string&>() != RunId()) {
                why = "refers to scene object " + id->dump() + " of an earlier run";
                return true;
            }
            int n = 0;
            // An id too large for an int is not stale either, so read gets to report it as out of
            // range.
            if (AsInt(*id, n) && !Object::FindByInstanceId(n)) {
                why = "refers to scene object " + id->dump() + ", which no longer exists";
                return true;
            }
            return false;
        }};
    return codec;
}

void SetAssetResolver(AssetResolver resolver) { g_AssetResolver = resolver; }
void SetAssetPathOf(AssetPathOf f) { g_AssetPathOf = f; }

RefCodec& RefCodec::Default() {
    static RefCodec codec{
        [](const Object* o) -> nlohmann::json {
            if (!o) return nullptr;
            if (g_AssetPathOf) {
                std::string path = g_AssetPathOf(o);
                if (!path.empty()) return nlohmann::json{{"asset", path}};
            }
            return nlohmann::json{{"instanceID", o->InstanceId()}};
        },
        [](const nlohmann::json& j, std::string& error) -> Object* {
            if (j.is_null()) return nullptr;
            if (j.is_object()) {
                if (auto it = j.find("instanceID"); it != j.end() && it->is_number_integer()) {
                    int id = 0;
                    if (!AsInt(*it, id)) {
                        error = "instanceID " + it->dump() + " is out of range for an instance id";
                        return nullptr;
                    }
                    // Id 0 reads as no object, without an error, just as null does.
                    if (id == 0) return nullptr;
                    Object* o = Object::FindByInstanceId(id);
                    if (!o) error = "no live object with instanceID " + std::to_string(id);
                    return o;
                }
                if (auto it = j.find("asset"); it != j.end() && it->is_string()) {
                    if (!g_AssetResolver) {
                        error = "asset references need the asset database";
                        return nullptr;
                    }
                    return g_AssetResolver(it->get<std::string>(), error);
                }
            }
            error = "expected a reference ({\"asset\": path}, {\"instanceID\": n} or null), got " + j.dump();
            return nullptr;
        },
        nullptr};
    return codec;
}

nlohmann::json WriteFieldsJson(Object& object, const RefCodec* refs, std::vector<std::string>* problems) {
    object.OnBeforeStore();
    nlohmann::json out = nlohmann::json::object();
    JsonFieldWriter w(out, refs);
    if (problems) w.ReportUnreadable(problems, "");
    object.VisitFields(w);
    return out;
}

bool ReadFieldsJson(Object& object, const nlohmann::json& j, const std::string& where, std::vector<std::string>& errors,
                    const RefCodec* refs, std::vector<std::string>* warnings) {
    // The list may already hold messages from earlier reads, so success is judged by whether it
    // grew.
    const size_t before = errors.size();
    if (!j.is_object()) {
        errors.push_back(where + ": expected an object of fields, got " + j.type_name());
        return false;
    }
    JsonFieldReader r(j, where, errors, refs, warnings);
    object.VisitFields(r);
    // Runs even after mismatches, since the fields that did fit have changed.
    object.OnAfterLoad();
    return errors.size() == before;
}

void CopyFields(const Object& from, Object& to) {
    // FieldAssigner casts addresses by position, so with another type it would read through wrong
    // pointers; the call does nothing then. Names are compared by content, not by pointer.
    if (std::string_view(from.TypeName()) != to.TypeName()) return;
    FieldCollector c;
    const_cast<Object&>(from).VisitFields(c);
    // Both visits must meet the fields in the same order: the third field of the target takes the
    // third address. The assigner keeps a reference to the list, so the collector has to outlive
    // it.
    FieldAssigner a(c.addresses);
    to.VisitFields(a);
}

void RemapReferences(Object& object, const std::unordered_map<const Object*, Object*>& map) {
    RefRemapper r(map);
    object.VisitFields(r);
}

}  // namespace fl
