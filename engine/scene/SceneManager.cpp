#include "engine/scene/SceneManager.h"

#include <deque>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneFile.h"

namespace fl {

struct detail::AsyncOperationAccess {
    static void Set(AsyncOperation* op, float progress, bool done) {
        if (!op) return;
        op->m_Progress = progress;
        op->m_Done = done;
    }
};

namespace {

using detail::AsyncOperationAccess;

struct Request {
    Request(int i, std::string p, std::shared_ptr<AsyncOperation> o = nullptr)
        : index(i), path(std::move(p)), op(std::move(o)) {}
    int index;
    std::string path;
    std::shared_ptr<AsyncOperation> op;  // none for a plain load
    bool built = false;
    std::vector<Ref<SceneObject>> roots;  // built in the template scene, waiting to activate
};

// Runs the loads asked for during a frame at its end.
class SceneLoads : public EngineSystem {
public:
    void EndFrame() override { Drain(); }
    void OnReset() override { requests.clear(); }
    void Drain();
    std::deque<Request> requests;
    bool draining = false;  // loads asked for by objects waking in a load wait their turn
};

struct State {
    std::string listRoot;  // the assets folder the list was read from
    bool listRead = false;
    std::vector<std::string> scenes;
    SceneLoads loads;
    bool hooked = false;
};

State& S() {
    static State s;
    return s;
}

const std::vector<std::string>& BuildList() {
    State& s = S();
    if (s.listRead && s.listRoot == AssetDatabase::Root()) return s.scenes;
    s.listRead = true;
    s.listRoot = AssetDatabase::Root();
    s.scenes.clear();
    nlohmann::json j;
    std::string error;
    if (!AssetDatabase::ReadJson("build.json", j, error)) {
        Log::Error("Build list: " + error);
        return s.scenes;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Log::Error("Build list: build.json: expected {\"scenes\": [paths]}");
        return s.scenes;
    }
    const auto& list = j["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].is_string()) s.scenes.push_back(list[i].get<std::string>());
        else {
            Log::Error("Build list: build.json: scenes[" + std::to_string(i) + "]: expected a path string");
            s.scenes.emplace_back();  // keeps the later indexes where the file puts them
        }
    }
    return s.scenes;
}

bool CheckIndex(int index, const char* what) {
    const int count = static_cast<int>(BuildList().size());
    if (index >= 0 && index < count && !BuildList()[index].empty()) return true;
    Log::Error(std::string(what) + ": build index " + std::to_string(index) + " is not in the build list (" +
               std::to_string(count) + " scenes)");
    return false;
}

void Hook() {
    State& s = S();
    if (!s.hooked) Engine::Get().AddSystem(&s.loads);
    s.hooked = true;
}

// Reads the file and builds its objects as templates; false when it cannot be read at all.
bool Build(Request& r) {
    r.built = true;
    const std::string& path = r.path;
    nlohmann::json doc;
    std::string error;
    if (!AssetDatabase::ReadJson(path, doc, error)) {
        Log::Error("LoadScene: " + error);
        return false;
    }
    if (!doc.is_object() || !doc.contains("objects")) {
        Log::Error("LoadScene: " + path + ": expected an object with an \"objects\" array");
        return false;
    }
    for (SceneObject* o : SceneFile::BuildTemplates(doc, path)) r.roots.emplace_back(o);
    return true;
}

// Replaces the loaded scenes with the built one and wakes it.
void Activate(Request& r) {
    Engine& e = Engine::Get();
    const std::string& path = r.path;
    std::string name = path.substr(path.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    std::vector<Scene*> old;
    for (Scene* s : e.Scenes())
        if (s->IsLoaded() && !s->IsTemplateScene() && s != e.PersistentScene()) old.push_back(s);
    Scene* scene = e.CreateScene(name, r.index, path);
    e.SetActiveScene(scene);
    for (Scene* s : old) e.UnloadScene(s);
    std::vector<SceneObject*> roots;
    for (auto& ref : r.roots)
        if (SceneObject* o = ref.Get()) roots.push_back(o);
    e.MoveTemplatesToScene(roots, scene);
}

}  // namespace

void SceneLoads::Drain() {
    if (draining) return;
    draining = true;
    // Loads run in the order asked; a held one holds those after it. Loads asked for by the objects
    // woken here wait for the next frame end, so a scene that loads itself cannot spin.
    for (size_t budget = requests.size(); budget > 0 && !requests.empty(); --budget) {
        Request& r = requests.front();
        if (!r.built) {
            if (!Build(r)) {
                AsyncOperationAccess::Set(r.op.get(), 1, true);
                requests.pop_front();
                continue;
            }
            AsyncOperationAccess::Set(r.op.get(), 0.9f, false);
        }
        if (r.op && !r.op->AllowSceneActivation()) break;
        Request done = std::move(r);
        requests.pop_front();
        Activate(done);
        AsyncOperationAccess::Set(done.op.get(), 1, true);
    }
    draining = false;
}

int SceneManager::SceneCountInBuildSettings() { return static_cast<int>(BuildList().size()); }

std::string SceneManager::ScenePathByBuildIndex(int index) {
    const auto& list = BuildList();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
}

void SceneManager::ReloadBuildList() { S().listRead = false; }

void SceneManager::LoadScene(int buildIndex) {
    if (!CheckIndex(buildIndex, "LoadScene")) return;
    Hook();
    SceneLoads& loads = S().loads;
    loads.requests.emplace_back(buildIndex, BuildList()[buildIndex]);
    if (!Engine::Get().InFrame()) loads.Drain();
}

void SceneManager::LoadSceneFile(const std::string& path) {
    int index = -1;
    const auto& list = BuildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == path) index = static_cast<int>(i);
    Hook();
    SceneLoads& loads = S().loads;
    loads.requests.emplace_back(index, path);
    if (!Engine::Get().InFrame()) loads.Drain();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (!CheckIndex(buildIndex, "LoadSceneAsync")) {
        AsyncOperationAccess::Set(op.get(), 1, true);
        return op;
    }
    Hook();
    S().loads.requests.emplace_back(buildIndex, BuildList()[buildIndex], op);
    return op;
}

Scene* SceneManager::GetActiveScene() { return Engine::Get().ActiveScene(); }

}  // namespace fl
