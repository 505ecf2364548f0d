#pragma once
// One entry of the colour table: the plane model to switch on and the colour of the line,
// trail and finish line of a plane of that colour.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "game/core/SerializedDictionary.h"
#include "game/gameplay/eColors.h"

struct PlaneData {
    fl::Ref<fl::SceneObject> PlaneModel;
    fl::Color PlaneColor = fl::Color::White();

    template <class V>
    void Fields(V& v) {
        v("PlaneModel", PlaneModel);
        v("PlaneColor", PlaneColor);
    }
};

class PlaneColors : public SerializedDictionary<eColors, PlaneData> {
public:
    const char* TableName() const override { return "PlaneColors"; }
};
