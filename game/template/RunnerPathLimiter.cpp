/*
 * Begin converts this object's world position into the local space of `path` and logs it; nothing
 * is moved, and without a path only a warning appears.
 */
#include "game/template/RunnerPathLimiter.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/Transform.h"
#include "game/template/TemplateText.h"

FL_REGISTER(RunnerPathLimiter)

void RunnerPathLimiter::Begin() {
    fl::SceneObject* p = path.Get();
    if (!p) {
        fl::Log::Warning("RunnerPathLimiter '" + GetSceneObject()->Name() + "' has no path", this);
        return;
    }
    fl::Log::Info(TemplateText(p->GetTransform()->InverseTransformPoint(GetTransform()->Position())), this);
}
