#include "engine/Threads.h"

namespace eng {

bool threadsAvailable() { return true; }

}  // namespace eng
