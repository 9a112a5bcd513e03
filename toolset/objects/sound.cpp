/*
 * Holds the settings of a sound object and moves them between memory and GFF structures. The
 * constructor applies SetDefaults, while ReadGFF replaces the settings without regard to those
 * defaults. Priority is a derived value: it is stored by ComputePriority, which WriteGFF calls
 * before writing, so after a setter or a direct change it stays outdated until one of the two
 * runs. GeneratedType is copied and compared here but neither read nor written, which leaves its
 * storage to the placed sound.
 */
#include "objects/sound.h"

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "services/textconversion.h"

TKRSound::TKRSound() { SetDefaults(); }

TKRSound::~TKRSound() = default;

// Resets the sound settings and the list only; the tag, names, blueprint resref and local
// variables stay as they are.
void TKRSound::SetDefaults() {
    Active = 1;
    Continuous = 1;
    Elevation = 3.0f;
    GeneratedType = 0;
    Interval = 5000;
    IntervalVrtn = 2000;
    Looping = 0;
    MaxDistance = 8.0f;
    MinDistance = 2.0f;
    PitchVariation = 0.0f;
    Positional = 1;
    RandomPosition = 0;
    Priority = 0;
    Random = 1;
    RandomRangeX = 0.0f;
    RandomRangeY = 0.0f;
    Sounds.clear();
    Hours = 0;
    Times = 3;
    Volume = 127;
    VolumeVrtn = 0;
}

TKRSound& TKRSound::Assign(const TKRSound& source) {
    if (&source == this) return *this;
    // The qualification is needed: this class's Assign hides the inherited one, and an unqualified
    // call would call itself without end.
    TKRObject::Assign(source);
    Active = source.Active;
    Continuous = source.Continuous;
    Elevation = source.Elevation;
    GeneratedType = source.GeneratedType;
    Interval = source.Interval;
    IntervalVrtn = source.IntervalVrtn;
    Looping = source.Looping;
    MaxDistance = source.MaxDistance;
    MinDistance = source.MinDistance;
    PitchVariation = source.PitchVariation;
    Positional = source.Positional;
    RandomPosition = source.RandomPosition;
    Priority = source.Priority;
    Random = source.Random;
    RandomRangeX = source.RandomRangeX;
    RandomRangeY = source.RandomRangeY;
    Sounds = source.Sounds;
    Hours = source.Hours;
    Times = source.Times;
    Volume = source.Volume;
    VolumeVrtn = source.VolumeVrtn;
    VarTable->Assign(*source.VarTable);
    return *this;
}

// Floats are compared exactly, with no tolerance. Priority takes part too, so a sound whose
// priority has been derived differs from an otherwise equal one that still holds the default 0.
// The local variables come last and are reached only when all else matches.
bool TKRSound::Equals(const TKRSound& other) const {
    if (Sounds != other.Sounds) return false;
    if (!TKRObject::Equals(other)) return false;
    return Active == other.Active && Continuous == other.Continuous && Elevation == other.Elevation &&
           GeneratedType == other.GeneratedType && Interval == other.Interval &&
           IntervalVrtn == other.IntervalVrtn && Looping == other.Looping && MaxDistance == other.MaxDistance &&
           MinDistance == other.MinDistance && PitchVariation == other.PitchVariation &&
           Positional == other.Positional && RandomPosition == other.RandomPosition && Priority == other.Priority &&
           Random == other.Random && RandomRangeX == other.RandomRangeX && RandomRangeY == other.RandomRangeY &&
           Hours == other.Hours && Times == other.Times && Volume == other.Volume &&
           VolumeVrtn == other.VolumeVrtn && VarTable->Equals(*other.VarTable);
}

// The result depends on two questions, loop or not and positional or not. The default settings
// have an Interval of 5000 and so give 20. With one entry, Continuous set and both interval fields
// 0, the same sound gives 3, or 2 when it is not positional; adding a second entry brings back 20
// or 19.
uint8_t TKRSound::ComputePriority() {
    // A continuous sound of one entry without pauses plays like a loop.
    const bool looping =
        Looping != 0 || (Continuous != 0 && Sounds.size() == 1 && Interval == 0 && IntervalVrtn == 0);
    if (looping)
        Priority = Positional != 0 ? 3 : 2;
    else
        Priority = Positional != 0 ? 20 : 19;
    return Priority;
}

// No fallbacks are passed and found is never tested. A structure without "Times" therefore leaves
// 0, no time of day at all, where SetDefaults would give 3. Priority is taken as stored, not
// derived again.
void TKRSound::ReadGFF(CResGFF& gff, const CResStruct& structure) {
    bool found = false;
    Tag = gff.GetString(&structure, "Tag", found);
    TemplateResRef = gff.GetResRef(&structure, "TemplateResRef", found);
    LocName = gff.GetLocString(&structure, "LocName", found);
    Active = gff.GetByte(&structure, "Active", found);
    Continuous = gff.GetByte(&structure, "Continuous", found);
    Looping = gff.GetByte(&structure, "Looping", found);
    Positional = gff.GetByte(&structure, "Positional", found);
    RandomPosition = gff.GetByte(&structure, "RandomPosition", found);
    Random = gff.GetByte(&structure, "Random", found);
    Elevation = gff.GetFloat(&structure, "Elevation", found);
    MaxDistance = gff.GetFloat(&structure, "MaxDistance", found);
    MinDistance = gff.GetFloat(&structure, "MinDistance", found);
    RandomRangeX = gff.GetFloat(&structure, "RandomRangeX", found);
    RandomRangeY = gff.GetFloat(&structure, "RandomRangeY", found);
    Interval = gff.GetDword(&structure, "Interval", found);
    IntervalVrtn = gff.GetDword(&structure, "IntervalVrtn", found);
    PitchVariation = gff.GetFloat(&structure, "PitchVariation", found);
    Priority = gff.GetByte(&structure, "Priority", found);
    Hours = gff.GetDword(&structure, "Hours", found);
    Times = gff.GetByte(&structure, "Times", found);
    Volume = gff.GetByte(&structure, "Volume", found);
    VolumeVrtn = gff.GetByte(&structure, "VolumeVrtn", found);

    // Emptied before the list is looked up, so a structure without "Sounds" leaves no entries from
    // an earlier load.
    Sounds.clear();
    CResList list;
    if (gff.GetList(&list, &structure, "Sounds")) {
        const uint32_t count = gff.GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            // An element that cannot be opened is skipped and the following ones move up, so a
            // position in Sounds need not be the element's index in the file.
            if (!gff.GetListElement(&element, &list, i)) continue;
            // The entry is added whether or not the element has a "Sound" field, so an empty name
            // can get into the list; users of Sounds have to expect one.
            const CResRef sound = gff.GetResRef(&element, "Sound", found);
            Sounds.push_back(NarrowToWide(CExoString(sound).Text()));
        }
    }
    VarTable->ReadGFF(&gff, &structure);
}

// Not const, because the priority is stored in the object as well as in the file.
void TKRSound::WriteGFF(CResGFF& gff, const CResStruct& structure) {
    ComputePriority();
    gff.SetString(&structure, Tag, "Tag");
    gff.SetLocString(&structure, LocName, "LocName");
    gff.SetResRef(&structure, TemplateResRef, "TemplateResRef");
    gff.SetByte(&structure, Active, "Active");
    gff.SetByte(&structure, Continuous, "Continuous");
    gff.SetByte(&structure, Looping, "Looping");
    gff.SetByte(&structure, Positional, "Positional");
    gff.SetByte(&structure, RandomPosition, "RandomPosition");
    gff.SetByte(&structure, Random, "Random");
    gff.SetFloat(&structure, Elevation, "Elevation");
    gff.SetFloat(&structure, MaxDistance, "MaxDistance");
    gff.SetFloat(&structure, MinDistance, "MinDistance");
    gff.SetFloat(&structure, RandomRangeX, "RandomRangeX");
    gff.SetFloat(&structure, RandomRangeY, "RandomRangeY");
    gff.SetDword(&structure, Interval, "Interval");
    gff.SetDword(&structure, IntervalVrtn, "IntervalVrtn");
    gff.SetFloat(&structure, PitchVariation, "PitchVariation");
    gff.SetByte(&structure, Priority, "Priority");
    gff.SetDword(&structure, Hours, "Hours");
    gff.SetByte(&structure, Times, "Times");
    gff.SetByte(&structure, Volume, "Volume");
    gff.SetByte(&structure, VolumeVrtn, "VolumeVrtn");
    CResList list;
    // If the list cannot be added, the names are left out but the local variables below are still
    // written.
    if (gff.AddList(&list, &structure, "Sounds")) {
        for (const plat::rtl::UString& sound : Sounds) {
            CResStruct element;
            if (!gff.AddListElement(&element, &list, kSoundElementStructId)) continue;
            // CResRef keeps the first 16 characters.
            gff.SetResRef(&element, CResRef(WideToNarrow(sound).c_str()), "Sound");
        }
    }
    VarTable->WriteGFF(&gff, &structure);
}
