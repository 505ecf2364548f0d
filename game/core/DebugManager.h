/*
 * Gives DebugManager its singleton base and engine type declaration, nothing more.
 */
#pragma once
#include "game/core/MonoSingleton.h"

class DebugManager : public OrvaneLibrary::Core::MonoSingleton<DebugManager> {
    FL_OBJECT(DebugManager, OrvaneLibrary::Core::MonoSingleton<DebugManager>)
};
