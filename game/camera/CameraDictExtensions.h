#pragma once
// Lookups in a placement list, first entry to last. An entry only answers to the key its StateType
// names, whatever its other key field holds.
#include <vector>

#include "game/camera/CameraData.h"

class CameraDictExtensions {
public:
    static bool ContainsKey(const std::vector<CameraData>& i_List, CameraStates i_CameraState) {
        return GetByKey(i_List, i_CameraState) != nullptr;
    }
    static bool ContainsKey(const std::vector<CameraData>& i_List, GameStates i_GameState) {
        return GetByKey(i_List, i_GameState) != nullptr;
    }
    // The first matching entry, or none. Valid until the list changes.
    static const CameraData* GetByKey(const std::vector<CameraData>& i_List, CameraStates i_CameraState) {
        for (const CameraData& entry : i_List)
            if (entry.m_IsCameraStateType() && entry.CameraState == i_CameraState) return &entry;
        return nullptr;
    }
    static const CameraData* GetByKey(const std::vector<CameraData>& i_List, GameStates i_GameState) {
        for (const CameraData& entry : i_List)
            if (entry.m_IsGameStateType() && entry.GameState == i_GameState) return &entry;
        return nullptr;
    }
};
