// Building the item blueprint of the item wizard from its choices: resref and tag from the
// name, the base item's fields, the first model parts whose resources exist, random magic
// properties, the cost, and the UTI file in the work folder. Free of forms, so it runs headless.
#pragma once
#include <cstdint>
#include <functional>

#include "exobase/exostring.h"

class CKRBaseItem;
class TItemRandomSource;
class TKRItem;
class TKRItemTemplate;

inline constexpr uint16_t kItemWizardUti = 2025;
inline constexpr uint16_t kItemWizardBti = 2024;
inline constexpr uint16_t kItemWizardTga = 3;
inline constexpr uint16_t kItemWizardMdl = 2002;

struct ItemWizardChoices {
    CExoString Name;
    int32_t BaseItem = -1;
    uint8_t PaletteCategory = 255;
    bool Magical = false;
    int Level = 0;    // 0 to 3, read when magical
    int Quality = 0;  // 0 to 3, read when magical
};

// What the build asks of the resource system; the defaults go to the program's resource manager.
struct ItemWizardResources {
    std::function<bool(const CResRef& name, uint16_t type)> Exists;
    // A resref of UTI type that no source holds, derived from the name; false when none is left.
    std::function<bool(const CResRef& name, CResRef& unique)> MakeUnique;
    // Writes the blueprint as "<resref>.uti" into the work folder; true when written.
    std::function<bool(TKRItemTemplate& blueprint, const CResRef& resRef)> Save;
};
ItemWizardResources ProgramItemWizardResources();

enum class ItemWizardResult {
    Built,
    NoUniqueName,  // no free resref was left
    NoModelParts,  // a part number ran past 255, or a cloak row has no model
    NotWritten,    // the file could not be written
};

// The resref the name gives: word characters only ("item" when none is left), a reserved
// prefix's first three characters dropped, made unique among UTI resources when empty or when
// a UTI or BTI of it exists. False when no unique resref could be made.
bool MakeItemWizardResRef(const CExoString& name, const ItemWizardResources& resources, CResRef& resRef);

// The first part numbers whose icons or models exist for the base item's model type; false when
// a part number passes 255 or a cloak model row has no model.
bool FindItemWizardParts(TKRItem& item, int32_t baseItemRow, const CKRBaseItem& base,
                         const ItemWizardResources& resources);

// Fills the blueprint from the choices and, with `save`, writes it. `resRef` receives the
// blueprint's resref once made. Nothing is written unless the build reaches the save.
ItemWizardResult BuildWizardItem(TKRItemTemplate& blueprint, const ItemWizardChoices& choices,
                                 const ItemWizardResources& resources, TItemRandomSource& random, bool save,
                                 CResRef& resRef);
