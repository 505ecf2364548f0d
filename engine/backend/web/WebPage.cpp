/*
 * Hands the game's state to the hosting page and reads its insets through inline JavaScript; in
 * builds without Emscripten the same calls are stubs that report nothing. SetState and AfterFrame
 * compare against one shared record of what was last sent, so repeated values cost no call into
 * the page. AfterFrame ends in SyncStorage, which can also be called directly and then skips that
 * comparison.
 */
#include "engine/backend/web/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdint>
#include <cstdio>

#include "engine/storage/AtomicFile.h"
#include "engine/storage/Prefs.h"
#endif

namespace fl {

#ifdef __EMSCRIPTEN__

namespace {

// The counters start at 0, so a revision already at 3 on the first AfterFrame counts as a change
// and asks for a copy.
struct Seen {
    std::string state;
    int level = -1;
    uint64_t prefs = 0;
    uint64_t files = 0;
};

Seen& Last() {
    static Seen seen;
    return seen;
}

}  // namespace

bool WebPage::Active() { return true; }

bool WebPage::SafeInsets(float& top, float& right, float& bottom, float& left) {
    // The page measures env(safe-area-inset-*) on an element of its own (web/shell.html).
    auto side = [](int i) {
        // A missing hook, or a side that is not a finite number, reads as 0.
        return static_cast<float>(EM_ASM_DOUBLE({
            var f = Module['flSafeInsets'];
            var v = f ? f()[$0] : 0;
            return typeof v === 'number' && isFinite(v) ? v : 0;
        }, i));
    };
    // Asked separately because four zeros are also a valid answer from a page without insets.
    const bool told = EM_ASM_INT({ return Module['flSafeInsets'] ? 1 : 0; }) != 0;
    top = side(0), right = side(1), bottom = side(2), left = side(3);
    return told;
}

void WebPage::SetState(const std::string& state, int level) {
    Seen& seen = Last();
    if (state == seen.state && level == seen.level) return;
    seen.state = state;
    seen.level = level;
    EM_ASM({
        Module['flState'] = UTF8ToString($0);
        Module['flLevel'] = $1;
    }, state.c_str(), level);
    std::printf("flightlines: state %s, level %d\n", state.c_str(), level);
    std::fflush(stdout);
}

void WebPage::AfterFrame(int frame) {
    if (frame == 1) {
        const double ms = EM_ASM_DOUBLE({
            var t = performance.now();
            Module['flFirstFrameMs'] = t;
            return t;
        });
        std::printf("flightlines: first frame after %.0f ms\n", ms);
        std::fflush(stdout);
    }
    Seen& seen = Last();
    const uint64_t prefs = Prefs::Revision(), files = AtomicFile::WritesDone();
    if (prefs == seen.prefs && files == seen.files) return;
    // Recorded before the request: several writes in one frame lead to one request, and a later
    // write moves a counter again for the next frame.
    seen.prefs = prefs;
    seen.files = files;
    SyncStorage();
}

void WebPage::SyncStorage() {
    // The page coalesces requests: one copy runs at a time, and one more follows if asked meanwhile.
    EM_ASM({
        if (Module['flRequestSync']) Module['flRequestSync']();
    });
}

#else

bool WebPage::Active() { return false; }
bool WebPage::SafeInsets(float& top, float& right, float& bottom, float& left) {
    top = right = bottom = left = 0;
    return false;
}
void WebPage::SetState(const std::string&, int) {}
void WebPage::AfterFrame(int) {}
void WebPage::SyncStorage() {}

#endif

}  // namespace fl
