// Fixtures the benchmarks share: a hidden offscreen window, a scratch data folder, a level in play.
#pragma once

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/DataPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/storage/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/gameplay/eTags.h"

namespace fl::bench {

// One portrait window on the offscreen driver for the whole process; ok is false where none opens.
struct Offscreen {
    std::unique_ptr<SdlBackend> backend;
    bool ok = false;
    Offscreen() {
        SdlBackend::ChooseVideoDriver(true);
        backend = std::make_unique<SdlBackend>();
        WindowOptions w;
        w.width = 540;
        w.height = 960;
        w.hidden = true;
        ok = backend->Open(w);
    }
};

inline Offscreen& Window() {
    static Offscreen o;
    return o;
}

// The game's data folder in a scratch directory, so a benchmark leaves no progress behind.
struct ScratchData {
    explicit ScratchData(const std::string& name) {
        path = (std::filesystem::temp_directory_path() / ("fl-bench-" + name + "-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(path);
        DataPath::SetOverride(path);
        Log::SetQuiet(true);
    }
    ~ScratchData() {
        Prefs::Close();
        DataPath::ClearOverride();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;
    std::string path;
};

// Wakes a game manager that copies the level template and starts it; the level being played.
inline Level* PlayLevel(SceneObject* levelTemplate) {
    SceneObject* o = Engine::Get().CreateObject("GameManager");
    o->SetActive(false);
    auto* gm = o->AddComponent<GameManager>();
    gm->Levels = {levelTemplate->GetComponent<Level>()};
    o->SetActive(true);
    gm->StartLevel();
    return gm->CurrentLevel.Get();
}

// A plane as the plane template builds it, under `root` at `at`: a box collider, a body without gravity,
// the line drawer with its editor data as a level file gives it, and its line renderer on a child placed
// at `lineAt`. A lineLayerMask of 0 keeps the drawer's own default.
inline RaycastLineDrawer* AddPlane(SceneObject& root, const std::string& name, const Vector3& at, const Vector3& lineAt,
                                   int lineLayerMask = 0) {
    Engine& engine = Engine::Get();
    SceneObject* plane = engine.CreateObject(name, root.GetScene());
    plane->GetTransform()->SetParent(root.GetTransform());
    plane->GetTransform()->SetPosition(at);
    plane->SetTag(std::string(TagName(eTags::Plane)));
    plane->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 1});
    auto* body = plane->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    auto* drawer = plane->AddComponent<RaycastLineDrawer>();
    SceneObject* lineObject = engine.CreateObject("Line", root.GetScene());
    lineObject->GetTransform()->SetParent(plane->GetTransform());
    lineObject->GetTransform()->SetPosition(lineAt);
    auto* line = lineObject->AddComponent<LineRenderer>();
    nlohmann::json fields = {{"lineRenderer", {{"instanceID", line->InstanceId()}}},
                             {"m_Rigidbody", {{"instanceID", body->InstanceId()}}},
                             {"moveSpeed", 60},
                             {"rotationSpeed", 5},
                             {"bankAngle", 30}};
    if (lineLayerMask != 0) fields["lineLayerMask"] = lineLayerMask;
    std::vector<std::string> errors;
    ReadFieldsJson(*drawer, fields, "bench", errors);
    return drawer;
}

// The line renderer AddPlane gave the plane.
inline LineRenderer* LineOf(RaycastLineDrawer& plane) {
    return plane.GetSceneObject()->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<LineRenderer>();
}

}  // namespace fl::bench
