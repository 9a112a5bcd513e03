// A placed creature: the placed-object part and the creature data with its
// inventory and equipment as placed items, kept in the "Creature List" of the
// area's instance file with its comment in the comment file, and shown as the
// body the appearance names, dressed in its equipment and idling.
#pragma once

#include <cstdint>

#include "objects/creature.h"
#include "objects/placedbase.h"

struct Gob;
class TKRCreatureTemplate;

class TKRCreatureInstance : public TKRBase, public TKRCreature {
public:
    static constexpr intptr_t kUserTag = 1;
    // The tag of every object hung on the body (robe, helmet, cloak, weapons, wings, tail).
    static constexpr intptr_t kAttachedPartTag = 11;
    // Equipment slots the model reads.
    static constexpr int kHelmetSlot = 0;
    static constexpr int kArmourSlot = 1;
    static constexpr int kRightHandSlot = 4;
    static constexpr int kLeftHandSlot = 5;
    static constexpr int kCloakSlot = 6;
    static constexpr int kRobePart = 18;

    // At the origin with the orientation (w, x, y, z) = (0, 0, 0, 1), in the scene, without a
    // scene object. With a creature blueprint
    // the body part and colour arrays are made and the fields a scene object needs first are
    // copied (template, race, appearance, gender, phenotype, portrait, conversation, is-PC,
    // faction); the caller copies the rest with TKRCreature::Assign.
    TKRCreatureInstance(Scene* scene, TKRTemplate* blueprint);
    // Placed there: with a creature blueprint the whole blueprint is copied (its random list
    // once, its inventory and equipment made into placed items) and the model is built.
    TKRCreatureInstance(Scene* scene, TKRTemplate* blueprint, const Quaternion& orientation,
                        const Vector& position);
    ~TKRCreatureInstance() override;

    TKRCreatureInstance* AsCreature() override { return this; }
    void RebuildModel() override;
    // The body with everything attached to it, or null when the appearance gives no body.
    CVeyObject* CreateModel(CExoStringList* modelNames, CExoStringList* extraNames) override;
    void CopyFromTemplate(TKRTemplate* blueprint) override;
    // The creature struct of the "Creature List"; the comment struct and document may be null.
    void SaveGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;
    void LoadGIT(CResGFF* gff, CResStruct* structure, CResStruct* gicStructure, CResGFF* gic) override;
    // The Cost of the placed items in the equipment slots outside 14 to 17.
    int32_t GetEquippedCost() override;
    // Rebuilds the model when the blueprint is a creature blueprint.
    virtual void RebuildForTemplate(TKRTemplate* blueprint);

    // The weapons in both hands, built by the item model builder; they do not join the list.
    // The names of the models used are appended to `modelNames` when it is given.
    void AttachWeapons(Gob* body, List<CVeyObject*>* objects, CExoStringList* modelNames = nullptr);
    // The wings or the tail of the creature's row; attached ones join the list.
    void AttachWings(Gob* body, List<CVeyObject*>* objects, CExoStringList* modelNames = nullptr);
    void AttachTail(Gob* body, List<CVeyObject*>* objects, CExoStringList* modelNames = nullptr);
};
