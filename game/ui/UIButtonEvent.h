#pragma once
// A stored callback list whose calls receive the button that raised it. Calls wired in scene files
// name a target and one of its type's named methods; a call that gives no argument of its own gets
// the button as its argument. Listeners added in code take the button too and are never stored.
#include <functional>
#include <vector>

#include "engine/core/CallbackList.h"

class UIButton;

class UIButtonEvent {
public:
    using Listener = std::function<void(UIButton*)>;

    // Room for the listeners a button's own components add when it first wakes (a spring, a sound),
    // made with the scene, so a screen first shown mid-level wakes its buttons without the heap.
    UIButtonEvent() { m_Listeners.reserve(kListenerReserve); }
    // Copies take the wired calls only: listeners belong to the running object that added them.
    UIButtonEvent(const UIButtonEvent& other) : m_Calls(other.m_Calls) { m_Listeners.reserve(kListenerReserve); }
    UIButtonEvent& operator=(const UIButtonEvent& other);
    UIButtonEvent(UIButtonEvent&&) = default;
    UIButtonEvent& operator=(UIButtonEvent&&) = default;

    template <class V>
    void Fields(V& v) {
        v("calls", m_Calls);
    }

    // Runs the wired calls, then the listeners, each in the order added. A wired call whose target is
    // gone or whose method is unknown logs an error once and is skipped.
    void Invoke(UIButton* i_Button);

    void AddListener(Listener listener);
    void RemoveAllListeners();
    int ListenerCount() const;

    void AddPersistentCall(fl::Object* target, std::string method, fl::CallArg arg = {});
    const std::vector<fl::PersistentCall>& PersistentCalls() const { return m_Calls; }

private:
    static constexpr size_t kListenerReserve = 2;
    std::vector<fl::PersistentCall> m_Calls;
    std::vector<bool> m_Reported;  // per wired call, so a broken one logs once
    std::vector<Listener> m_Listeners;
    // While Invoke runs the list it walks must not move: changes wait here.
    std::vector<Listener> m_Added;
    int m_Invoking = 0;
    bool m_ClearRequested = false;
};
