/*
 * Makes the LevelHint component, whose one stored field is its text, known to the engine.
 */
#include "game/core/LevelHint.h"

#include "engine/core/Register.h"

FL_REGISTER(LevelHint)
