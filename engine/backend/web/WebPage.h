#pragma once
// The browser page around the game (web/shell.html): its safe-area insets, the state it can watch,
// and copying the data folder to the page's lasting storage. Off the web every call does nothing.
#include <string>

namespace fl {

class WebPage {
public:
    // Where the page mounts its lasting storage before the game starts (web/shell.html).
    static constexpr const char* kDataDir = "/data";
    // True in the browser build.
    static bool Active();
    // The page's safe-area insets (env(safe-area-inset-*)) in CSS pixels. False when it tells none.
    static bool SafeInsets(float& top, float& right, float& bottom, float& left);
    // Tells the page what the game shows (Module.flState) and the level the player is at
    // (Module.flLevel), and prints both once per change.
    static void SetState(const std::string& state, int level);
    // After each frame: times the first one, and asks the page to copy the data folder to its
    // storage when preferences or save files were written since the last copy.
    static void AfterFrame(int frame);
    // Asks for a copy now, whatever changed (the end of a session).
    static void SyncStorage();
};

}  // namespace fl
