#include "engine/core/Fields.h"

namespace fl {
namespace {
AssetResolver g_AssetResolver = nullptr;
AssetPathOf g_AssetPathOf = nullptr;
}  // namespace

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
                    int id = it->get<int>();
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
        }};
    return codec;
}

nlohmann::json WriteFieldsJson(Object& object, const RefCodec* refs) {
    object.OnBeforeStore();
    nlohmann::json out = nlohmann::json::object();
    JsonFieldWriter w(out, refs);
    object.VisitFields(w);
    return out;
}

bool ReadFieldsJson(Object& object, const nlohmann::json& j, const std::string& where, std::vector<std::string>& errors,
                    const RefCodec* refs) {
    const size_t before = errors.size();
    if (!j.is_object()) {
        errors.push_back(where + ": expected an object of fields, got " + j.type_name());
        return false;
    }
    JsonFieldReader r(j, where, errors, refs);
    object.VisitFields(r);
    object.OnAfterLoad();
    return errors.size() == before;
}

void CopyFields(const Object& from, Object& to) {
    if (std::string_view(from.TypeName()) != to.TypeName()) return;
    FieldCollector c;
    const_cast<Object&>(from).VisitFields(c);
    FieldAssigner a(c.addresses);
    to.VisitFields(a);
}

void RemapReferences(Object& object, const std::unordered_map<const Object*, Object*>& map) {
    RefRemapper r(map);
    object.VisitFields(r);
}

}  // namespace fl
