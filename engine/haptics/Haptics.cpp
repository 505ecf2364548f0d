/*
 * Turns a requested kind of feedback into a fixed rumble pattern, remembers it and passes it to an
 * installed hook. Play is the single path for the named calls, and its record is kept even without
 * a hook. The first valid Play also registers a system that clears the record on engine reset;
 * GamepadRumble has the hook's signature and drives a controller through SDL.
 */
#include "engine/haptics/Haptics.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Engine.h"

namespace fl {

namespace {
// Light touches are short and high-pitched; failures and heavy impacts long and deep.
constexpr HapticPattern kPatterns[] = {
    {HapticKind::Selection, "Selection", 0.00f, 0.25f, 12},
    {HapticKind::Success, "Success", 0.30f, 0.60f, 60},
    {HapticKind::Warning, "Warning", 0.50f, 0.50f, 90},
    {HapticKind::Failure, "Failure", 0.80f, 0.40f, 140},
    {HapticKind::Light, "Light", 0.15f, 0.35f, 20},
    {HapticKind::Medium, "Medium", 0.45f, 0.45f, 35},
    {HapticKind::Heavy, "Heavy", 0.90f, 0.60f, 55},
};

// The last pattern points into the constant table, so it stays valid for the life of the program.
struct Record {
    const HapticPattern* last = nullptr;
    int count = 0;
    Haptics::RumbleHook hook = nullptr;
};
Record& State() {
    static Record r;
    return r;
}

// Forgets what was played when the world is reset, so each test starts with a clean record.
class HapticsReset final : public EngineSystem {
public:
    HapticsReset() { Engine::Get().AddSystem(this); }
    ~HapticsReset() override { Engine::Get().RemoveSystem(this); }
    // The hook is kept, so rumble still works after a reset.
    void OnReset() override {
        State().last = nullptr;
        State().count = 0;
    }
};
// A function-local static: registers once, however often Play runs.
void EnsureResetHook() { static HapticsReset reset; }
}  // namespace

const HapticPattern& Haptics::PatternOf(HapticKind kind) {
    const int i = static_cast<int>(kind);
    // The table is indexed by the enum's number, so both must keep the same order. A value outside
    // it gives Selection, whereas Play ignores such a value.
    return kPatterns[i >= 0 && i < 7 ? i : 0];
}

void Haptics::Play(HapticKind kind) {
    const int i = static_cast<int>(kind);
    if (i < 0 || i >= 7) return;
    EnsureResetHook();
    Record& r = State();
    r.last = &kPatterns[i];
    ++r.count;
    // Called after the record is updated, and its result is ignored: PlayCount counts requests,
    // not pulses a device took.
    if (r.hook) r.hook(r.last->low, r.last->high, r.last->durationMs);
}

void Haptics::Selection() { Play(HapticKind::Selection); }
void Haptics::Success() { Play(HapticKind::Success); }
void Haptics::Warning() { Play(HapticKind::Warning); }
void Haptics::Failure() { Play(HapticKind::Failure); }
void Haptics::Light() { Play(HapticKind::Light); }
void Haptics::Medium() { Play(HapticKind::Medium); }
void Haptics::Heavy() { Play(HapticKind::Heavy); }

const HapticPattern* Haptics::LastPattern() { return State().last; }
int Haptics::PlayCount() { return State().count; }
void Haptics::ClearRecord() {
    State().last = nullptr;
    State().count = 0;
}

void Haptics::SetRumbleHook(RumbleHook hook) { State().hook = hook; }

bool Haptics::GamepadRumble(float low, float high, int durationMs) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return false;
    auto strength = [](float v) {
        // Maps 0..1 to SDL's 16-bit range: 0.5 gives 32768, 1.7 is cut to 65535, and NaN or
        // infinity gives 0.
        return static_cast<Uint16>(std::lround(std::fmin(std::fmax(std::isfinite(v) ? v : 0.0f, 0.0f), 1.0f) * 0xFFFF));
    };
    static SDL_GameController* opened = nullptr;
    // The handle is kept between calls. Once its controller is unplugged it is forgotten, and the
    // loop below looks for another.
    if (opened && !SDL_GameControllerGetAttached(opened)) opened = nullptr;
    for (int i = 0; !opened && i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // Takes the handle of a controller that is already open, and opens it only when there is
        // none.
        opened = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (!opened) opened = SDL_GameControllerOpen(i);
    }
    // SDL returns 0 on success, hence the comparison.
    return opened && SDL_GameControllerRumble(opened, strength(low), strength(high), static_cast<Uint32>(durationMs)) == 0;
}

}  // namespace fl
