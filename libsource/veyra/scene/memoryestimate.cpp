// The memory estimate of engine objects and cached models.

#include "veyra/scene/gobregistry.h"

int VeyGetModelMemoryUsage() { return 0; }
