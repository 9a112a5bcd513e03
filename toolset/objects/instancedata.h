// The object data part (name, tag, blueprint, variables) of a placed instance of any kind.
#pragma once

class TKRBase;
class TKRObject;

// The data part of a creature, door, encounter, item, placeable, sound, store, trigger or
// waypoint; null for any other object and for null.
TKRObject* InstanceObjectData(TKRBase* object);
