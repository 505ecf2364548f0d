// The level bot's planning time per level and a whole --validate-levels run, each against bare Bullet
// stepping the same flight in the same run: a world with the level's planes as boxes moved step by step
// and its obstacles as contact-free boxes, for as many physics steps as the forecast flew. The ratio says
// how many such bare flights one planning costs (the planner forecasts many candidate flights).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputFeed.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/DataPath.h"
#include "engine/storage/Prefs.h"
#include "game/bot/LevelBot.h"
#include "game/bot/Session.h"
#include "game/core/GameManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// A scratch data folder, so no benchmark touches a player's store.
struct Scratch {
    // Stays empty when mkdtemp fails, since only a folder that was really made is recorded here.
    std::string path;
    Scratch() {
        // mkdtemp overwrites the six X characters in place, so it needs this writable string;
        // afterwards pattern holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "flightlines-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
        fl::DataPath::SetOverride(path);
    }
    ~Scratch() {
        // The store is closed while the override still stands and the folder still exists; only
        // then is the folder removed.
        fl::Prefs::Close();
        fl::DataPath::ClearOverride();
        // With an error code, remove_all reports a failed delete through ec instead of throwing a
        // filesystem error out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The flight of a level in bare Bullet: planes fly straight from their start to their goal.
double BareBulletFlight(const bot::LevelSurvey& s, int steps) {
    // The world keeps plain pointers to these four, so they are declared before it and destroyed
    // after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    world.setGravity(btVector3(0, 0, 0));
    // Bullet takes half extents, so each plane is a box of 1.2 x 0.5 x 1.2.
    btBoxShape planeShape{btVector3(0.6f, 0.25f, 0.6f)};
    // Bodies and obstacles point to their shapes without owning them; declared first, the shapes
    // outlive both.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> planes;
    for (const bot::GroundBox& o : s.obstacles) {
        // Half extents and centre come from the box's limits: minX 2 and maxX 6 give a half width
        // of 2 around x = 4.
        shapes.push_back(std::make_unique<btBoxShape>(
            btVector3((o.maxX - o.minX) / 2, (o.maxY - o.minY) / 2, (o.maxZ - o.minZ) / 2)));
        auto c = std::make_unique<btCollisionObject>();
        c->setCollisionShape(shapes.back().get());
        // Overlaps with a plane are still detected, which is part of the cost measured, but they
        // push nothing.
        c->setCollisionFlags(c->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        c->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                         btVector3((o.minX + o.maxX) / 2, (o.minY + o.maxY) / 2, (o.minZ + o.maxZ) / 2)));
        world.addCollisionObject(c.get());
        statics.push_back(std::move(c));
    }
    for (size_t i = 0; i < s.planes.size(); ++i) {
        btVector3 inertia;
        planeShape.calculateLocalInertia(1, inertia);
        // Mass 1 makes the body dynamic; with no motion state, its pose is the one written
        // straight into it below.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &planeShape, inertia);
        planes.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(planes.back().get());
    }
    long touching = 0;
    // The clock starts once the world is built, so only the moving and stepping are timed.
    const auto t0 = Clock::now();
    for (int n = 0; n < steps; ++n) {
        // With 4 steps t runs 0, 0.25, 0.5, 0.75: the flight starts exactly at the start and ends
        // one step short of the goal.
        const float t = static_cast<float>(n) / static_cast<float>(std::max(steps, 1));
        for (size_t i = 0; i < s.planes.size(); ++i) {
            const bot::PlaneSurvey& p = s.planes[i];
            // A plane without a finish flies 10 units along +z instead.
            const fl::Vector3 to = p.hasFinish ? p.finishCentre : p.start + fl::Vector3(0, 0, 10);
            const fl::Vector3 at = fl::Vector3::Lerp(p.start, to, t);
            const btTransform pose(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z));
            planes[i]->setWorldTransform(pose);
            // The poses are set by hand and the bodies have no velocity, so Bullet would put them
            // to sleep; forcing them active keeps every step at full work.
            planes[i]->activate(true);
        }
        // Zero substeps makes Bullet advance by exactly the 0.02 s given, one simulation step per
        // call.
        world.stepSimulation(0.02f, 0, 0.02f);
        touching += dispatcher.getNumManifolds();
    }
    const double secs = Seconds(t0, Clock::now());
    // Keeps the manifold count, and the reads behind it, from being optimised away.
    benchmark::DoNotOptimize(touching);
    // Bodies and obstacles are destroyed before the world, whose destructor still walks its object
    // list, so they must leave it first.
    for (auto& p : planes) world.removeRigidBody(p.get());
    for (auto& c : statics) world.removeCollisionObject(c.get());
    return secs;
}

// The game scene with `file` as its only level, started and settled, as validation plays it.
bool ShowLevel(const std::string& file) {
    // Whatever an earlier benchmark left in the engine is cleared first, so every level starts
    // from the same state.
    fl::Engine::Get().Reset();
    fl::InputFeed::Clear();
    auto* level = fl::AssetDatabase::Load<Level>(file);
    if (!level) return false;
    fl::SceneManager::LoadScene(1);
    // One frame runs before the game manager is asked for.
    fl::Engine::Get().Step(1.0f / 60);
    GameManager* game = GameManager::Instance();
    if (!game) return false;
    // A level the scene has already put up is destroyed at once, before the wanted one is loaded
    // in its place.
    if (Level* first = game->CurrentLevel.Get()) fl::DestroyImmediate(first->GetSceneObject());
    game->Levels = {level};
    game->LoadLevel();
    game->StartLevel();
    // 240 frames of 1/60 s are 4 seconds of game time.
    for (int i = 0; i < 240; ++i) fl::Engine::Get().Step(1.0f / 60);  // the camera settles
    return true;
}

void BM_PlanLevel(benchmark::State& state, const std::string& file) {
    // Declared first, so it is destroyed last, after the engine reset at the end; the early return
    // cleans up too.
    Scratch data;
    fl::LogCapture quiet;
    if (!ShowLevel(file)) {
        state.SkipWithError(("cannot show " + file).c_str());
        return;
    }
    bot::LevelSurvey survey;
    bot::LevelPlan plan;
    double ours = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Each iteration plans the same standing level again; survey and plan keep the last
        // result, which the bare flight and the counters use.
        plan = bot::PlanCurrentLevel(&survey);
        ours += Seconds(t0, Clock::now());
        benchmark::DoNotOptimize(plan.solved);
    }
    // Flown once and outside the timed loop; a plan with no forecast steps still gets one, so
    // there is something to divide by.
    const double bare = BareBulletFlight(survey, std::max(plan.forecast.steps, 1));
    const double perPlan = ours / static_cast<double>(state.iterations());
    state.counters["plan_ms"] = perPlan * 1e3;
    state.counters["bare_bullet_flight_ms"] = bare * 1e3;
    state.counters["ratio"] = bare > 0 ? perPlan / bare : 0;
    state.counters["forecasts"] = plan.forecastsTried;
    state.counters["solved"] = plan.solved ? 1 : 0;
    fl::Engine::Get().Reset();
}

void BM_ValidateAllLevels(benchmark::State& state) {
    fl::LogCapture quiet;
    double ours = 0, bare = 0;
    size_t levels = 0, passed = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto rows = bot::ValidateLevelFiles();
        ours += Seconds(t0, Clock::now());
        levels = rows.size();
        // Starts again in each iteration, so levels and passed describe the last run while the
        // time adds up over all of them.
        passed = 0;
        for (const auto& r : rows) passed += r.Passed() ? 1 : 0;
    }
    // The peer: bare Bullet flying every level for as long as its game took.
    for (const std::string& f : fl::AssetDatabase::FindFiles(".prefab.json")) {
        // Searching backwards from position 0 can only match at the start, so this keeps just the
        // paths that begin with "levels/".
        if (f.rfind("levels/", 0) != 0) continue;
        // Each level gets its own empty store, removed at the end of the pass, also when the level
        // is skipped.
        Scratch data;
        if (!ShowLevel(f)) continue;
        bot::LevelSurvey survey;
        // This planning is not timed; it only supplies the survey and the step count for the bare
        // flight.
        const bot::LevelPlan plan = bot::PlanCurrentLevel(&survey);
        bare += BareBulletFlight(survey, std::max(plan.forecast.steps, 1));
        fl::Engine::Get().Reset();
    }
    // The mean of one validation run, set against one bare flight of each level shown.
    const double perRun = ours / static_cast<double>(state.iterations());
    state.counters["validate_s"] = perRun;
    state.counters["bare_bullet_flights_s"] = bare;
    state.counters["ratio"] = bare > 0 ? perRun / bare : 0;
    state.counters["levels"] = static_cast<double>(levels);
    state.counters["passed"] = static_cast<double>(passed);
}

}  // namespace

int main(int argc, char** argv) {
    // The level files are known only at run time, so their benchmarks are registered here by name,
    // one per file, before the library runs them.
    for (const std::string& f : fl::AssetDatabase::FindFiles(".prefab.json"))
        if (f.rfind("levels/", 0) == 0)
            benchmark::RegisterBenchmark(("BM_PlanLevel/" + f).c_str(), BM_PlanLevel, f)->Unit(benchmark::kMillisecond);
    // One iteration is already a whole validation run, so the library is kept from repeating it to
    // fill its minimum time.
    benchmark::RegisterBenchmark("BM_ValidateAllLevels", BM_ValidateAllLevels)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
