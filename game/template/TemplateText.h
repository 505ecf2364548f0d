#pragma once
// How the template's debug lines write numbers and vectors: numbers in their shortest exact form,
// vectors as "(x, y)" / "(x, y, z)" with two decimals.
#include <string>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

std::string TemplateText(float i_Value);
std::string TemplateText(const fl::Vector2& i_Value);
std::string TemplateText(const fl::Vector3& i_Value);
