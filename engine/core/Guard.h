#pragma once
// Runs one callback of a component. An exception escaping it is logged with the component and the
// step, and the frame goes on: a fault in one component never stops the game.
#include "engine/core/Object.h"

namespace fl {

namespace detail {
// Logs the exception being handled; call only inside a catch block.
void ReportEscapedException(const Object& who, const char* step) noexcept;
}  // namespace detail

template <class F>
void RunGuarded(const Object& who, const char* step, F&& f) noexcept {
    try {
        f();
    } catch (...) {
        detail::ReportEscapedException(who, step);
    }
}

}  // namespace fl
