#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Curve.h"
#include "engine/math/LayerMask.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <nlohmann/json.hpp>

// JSON forms of the math types. Reading a wrong shape throws nlohmann::json::exception (a missing key is
// out_of_range, a value of the wrong type is type_error); callers that know the document path report it.
// Every component is required, except a curve key's tangents (0 when absent).
namespace fl {

void to_json(nlohmann::json& j, const Vector2& v);
void from_json(const nlohmann::json& j, Vector2& v);
void to_json(nlohmann::json& j, const Vector3& v);
void from_json(const nlohmann::json& j, Vector3& v);
void to_json(nlohmann::json& j, const Vector4& v);
void from_json(const nlohmann::json& j, Vector4& v);
void to_json(nlohmann::json& j, const Quaternion& q);
void from_json(const nlohmann::json& j, Quaternion& q);
void to_json(nlohmann::json& j, const Color& c);
void from_json(const nlohmann::json& j, Color& c);
void to_json(nlohmann::json& j, const Rect& r);
void from_json(const nlohmann::json& j, Rect& r);
void to_json(nlohmann::json& j, const Bounds& b);
void from_json(const nlohmann::json& j, Bounds& b);
// A plain integer; negative values are read as their 32-bit pattern (-1 is every layer).
void to_json(nlohmann::json& j, const LayerMask& m);
void from_json(const nlohmann::json& j, LayerMask& m);
void to_json(nlohmann::json& j, const CurveKey& k);
void from_json(const nlohmann::json& j, CurveKey& k);
// {"keys": [...]}; keys may come in any order, two keys at the same time are an error.
void to_json(nlohmann::json& j, const Curve& c);
void from_json(const nlohmann::json& j, Curve& c);

} // namespace fl
