#include "engine/backend/Backend.h"

#include "engine/backend/SafeArea.h"
#include "engine/core/Log.h"
#include "engine/input/Screen.h"

namespace fl {

bool NullBackend::Open(const WindowOptions& options) {
    // The screen keeps its headless defaults; only the emulated notch changes it.
    if (options.emulateNotch)
        Screen::SetSafeArea(SafeArea::WithNotch(Screen::Width(), Screen::Height(), Screen::Orientation()));
    return true;
}

bool NullBackend::Screenshot(const std::string& path) {
    Log::Error("Screenshot \"" + path + "\" needs a GL backend; the null backend draws nothing");
    return false;
}

}  // namespace fl
