#pragma once
// Configuration asset holding the camera placements, in the order they were set.
#include <vector>

#include "engine/assets/Asset.h"
#include "game/camera/CameraData.h"

class CameraDatas : public fl::Asset {
    FL_OBJECT(CameraDatas, fl::Asset)
public:
    template <class V>
    void Fields(V& v) {
        v("CameraPositions", CameraPositions);
    }

    std::vector<CameraData> CameraPositions;
};
