// How the placed creature's model makes its engine objects, and the palette layer table it
// colours them with; shared with its tests.
#pragma once
#include <cstdint>

struct Gob;
class TKRItem;

namespace creature_model_internal {

inline constexpr int kLayerCount = 10;

// Makes the engine object of one model (null when the model cannot be loaded). The engine's
// creation by default; a test installs a maker of recording objects and puts it back after.
using ObjectMaker = Gob* (*)(const char* modelName);
extern ObjectMaker MakeObject;
Gob* EngineObject(const char* modelName);

// Entries 2 to 7 of the palette layer table from an item's colours (metal 1 and 2 in
// palette 2, cloth 1 and 2 in palette 4, leather 1 and 2 in palette 5); an item without
// colours leaves them as they are.
void FillItemLayers(const TKRItem& item, uint16_t (&layers)[kLayerCount]);

}  // namespace creature_model_internal
