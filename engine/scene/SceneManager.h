#pragma once
// Scenes by build index: the build list is assets/build.json, {"scenes": ["scenes/Startup.scene.json", ...]}
// (index 0 the start-up scene). Loading replaces every loaded scene except the scene of objects that survive
// scene loads: the old objects are destroyed, then the new scene's objects wake in execution order.
//
// A load asked for outside a frame happens at once. Asked for during a frame, it happens at the end of that
// frame (after deferred destruction), so the frame finishes with the old scene. Asynchronous loads read and
// build the scene at the end of the frame they were asked in (or of the next frame, when asked outside one)
// and activate at the same frame boundary, or at the first one after activation is allowed. Loads run in
// the order asked; a held one holds those after it; one asked for while a load wakes its objects waits
// for the next frame end.
#include <memory>
#include <string>
#include <vector>

namespace fl {

class Scene;
namespace detail {
struct AsyncOperationAccess;
}

class AsyncOperation {
public:
    // 0 until the scene is read, 0.9 while it waits for activation, 1 once done.
    float Progress() const { return m_Progress; }
    bool IsDone() const { return m_Done; }
    bool AllowSceneActivation() const { return m_Allow; }
    void SetAllowSceneActivation(bool allow) { m_Allow = allow; }

private:
    friend struct detail::AsyncOperationAccess;
    float m_Progress = 0;
    bool m_Done = false;
    bool m_Allow = true;
};

class SceneManager {
public:
    static int SceneCountInBuildSettings();
    // Path under assets/ of a build index; empty when there is none.
    static std::string ScenePathByBuildIndex(int index);
    // Reads the build list again (it is read on first use and whenever the assets folder changes).
    static void ReloadBuildList();

    static void LoadScene(int buildIndex);
    // A scene file by its path under the assets folder, whether or not the build list holds it (its build
    // index is then -1). Same timing as LoadScene(int).
    static void LoadSceneFile(const std::string& path);
    // Never null: an index outside the build list logs an error and gives an operation that is done.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    static Scene* GetActiveScene();
};

}  // namespace fl
