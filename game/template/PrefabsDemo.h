#pragma once
// Runs the progress widgets for show: the bar and the circle fill slowly and start again, the arrow
// keys step the dots.
#include "engine/core/Component.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/ProgressCircle.h"
#include "game/ui/ProgressDots.h"

class PrefabsDemo : public fl::Behaviour {
    FL_OBJECT(PrefabsDemo, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("progressBar", progressBar);
        v("progressCircle", progressCircle);
        v("progressDots", progressDots);
    }

    fl::Ref<ProgressBar> progressBar;
    fl::Ref<ProgressCircle> progressCircle;
    fl::Ref<ProgressDots> progressDots;

    void Tick() override;
};
