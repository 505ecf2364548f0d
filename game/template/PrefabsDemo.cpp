/*
 * Tick drives whichever of the three widgets are assigned and skips the others.
 */
#include "game/template/PrefabsDemo.h"

#include "engine/core/Register.h"
#include "engine/input/Input.h"

FL_REGISTER(PrefabsDemo)

void PrefabsDemo::Tick() {
    ProgressBar* bar = progressBar.Get();
    ProgressCircle* circle = progressCircle.Get();
    // The step is per frame, not per second: filling from 0 to 1 takes about 1000 frames, some 17
    // seconds at 60 frames per second.
    if (bar) bar->SetFillValue(bar->fillValue() + 0.001f);
    if (circle) circle->SetFillValue(circle->fillValue() + 0.001f);
    if (bar && bar->fillValue() >= 1) bar->SetFillValue(0);
    if (circle && circle->fillValue() >= 1) circle->SetFillValue(0);
    if (ProgressDots* dots = progressDots.Get()) {
        if (fl::Input::GetKeyDown(fl::KeyCode::LeftArrow)) dots->PreviousStep();
        if (fl::Input::GetKeyDown(fl::KeyCode::RightArrow)) dots->NextStep();
    }
}
