#pragma once
// The root component of a level template: the level's planes, ground and keys, and the one-time
// decision, once every plane has stopped, whether the level is won or failed.
#include <vector>

#include "engine/core/Component.h"

class RaycastLineDrawer;

class Level : public fl::Behaviour {
    FL_OBJECT(Level, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Planes", Planes);
        v("CurrentPlane", CurrentPlane);
        v("Ground", Ground);
        v("Keys", Keys);
        v("LevelNoFinishLine", LevelNoFinishLine);
        v("CheckedLevel", m_CheckedLevel);
    }

    // The level's planes, in the order every check visits them.
    std::vector<fl::Ref<RaycastLineDrawer>> Planes;
    // The plane whose path is being drawn, or none.
    fl::Ref<RaycastLineDrawer> CurrentPlane;
    // Parachutes come down to 2 units above its height.
    fl::Ref<fl::Transform> Ground;
    // Only their number is used (one slot each on the key panel).
    std::vector<fl::Ref<fl::SceneObject>> Keys;
    // Planes fly on past their paths and the level is won once all have left the view.
    bool LevelNoFinishLine = false;

    // Each test visits Planes in order and stops at the first plane that fails it (true when empty).
    bool AllLinesDrawn() const;
    bool AllPlaneAreOnFinishLine() const;
    bool AllPlaneFinishFollowing() const;
    // Decides the result once, when every plane has stopped.
    void CheckWonLevel();

    // The result has been decided for this level copy.
    bool CheckedLevel() const { return m_CheckedLevel; }

    // Presses on the planes are routed here, before the planes' own frame updates (the level is the
    // root of their tree), so a touched plane is already the current plane when points are recorded.
    void Tick() override;

private:
    // Hands this frame's presses of every pointer (each touch, and the mouse once one is present) to
    // the plane under it, and each release to the plane that pointer's press went to. Only the game
    // manager's current level routes.
    void RouteTouches();
    // Applies the colour table to every plane (a preparation step; nothing calls it during play).
    void SetPlanesData();

    bool m_CheckedLevel = false;
};
