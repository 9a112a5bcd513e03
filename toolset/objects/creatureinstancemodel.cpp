// The scene object of a placed creature: its body and everything hung on it.
#include "objects/creatureinstance.h"

#include "veyra/scene/gob.h"

CVeyObject* TKRCreatureInstance::CreateModel(CExoStringList* /*modelNames*/, CExoStringList* /*extraNames*/) {
    return nullptr;
}

void TKRCreatureInstance::AttachWeapons(Gob* /*body*/, List<CVeyObject*>* /*objects*/, CExoStringList* /*modelNames*/) {}

void TKRCreatureInstance::AttachWings(Gob* /*body*/, List<CVeyObject*>* /*objects*/, CExoStringList* /*modelNames*/) {}

void TKRCreatureInstance::AttachTail(Gob* /*body*/, List<CVeyObject*>* /*objects*/, CExoStringList* /*modelNames*/) {}
