// Offscreen start-up and resident memory of the game's executable against a bare SDL2 + GL program (this
// benchmark run as a child with --peer: it opens a window and a GL context like the game's, swaps once
// and exits), both on the offscreen video driver, measured in the same run.
// (1) Wall time from the spawn to the exit: the game runs one frame (--frames 1), the peer one swap.
// (2) Peak resident memory: the game through a 20,000-frame monkey session (random input: paths drawn,
// planes flown, levels won and lost) against the peer's empty GL context; the monkey itself fails the
// run if memory keeps growing.
#include <benchmark/benchmark.h>
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string g_Self;

// The peer: what any SDL2 + GL program does before its first frame.
int RunPeer() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    SDL_Window* w = SDL_CreateWindow("peer", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return 4;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return 5;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(w);
    glFinish();
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

struct Run {
    double seconds = 0;
    long maxRssKb = 0;
    int status = -1;
};

// Spawns `args` with the offscreen driver and silent audio, output discarded.
Run Spawn(const std::vector<std::string>& args) {
    Run r;
    const auto a = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FILE* sink = std::freopen("/dev/null", "w", stdout);
        sink = std::freopen("/dev/null", "w", stderr);
        (void)sink;
        std::vector<char*> argv;
        for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(Clock::now() - a).count();
    r.maxRssKb = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string GameExecutable() {
    // The benchmark lives in build/<preset>/bench; the game beside that folder.
    return (std::filesystem::path(g_Self).parent_path().parent_path() / "flightlines").string();
}

std::string ScratchDir(const char* what) {
    const auto dir = std::filesystem::temp_directory_path() / ("fl-bench-" + std::string(what) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_OffscreenStartUpVersusBareSdlGl(benchmark::State& state) {
    const std::string data = ScratchDir("startup");
    std::vector<double> game, peer;
    int failures = 0;
    for (auto _ : state) {
        const Run g = Spawn({GameExecutable(), "--frames", "1", "--data-dir", data});
        const Run p = Spawn({g_Self, "--peer"});
        failures += (g.status != 0) + (p.status != 0);
        game.push_back(g.seconds);
        peer.push_back(p.seconds);
    }
    std::filesystem::remove_all(data);
    const double g = Median(game), p = Median(peer);
    state.counters["game_ms"] = g * 1e3;
    state.counters["bare_sdl_gl_ms"] = p * 1e3;
    state.counters["ratio"] = p > 0 ? g / p : 0;
    state.counters["failed_runs"] = failures;
}
BENCHMARK(BM_OffscreenStartUpVersusBareSdlGl)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_OffscreenSessionRssVersusEmptyGlContext(benchmark::State& state) {
    const std::string data = ScratchDir("rss");
    Run g, p;
    for (auto _ : state) {
        g = Spawn({GameExecutable(), "--monkey", "20000", "--data-dir", data});
        p = Spawn({g_Self, "--peer"});
    }
    std::filesystem::remove_all(data);
    state.counters["game_max_rss_mb"] = double(g.maxRssKb) / 1024.0;
    state.counters["empty_gl_max_rss_mb"] = double(p.maxRssKb) / 1024.0;
    state.counters["ratio"] = p.maxRssKb > 0 ? double(g.maxRssKb) / double(p.maxRssKb) : 0;
    // The monkey exits 1 when resident memory keeps growing (or on any other fault).
    state.counters["monkey_passed"] = g.status == 0;
}
BENCHMARK(BM_OffscreenSessionRssVersusEmptyGlContext)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The real path of this binary: "./bench_startup" would otherwise put its folder one level off.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    g_Self = ec ? std::filesystem::weakly_canonical(std::filesystem::absolute(argv[0])).string() : self.string();
    if (argc > 1 && std::strcmp(argv[1], "--peer") == 0) return RunPeer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
