#pragma once
// A stored list of callbacks, as UI controls expose them (a button's OnClick).
//
// Persistent calls come from scene or prefab files and name a target object and one of its type's named
// methods (see `Methods` in Reflect.h), optionally with one argument:
//
//     "OnClick": {"calls": [{"target": {"ref": 4}, "method": "StartLevel"},
//                           {"target": {"ref": 7}, "method": "SetVolume", "arg": 0.5}]}
//
// "arg" is a boolean, number or string; an object argument goes in "objectArg" as a reference. Runtime
// listeners are added in code and are never stored or copied. Invoke() runs the persistent calls, then
// the listeners, each in the order added.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace fl {

struct PersistentCall {
    Ref<Object> target;
    std::string method;
    nlohmann::json arg;     // null, boolean, number or string
    Ref<Object> objectArg;  // used when set; wins over `arg`

    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("method", method);
        v("arg", arg);
        v("objectArg", objectArg);
    }
    void OnAfterLoad() { m_Reported = false; }

    // The argument as the registry passes it.
    CallArg Argument() const;

private:
    friend class CallbackList;
    bool m_Reported = false;  // a failing call logs once
};

class CallbackList {
public:
    CallbackList() = default;
    // Copies take the persistent calls only: listeners belong to the running object that added them.
    CallbackList(const CallbackList& other) : m_Calls(other.m_Calls) {}
    CallbackList& operator=(const CallbackList& other);
    CallbackList(CallbackList&&) = default;
    CallbackList& operator=(CallbackList&&) = default;

    template <class V>
    void Fields(V& v) {
        v("calls", m_Calls);
    }

    // Runs the persistent calls, then the listeners. A call whose target is gone or whose method is
    // unknown logs an error once and is skipped. Listeners added during Invoke run from the next one on.
    void Invoke();

    void AddListener(std::function<void()> listener);
    void RemoveAllListeners();
    int ListenerCount() const { return static_cast<int>((m_ClearRequested ? 0 : m_Listeners.size()) + m_Added.size()); }

    void AddPersistentCall(Object* target, std::string method, CallArg arg = {});
    void RemoveAllPersistentCalls() { m_Calls.clear(); }
    const std::vector<PersistentCall>& PersistentCalls() const { return m_Calls; }
    int PersistentCallCount() const { return static_cast<int>(m_Calls.size()); }

private:
    std::vector<PersistentCall> m_Calls;
    std::vector<std::function<void()>> m_Listeners;
    // While Invoke runs, the list it walks must not move: changes wait here.
    std::vector<std::function<void()>> m_Added;
    int m_Invoking = 0;
    bool m_ClearRequested = false;
};

}  // namespace fl
