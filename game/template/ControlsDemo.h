#pragma once
// A placeholder a demo scene carries; it does nothing.
#include "engine/core/Component.h"

class ControlsDemo : public fl::Behaviour {
    FL_OBJECT(ControlsDemo, fl::Behaviour)
};
