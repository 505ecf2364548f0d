// Finding objects by name or path, in scene order, over loaded non-template scenes.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace fl {

// Walks scene objects parent first with an explicit stack, and searches by name or path on top of
// that walk. Scenes that are null, templates or not loaded are passed over. A destroyed object, or
// an inactive one when those are excluded, takes its whole subtree out of the walk.
void Engine::ForEachObject(bool includeInactive, const std::function<void(SceneObject&)>& f) const {
    std::vector<SceneObject*> stack;
    auto visit = [&](Scene* s) {
        if (!s || s->m_Template || !s->m_Loaded) return;
        // Pushed backwards so that the first root is popped first.
        for (auto it = s->m_Roots.rbegin(); it != s->m_Roots.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (o->IsDestroyed()) continue;
            if (!includeInactive && !o->m_ActiveSelf) continue;
            f(*o);
            auto& ch = o->GetTransform()->Children();
            for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->GetSceneObject());
        }
    };
    // The active scene first, then the others in load order.
    visit(m_ActiveScene);
    for (auto& s : m_Scenes)
        if (s.get() != m_ActiveScene) visit(s.get());
}

SceneObject* Engine::Find(std::string_view nameOrPath) const {
    SceneObject* found = nullptr;
    const auto slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        ForEachObject(false, [&](SceneObject& o) {
            if (!found && o.Name() == nameOrPath) found = &o;
        });
        return found;
    }
    const std::string_view first = nameOrPath.substr(0, slash);
    const std::string_view rest = nameOrPath.substr(slash + 1);
    ForEachObject(false, [&](SceneObject& o) {
        // For "Level/Door/Knob" only a root named Level qualifies, and its transform looks up
        // "Door/Knob".
        if (found || o.GetTransform()->Parent() || o.Name() != first) return;
        // An inactive match is dropped, and a later root of the same name can still win.
        if (Transform* t = o.GetTransform()->Find(rest); t && t->GetSceneObject()->ActiveInHierarchy())
            found = t->GetSceneObject();
    });
    return found;
}

}  // namespace fl
