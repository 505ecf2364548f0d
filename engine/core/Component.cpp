/*
 * Answers questions about the owner by asking it, with null, an empty tag or false when there is
 * none, and passes enabling and routines on to the engine.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fl {

Transform* Component::GetTransform() const { return m_Owner ? m_Owner->GetTransform() : nullptr; }

const std::string& Component::Tag() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return m_Owner ? m_Owner->Tag() : none;
}

bool Component::CompareTag(std::string_view tag) const { return m_Owner && m_Owner->CompareTag(tag); }

void Behaviour::SetEnabled(bool enabled) {
    if (IsDestroyed()) {
        Log::Error("SetEnabled on a destroyed behaviour");
        return;
    }
    if (m_Enabled == enabled) return;
    // Stored before the engine is told, so code run from that notification already reads the new
    // value.
    m_Enabled = enabled;
    Engine::Get().OnEnabledChanged(this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // Only the object's active state counts here; a disabled behaviour can still start routines.
    if (!IsLive(this) || !GetSceneObject() || !GetSceneObject()->ActiveInHierarchy()) {
        Log::Error(std::string("StartRoutine: '") + Name() + "' is inactive or destroyed; the routine does not start",
                   this);
        return {};
    }
    return Engine::Get().Routines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) { Engine::Get().Routines().Stop(handle); }

void Behaviour::StopAllRoutines() { Engine::Get().Routines().StopAll(this); }

}  // namespace fl
