// Fixtures the benchmarks share: a hidden offscreen window, a scratch data folder, a level in play.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/DataPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"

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

}  // namespace fl::bench
