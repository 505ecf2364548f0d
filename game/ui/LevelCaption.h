#pragma once
// The level caption the screens show: "Level " and the stored level counted from 1.
#include <string>

// A negative stored level (written by something else) plays level 0, so it reads "Level 1".
std::string LevelCaption();
