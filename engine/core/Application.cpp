#include "engine/core/Application.h"

#include <string>

#include "engine/core/DataPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fl {
namespace {

// Holds the application state; as an engine system it delivers a quit asked for during a frame at
// that frame's end and forgets the per-run state when the world is reset.
class ApplicationSystem final : public EngineSystem {
public:
    static ApplicationSystem& Get() {
        static ApplicationSystem system;
        return system;
    }

    int targetFrameRate = -1;
    bool mobile = false;
    bool paused = false;
    bool focused = true;
    bool quitRequested = false;
    bool quitDelivered = false;

    void DeliverQuit() {
        if (quitDelivered) return;
        quitDelivered = true;
        Engine::Get().NotifyQuit();
    }

    void EndFrame() override {
        if (quitRequested) DeliverQuit();
    }
    // Settings (frame rate, platform) stay; what happened in the run does not.
    void OnReset() override {
        paused = false;
        focused = true;
        quitRequested = false;
        quitDelivered = false;
    }

private:
    ApplicationSystem() { Engine::Get().AddSystem(this); }
    ~ApplicationSystem() override { Engine::Get().RemoveSystem(this); }
};

ApplicationSystem& App() { return ApplicationSystem::Get(); }

// Registered at load time rather than on first use from inside another system's hook.
[[maybe_unused]] const bool g_ApplicationRegistered = (ApplicationSystem::Get(), true);

}  // namespace

void Application::SetTargetFrameRate(int fps) {
    if (fps > 1000) {
        Log::Error("Application::SetTargetFrameRate: " + std::to_string(fps) +
                   " frames per second is out of range (1..1000, or -1 for the platform's rate); kept " +
                   std::to_string(App().targetFrameRate));
        return;
    }
    App().targetFrameRate = fps > 0 ? fps : -1;
}
int Application::TargetFrameRate() { return App().targetFrameRate; }

bool Application::IsMobilePlatform() { return App().mobile; }
void Application::SetMobilePlatform(bool mobile) { App().mobile = mobile; }

void Application::Quit() {
    App().quitRequested = true;
    if (!Engine::Get().InFrame()) App().DeliverQuit();
}
bool Application::QuitRequested() { return App().quitRequested; }

void Application::NotifyPause(bool paused) {
    if (App().paused == paused) return;
    App().paused = paused;
    Engine::Get().NotifyPause(paused);
}

void Application::NotifyFocus(bool focused) {
    if (App().focused == focused) return;
    App().focused = focused;
    Engine::Get().NotifyFocus(focused);
}

void Application::NotifyQuit() {
    App().quitRequested = true;
    App().DeliverQuit();
}

bool Application::IsPaused() { return App().paused; }
bool Application::IsFocused() { return App().focused; }

std::string Application::PersistentDataPath() { return DataPath::Persistent(); }

}  // namespace fl
