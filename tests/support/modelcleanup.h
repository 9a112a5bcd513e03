// Emptying the model cache between tests.
#pragma once

namespace krtest {

// Frees every cached model, models nobody uses first, so that supermodels go
// after the models that hold them.
void FreeAllCachedModels();

}  // namespace krtest
