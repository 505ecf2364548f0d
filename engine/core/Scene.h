#pragma once
// A loaded scene: its root objects in order. The engine owns the objects themselves.
#include <string>
#include <vector>

namespace fl {

class SceneObject;

class Scene {
public:
    const std::string& Name() const { return m_Name; }
    int BuildIndex() const { return m_BuildIndex; }
    const std::string& Path() const { return m_Path; }
    bool IsLoaded() const { return m_Loaded; }
    // Template scenes hold prefab templates: nothing in them wakes, runs or is found.
    bool IsTemplateScene() const { return m_Template; }
    const std::vector<SceneObject*>& RootObjects() const { return m_Roots; }
    int RootCount() const { return static_cast<int>(m_Roots.size()); }

private:
    friend class Engine;
    friend class SceneObject;
    friend class Transform;
    std::string m_Name;
    std::string m_Path;
    int m_BuildIndex = -1;
    bool m_Loaded = true;
    bool m_Template = false;
    std::vector<SceneObject*> m_Roots;
};

}  // namespace fl
