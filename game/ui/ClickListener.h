#pragma once
// One click listener of a component on a button. It is added once per button and stays there, idle
// while the component is disabled or gone, so switching the component off never strips listeners
// that others added to the same button; moved to another button, the old listener goes dead.
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

class ClickListener {
public:
    // Starts listening for owner, whose member `self` is this listener; a click calls (owner->*onClick)().
    template <class T>
    void Start(fl::Button& button, T* owner, ClickListener T::*self, void (T::*onClick)()) {
        m_Active = true;
        if (m_Button.Get() == &button) return;
        m_Button = &button;
        const int id = ++m_Id;
        fl::Ref<T> ref = owner;
        button.OnClick().AddListener([ref, self, onClick, id] {
            T* o = ref.Get();
            if (o && (o->*self).m_Active && (o->*self).m_Id == id) (o->*onClick)();
        });
    }
    void Stop() { m_Active = false; }

private:
    fl::Ref<fl::Button> m_Button;
    int m_Id = 0;  // only the listener added last acts
    bool m_Active = false;
};
