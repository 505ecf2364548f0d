#pragma once
// The running application as the platform sees it: frame rate target, platform kind, pause and
// focus, quitting. The backend reports pause and focus changes here; behaviours hear them through
// OnAppPause / OnAppFocus / OnAppQuit.
#include <string>

namespace fl {

class Application {
public:
    // Frames per second the runner aims for; -1 (the default) means the platform's own rate.
    // Values of 0 or below become -1; values above 1000 are refused with an error.
    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();

    static bool IsMobilePlatform();
    static void SetMobilePlatform(bool mobile);

    // Asks the runner to stop after this frame. Behaviours hear OnAppQuit once: at the end of the
    // current frame when asked during a frame, else at once.
    static void Quit();
    static bool QuitRequested();

    // From the backend. Behaviours are told only of changes (a second pause is not repeated).
    static void NotifyPause(bool paused);
    static void NotifyFocus(bool focused);
    // The window was closed or the process is ending: same as Quit, told at once.
    static void NotifyQuit();
    static bool IsPaused();
    static bool IsFocused();

    // See DataPath::Persistent.
    static std::string PersistentDataPath();
};

}  // namespace fl
