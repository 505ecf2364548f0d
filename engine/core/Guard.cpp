#include "engine/core/Guard.h"

#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"

namespace fl::detail {

void ReportEscapedException(const Object& who, const char* step) noexcept {
    try {
        std::string what = "unknown exception";
        try {
            throw;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // Components are known by their object's name.
        const auto* c = dynamic_cast<const Component*>(&who);
        const std::string name = c && c->GetSceneObject() ? c->GetSceneObject()->Name() + " (" + who.TypeName() + ")"
                                                          : who.ToString();
        Log::Error(std::string(step) + " of " + name + " stopped by an exception: " + what, &who);
    } catch (...) {
        // Out of memory while reporting: nothing more can be said.
    }
}

}  // namespace fl::detail
