#pragma once
// The one runner of the tween library: a component on a scene object "Coroutine Manager",
// created on first use in the then active scene and gone with that scene. Every operation's
// routine runs on it.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace OrvaneLibrary::Core {

class CoroutineInstance : public fl::Behaviour {
    FL_OBJECT(CoroutineInstance, fl::Behaviour)
public:
    template <class V>
    void Fields(V&) {}

    // The live runner; creates one when there is none or the last one was destroyed.
    static CoroutineInstance* Instance();
    // Stops one operation's routine: no final value, no completion callback. Handles of routines
    // that do not run on the runner are left alone.
    static void StopOne(const fl::RoutineHandle& handle);
    // Stops every operation on the runner, with the same consequences.
    static void StopAll();

    void Wake() override;

    static constexpr const char* kHolderName = "Coroutine Manager";

private:
    static inline fl::Ref<CoroutineInstance> _instance;
};

}  // namespace OrvaneLibrary::Core
