// The scene and prefab loader. Promises: a broken document is built as far as it goes, with errors,
// and never crashes; what was built holds only finite transforms; what the writer makes of the result
// loads again without a single error and writes the same document again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneFile.h"
#include "engine/core/DataPath.h"

namespace {

int g_Errors = 0;
std::string g_FirstError;

void Count(const fl::LogEntry& e) {
    if (e.level != fl::LogLevel::Error) return;
    if (g_Errors++ == 0) g_FirstError = e.text;
}

bool Finite(const fl::Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

void CheckFinite(fl::Transform* t) {
    FUZZ_CHECK(t->LocalPosition().IsFinite() && Finite(t->LocalRotation()) && t->LocalScale().IsFinite(),
               "the loader built a transform that is not finite: " + t->GetSceneObject()->Name());
    for (int i = 0; i < t->ChildCount(); ++i) CheckFinite(t->GetChild(i));
}

nlohmann::json Write(const std::vector<fl::SceneObject*>& roots, bool prefab) {
    if (prefab) return roots.empty() ? nlohmann::json() : fl::SceneFile::WritePrefab(roots.front());
    return fl::SceneFile::WriteScene(roots);
}

void Drop(const std::vector<fl::SceneObject*>& roots) {
    for (fl::SceneObject* r : roots) fl::DestroyImmediate(r);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetSink(&Count);
    // Anything the loaded components store goes to a scratch folder.
    fl::DataPath::SetOverride(fuzz::ScratchFolder("fuzz-scene"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int runs = 0;
    // Nested prefabs stay loaded between inputs; now and then everything goes, so memory stays bounded.
    if (++runs % 2000 == 0) fl::Engine::Get().Reset();

    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    const bool prefab = doc.is_object() && doc.contains("root");

    std::vector<fl::SceneObject*> built = fl::SceneFile::BuildTemplates(doc, "fuzz.scene.json");
    for (fl::SceneObject* r : built) CheckFinite(r->GetTransform());
    const nlohmann::json first = Write(built, prefab);
    Drop(built);
    if (prefab && built.empty()) return 0;

    g_Errors = 0;
    std::vector<fl::SceneObject*> again = fl::SceneFile::BuildTemplates(first, "written.scene.json");
    FUZZ_CHECK(g_Errors == 0, "what the writer wrote does not load cleanly: " + g_FirstError + "\n  " + first.dump());
    const nlohmann::json second = Write(again, prefab);
    Drop(again);
    FUZZ_CHECK(first == second, "writing what was loaded gives another document:\n  " + first.dump() + "\n  " + second.dump());
    return 0;
}
