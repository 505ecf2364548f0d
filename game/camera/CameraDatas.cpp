/*
 * Registers the camera placement asset class with the engine; its field list lives in the header.
 */
#include "game/camera/CameraDatas.h"

#include "engine/core/Register.h"

FL_REGISTER(CameraDatas)
