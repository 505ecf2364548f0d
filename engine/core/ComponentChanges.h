#pragma once
// A count of components attached to any object, so that a system keeping what some objects' component lists
// held can tell with one compare that none of them grew. Removals are not counted: a kept handle to a
// removed component reads as gone.
#include <cstdint>

namespace fl::component_changes {

namespace detail {
inline uint64_t g_Attached = 0;
}  // namespace detail

inline uint64_t Attached() { return detail::g_Attached; }
inline void NoteAttached() { ++detail::g_Attached; }

}  // namespace fl::component_changes
