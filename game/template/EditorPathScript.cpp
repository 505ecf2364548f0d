#include "game/template/EditorPathScript.h"

#include "engine/core/Register.h"
#include "engine/core/Transform.h"

FL_REGISTER(EditorPathScript)

namespace {
void Gather(fl::Transform* parent, std::vector<fl::Transform*>& out) {
    for (fl::Transform* child : parent->Children()) {
        out.push_back(child);
        Gather(child, out);
    }
}
}  // namespace

void EditorPathScript::Wake() {
    // A route laid out as children but never collected by a tool still runs.
    if (path_objs.empty()) CollectWaypoints();
}

void EditorPathScript::CollectWaypoints() {
    theArray.clear();
    Gather(GetTransform(), theArray);
    path_objs.assign(theArray.begin(), theArray.end());
}
