// Seams of the panels for their tests.
#pragma once

class CVeyra;

namespace panels_internal {

// Where the engine panel gets and gives back its engine; null restores
// VeyAcquireEngine and VeyReleaseEngine.
using AcquireEngineFn = CVeyra* (*)();
using ReleaseEngineFn = void (*)();
void SetEngineSource(AcquireEngineFn acquire, ReleaseEngineFn release);

}  // namespace panels_internal
