#pragma once
// A scratch world for the analytics facade: preferences and the events file in a scratch data
// folder, the local services emptied, a two-scene build list of its own, and the facade's
// class-wide state as at program start.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analytics/LocalAnalytics.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "game/analytics/OrvaneAnalytics.h"
#include "game/core/GameCoreFixture.h"

namespace analytics::test {

constexpr const char* kApiKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

class AnalyticsTest : public flow::test::GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        m_OldRoot = fl::AssetDatabase::Root();
        fl::AssetDatabase::SetRoot(m_Assets.Path());
        Write("build.json", R"({"scenes": ["scenes/Startup.scene.json", "scenes/Game.scene.json"]})");
        Write("scenes/Startup.scene.json", R"({"objects": [{"name": "Splash"}]})");
        Write("scenes/Game.scene.json", R"({"objects": [{"name": "GameRoot"}]})");
        fl::SceneManager::ReloadBuildList();
        Clean();
        fl::SceneManager::LoadScene(0);
    }
    void TearDown() override {
        Clean();
        fl::Time::SetTimeScale(1);
        fl::AssetDatabase::SetRoot(m_OldRoot);
        fl::SceneManager::ReloadBuildList();
        GameCoreTest::TearDown();
    }
    static void Clean() {
        fl::AnalyticsServices::UseLocal();
        fl::AnalyticsServices::Local().Clear();
        fl::AnalyticsServices::SetAsksTrackingConsent(false);
        OrvaneAnalytics::ResetClassState();
    }
    void Write(const std::string& path, std::string_view text) {
        std::filesystem::create_directories(std::filesystem::path(m_Assets.File(path)).parent_path());
        fl::test::TempDir::WriteBytes(m_Assets.File(path), text);
    }

    // A facade on a new object of the start-up scene; `configure` sets its editor data before it wakes.
    template <class F>
    static OrvaneAnalytics* MakeFacade(F configure) {
        fl::SceneObject* o = fl::SceneObject::Create("Analytics");
        o->SetActive(false);
        auto* facade = o->AddComponent<OrvaneAnalytics>();
        configure(*facade);
        o->SetActive(true);
        return facade;
    }
    // Both attribution switches on and a connected client, as after a start-up with them set.
    static void ConnectAttribution() {
        OrvaneAnalytics::_useAttribution = true;
        OrvaneAnalytics::_useAttributionEvents = true;
        OrvaneAnalytics::attributionInstance = fl::AnalyticsServices::Attribution().GetInstance(kApiKey);
        ClearTrace();
    }

    // What the services received, one short line per call: "service.Operation(key=value, ...)",
    // leaving out the masked key on attribution calls.
    static std::vector<std::string> Trace() {
        std::vector<std::string> out;
        for (const auto& call : fl::AnalyticsServices::Local().Calls()) {
            std::string line = call.service + "." + call.operation + "(";
            bool first = true;
            for (const auto& [key, value] : call.args) {
                if (key == "apiKey") continue;
                line += (first ? "" : ", ") + key + "=" + value;
                first = false;
            }
            out.push_back(line + ")");
        }
        return out;
    }
    static void ClearTrace() { fl::AnalyticsServices::Local().ClearCalls(); }

    static bool SceneHas(std::string_view name) { return fl::Engine::Get().Find(name) != nullptr; }

    fl::test::TempDir m_Assets;
    std::string m_OldRoot;
};

}  // namespace analytics::test
