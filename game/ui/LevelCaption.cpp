#include "game/ui/LevelCaption.h"

#include <cstdint>

#include "game/core/StorageManager.h"

std::string LevelCaption() {
    StorageManager* storage = StorageManager::Instance();
    const int64_t level = storage ? storage->CurrentLevel() : 0;
    // 64 bits: the highest stored level still reads one more, not a negative number.
    return "Level " + std::to_string((level < 0 ? 0 : level) + 1);
}
