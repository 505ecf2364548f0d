/*
 * Keeps the wired calls and the code listeners of a button event and runs them in that order.
 * m_Invoking counts nested runs; while it is above zero, AddListener and RemoveAllListeners only
 * note their change, and the outermost Invoke applies it at its end.
 */
#include "game/ui/UIButtonEvent.h"

#include <string>

#include "engine/core/Log.h"
#include "game/ui/UIButton.h"

UIButtonEvent& UIButtonEvent::operator=(const UIButtonEvent& other) {
    if (this != &other) {
        m_Calls = other.m_Calls;
        // The flags go by position in m_Calls, so old ones would silence errors of the new list.
        m_Reported.clear();
    }
    return *this;
}

void UIButtonEvent::AddPersistentCall(fl::Object* target, std::string method, fl::CallArg arg) {
    fl::PersistentCall call;
    call.target = target;
    call.method = std::move(method);
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, fl::Object*>) call.objectArg = v;
            else if constexpr (!std::is_same_v<T, std::monostate>) call.arg = v;
        },
        arg);
    m_Calls.push_back(std::move(call));
}

void UIButtonEvent::Invoke(UIButton* i_Button) {
    ++m_Invoking;
    // Indexes, not iterators: a call may change the list.
    for (size_t i = 0; i < m_Calls.size(); ++i) {
        fl::PersistentCall& call = m_Calls[i];
        fl::Object* target = call.target.Get();
        // An argument of false, 0 or an empty string still counts as the call's own; only null
        // with no object assigned lets the button in.
        const bool ownArgument = call.objectArg.IsAssigned() || !call.arg.is_null();
        const fl::CallArg argument = ownArgument ? call.Argument() : fl::CallArg{static_cast<fl::Object*>(i_Button)};
        const char* problem = nullptr;
        if (!target) problem = call.target.IsAssigned() ? "its target was destroyed" : "it has no target";
        else if (call.arg.is_structured()) problem = "its \"arg\" must be a boolean, number or string";
        else if (!fl::TypeRegistry::Get().Invoke(*target, call.method, argument)) problem = "the target's type has no method of that name";
        // The call may have shortened or moved m_Calls, so the position is checked and the name
        // below is read through m_Calls[i], not through the earlier reference.
        if (!problem || i >= m_Calls.size()) continue;
        if (m_Reported.size() < m_Calls.size()) m_Reported.resize(m_Calls.size(), false);
        if (m_Reported[i]) continue;
        m_Reported[i] = true;
        fl::Log::Error("Button callback '" + m_Calls[i].method + "' skipped: " + problem, i_Button);
    }
    for (size_t i = 0; i < m_Listeners.size() && !m_ClearRequested; ++i) m_Listeners[i](i_Button);
    if (--m_Invoking == 0) {
        if (m_ClearRequested) m_Listeners.clear();
        m_ClearRequested = false;
        for (auto& l : m_Added) m_Listeners.push_back(std::move(l));
        m_Added.clear();
    }
}

void UIButtonEvent::AddListener(Listener listener) {
    if (!listener) return;
    if (m_Invoking > 0) m_Added.push_back(std::move(listener));
    else m_Listeners.push_back(std::move(listener));
}

void UIButtonEvent::RemoveAllListeners() {
    // Waiting listeners go at once; one added later in the same run still joins, because m_Added
    // is appended after the clear.
    m_Added.clear();
    if (m_Invoking > 0) m_ClearRequested = true;
    else m_Listeners.clear();
}

int UIButtonEvent::ListenerCount() const {
    return static_cast<int>((m_ClearRequested ? 0 : m_Listeners.size()) + m_Added.size());
}
