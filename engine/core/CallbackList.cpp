/*
 * Invoke looks up each persistent call's method by name through the type registry, then runs the
 * listeners. Callbacks may edit the list or invoke it again, so m_Invoking counts the depth, and
 * listener changes wait until the outermost Invoke ends. Persistent calls are edited in place.
 */
#include "engine/core/CallbackList.h"

#include "engine/core/Log.h"

namespace fl {

// Integers are tested before numbers in general, since is_number accepts both: 3 passes as an int,
// 0.5 as a float. An object argument that was set but since destroyed does not fall back to arg.
CallArg PersistentCall::Argument() const {
    if (objectArg.IsAssigned()) return objectArg.Get();
    if (arg.is_boolean()) return arg.get<bool>();
    if (arg.is_number_integer()) return arg.get<int>();
    if (arg.is_number()) return arg.get<float>();
    if (arg.is_string()) return arg.get<std::string>();
    return {};
}

CallbackList& CallbackList::operator=(const CallbackList& other) {
    // The listeners already on this list stay.
    if (this != &other) m_Calls = other.m_Calls;
    return *this;
}

void CallbackList::AddPersistentCall(Object* target, std::string method, CallArg arg) {
    PersistentCall call;
    call.target = target;
    call.method = std::move(method);
    // An empty argument leaves arg as JSON null, which Argument turns back into an empty one.
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Object*>) call.objectArg = v;
            else if constexpr (!std::is_same_v<T, std::monostate>) call.arg = v;
        },
        arg);
    m_Calls.push_back(std::move(call));
}

void CallbackList::Invoke() {
    ++m_Invoking;
    // Indexes, not iterators: a call may add or remove persistent calls.
    for (size_t i = 0; i < m_Calls.size(); ++i) {
        PersistentCall& call = m_Calls[i];
        Object* target = call.target.Get();
        std::string problem;
        if (!target) {
            problem = call.target.IsAssigned() ? "its target was destroyed" : "it has no target";
        } else if (call.arg.is_structured()) {
            problem = "its \"arg\" must be a boolean, number or string, got " + call.arg.dump();
        } else if (!TypeRegistry::Get().Invoke(*target, call.method, call.Argument())) {
            problem = std::string("type '") + target->TypeName() + "' has no method of that name";
        }
        // The call above may have changed the list.
        if (problem.empty() || i >= m_Calls.size() || m_Calls[i].m_Reported) continue;
        m_Calls[i].m_Reported = true;
        Log::Error("Callback '" + m_Calls[i].method + "' skipped: " + problem, target);
    }
    // A listener that calls RemoveAllListeners also stops the ones after it in this run.
    for (size_t i = 0; i < m_Listeners.size() && !m_ClearRequested; ++i) m_Listeners[i]();
    if (--m_Invoking == 0) {
        // Clearing comes before adding, so listeners added after a RemoveAllListeners in the same
        // run survive.
        if (m_ClearRequested) m_Listeners.clear();
        m_ClearRequested = false;
        for (auto& l : m_Added) m_Listeners.push_back(std::move(l));
        m_Added.clear();
    }
}

void CallbackList::AddListener(std::function<void()> listener) {
    if (!listener) return;
    if (m_Invoking > 0) m_Added.push_back(std::move(listener));
    else m_Listeners.push_back(std::move(listener));
}

void CallbackList::RemoveAllListeners() {
    // Listeners still waiting from earlier in the run are dropped too.
    m_Added.clear();
    if (m_Invoking > 0) m_ClearRequested = true;
    else m_Listeners.clear();
}

}  // namespace fl
