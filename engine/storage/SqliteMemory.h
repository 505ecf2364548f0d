#pragma once
// SQLite's memory, kept for reuse. SQLite frees a statement's cursors and record buffers each time
// the statement ends and asks for them again on its next run, so every preference read or write
// would go to the heap a few times (this build has no lookaside, and SQLITE_CONFIG_HEAP needs an
// allocator it was not built with). The blocks SQLite frees are kept in lists by size and handed
// back on its next request: after the first few writes a read or write takes no new memory.
// Only a bounded number of blocks of each size, and 4 MiB in all, is kept; the rest go back to the
// system.
#include <cstdint>

namespace fl {

class SqliteMemory {
public:
    // Gives SQLite these allocation routines. It must come before SQLite starts (any open or
    // statement): the preference store does it while the program starts. False when SQLite had
    // already started, and it then keeps the system's routines.
    static bool Install();
    static bool Installed();
    // Blocks taken from the system so far (not reused ones): steady reads and writes add none.
    static uint64_t SystemAllocations();
};

}  // namespace fl
