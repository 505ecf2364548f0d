#pragma once
// Where the GL backend keeps its object for a piece of drawing data (texture, mesh). The data side
// bumps Version() whenever the CPU copy changes; the backend re-uploads when its stored version differs.
#include <cstdint>

namespace fl {

struct GpuSlot {
    uint32_t handle = 0;   // backend object name (texture, vertex array); 0 = not uploaded yet
    uint32_t handle2 = 0;  // second object when one is not enough (vertex and index buffers)
    uint32_t handle3 = 0;
    uint32_t version = 0;  // the data version that was uploaded
    // Buffers updated in place (line ribbons): room in vertices and indices, and indices sent so far.
    uint32_t vertexRoom = 0, indexRoom = 0, indexCount = 0;
};

}  // namespace fl
