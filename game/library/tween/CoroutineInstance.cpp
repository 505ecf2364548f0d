#include "game/library/tween/CoroutineInstance.h"

#include "engine/core/Engine.h"
#include "engine/core/Register.h"

namespace OrvaneLibrary::Core {

FL_REGISTER(CoroutineInstance)

CoroutineInstance* CoroutineInstance::Instance() {
    CoroutineInstance* live = _instance.Get();
    // One marked for destruction at the end of this frame would take new routines with it.
    if (!live || !live->IsAlive()) {
        // Not kept across scene loads: the runner belongs to the scene active now. The engine has
        // no hierarchy view, so there is nothing to hide the holder from.
        fl::SceneObject* holder = fl::SceneObject::Create(kHolderName);
        auto* runner = holder->AddComponent<CoroutineInstance>();  // its wake sets _instance
        if (!_instance) _instance = runner;
        live = _instance.Get();
    }
    return live;
}

void CoroutineInstance::StopOne(const fl::RoutineHandle& handle) {
    CoroutineInstance* runner = Instance();
    if (!handle) return;
    auto& routines = fl::Engine::Get().Routines();
    if (routines.OwnerOf(handle.id) != runner) return;
    runner->StopRoutine(handle);
}

void CoroutineInstance::StopAll() { Instance()->StopAllRoutines(); }

void CoroutineInstance::Wake() { _instance = this; }

}  // namespace OrvaneLibrary::Core
