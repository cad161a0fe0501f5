#include "engine/SavedState.h"

namespace eng {

void savedStateChanged() {}

}  // namespace eng
