/*
 * Turns the asset's list of prefab paths into level templates that can be played. LoadLevels takes
 * the paths in order, loads each one, finds its Level component and passes it to Check, which
 * returns the faults as text instead of logging them. A level that fails at one of these steps is
 * logged and skipped, and the loop goes on with the next path. The result can therefore be shorter
 * than the list, or empty.
 */
#include "game/core/LevelSetter.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/Level.h"
#include "game/gameplay/RaycastLineDrawer.h"

FL_REGISTER(LevelSetter)

namespace {
// The place of the Level component in the prefab file, so that a message points into the text.
std::string LevelPath(const Level& level) {
    // The component is found by address: a Level that is third on its object gives
    // "root.components[2].fields".
    const auto& components = level.GetSceneObject()->Components();
    for (size_t i = 0; i < components.size(); ++i)
        if (components[i].get() == &level) return "root.components[" + std::to_string(i) + "].fields";
    return "root.Level";
}
}  // namespace

std::vector<std::string> LevelSetter::Check(const Level& level) {
    std::vector<std::string> faults;
    const std::string at = LevelPath(level);
    if (level.Planes.empty()) faults.push_back(at + ".Planes: a level needs at least one plane");
    for (size_t i = 0; i < level.Planes.size(); ++i) {
        const std::string path = at + ".Planes[" + std::to_string(i) + "]";
        const RaycastLineDrawer* plane = level.Planes[i].Get();
        if (!plane) {
            faults.push_back(path + ": refers to no plane");
            continue;
        }
        // LevelNoFinishLine lifts this demand for the whole level. The null test above must come
        // first, because the plane is used here.
        if (!level.LevelNoFinishLine && !plane->FinishLineObject())
            faults.push_back(path + ": the plane '" + plane->GetSceneObject()->Name() +
                             "' has no finish line (m_FinishLine) in a level with finish lines");
    }
    if (!level.Ground) faults.push_back(at + ".Ground: a level needs its ground");
    for (size_t i = 0; i < level.Keys.size(); ++i)
        if (!level.Keys[i]) faults.push_back(at + ".Keys[" + std::to_string(i) + "]: refers to no key");
    return faults;
}

std::vector<fl::Ref<Level>> LevelSetter::LoadLevels() const {
    std::vector<fl::Ref<Level>> out;
    const std::string self = fl::AssetDatabase::PathOf(this);
    for (size_t i = 0; i < Levels.size(); ++i) {
        const std::string& path = Levels[i];
        // The index is the place in Levels, not in the result: if Levels[1] is left out, Levels[2]
        // becomes the second template but is still reported as 2. A path listed twice gives two
        // entries.
        const std::string entry = (self.empty() ? std::string("LevelSetter") : self) + ": fields.Levels[" + std::to_string(i) + "]";
        // The database reports a file that is missing or broken with its own path and place.
        fl::Object* loaded = fl::AssetDatabase::LoadObject(path);
        if (!loaded) {
            fl::Log::Error(entry + ": '" + path + "' could not be loaded; the level is left out");
            continue;
        }
        Level* level = fl::detail::AssetAs<Level>(loaded);
        if (!level) {
            fl::Log::Error(path + ": root.components: the root has no Level component; the level is left out");
            continue;
        }
        const auto faults = Check(*level);
        // One fault is enough to drop the level, but all are logged first, so they can be mended
        // in one go.
        if (!faults.empty()) {
            for (const auto& f : faults) fl::Log::Error(path + ": " + f);
            fl::Log::Error(entry + ": '" + path + "' is left out");
            continue;
        }
        out.emplace_back(level);
    }
    return out;
}
