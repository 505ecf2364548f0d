#pragma once
// The waypoints of a route, in order, on the path object. Authoring tools (or the object's wake, when
// the list was left empty) fill `path_objs` from the transforms below the path object; at run time
// only the saved list is walked.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

class EditorPathScript : public fl::Behaviour {
    FL_OBJECT(EditorPathScript, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("rayColor", rayColor);
        v("path_objs", path_objs);
    }

    fl::Color rayColor = fl::Color::White();
    std::vector<fl::Ref<fl::Transform>> path_objs;

    void Wake() override;
    // Rebuilds `path_objs` from every transform below the path object, at any depth, in hierarchy order.
    void CollectWaypoints();

private:
    std::vector<fl::Transform*> theArray;
};
