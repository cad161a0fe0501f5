#include "engine/Threads.h"

namespace eng {

// Built without threads: every caller takes its one-thread path.
bool threadsAvailable() { return false; }

}  // namespace eng
