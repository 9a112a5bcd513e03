// Class and feat prerequisites and the fit of an alignment into a class's restriction.
#include <algorithm>

#include "creature/alignmentrange.h"
#include "creature/creaturelistfiles.h"
#include "creature/creaturelistfiles_internal.h"
#include "exobase/c2da.h"
#include "module/expansions.h"
#include "objects/creature.h"
#include "services/tlkstrings.h"

using namespace creaturerules;

namespace {

// Ids of the strings that make up MessageText; the last one goes between the names of a list.
constexpr uint32_t kLevelLimitText = 40553;
constexpr uint32_t kAlignmentText = 40554;
constexpr uint32_t kSkillRankText = 40555;
constexpr uint32_t kRequiredFeatText = 40556;
constexpr uint32_t kAttackBonusText = 40557;
constexpr uint32_t kAlternativeFeatsText = 40559;
constexpr uint32_t kAllowedRacesText = 40560;
constexpr uint32_t kListSeparatorText = 40561;

// AlignRestrict bits.
constexpr int32_t kNeutralBit = 0x01;
constexpr int32_t kLawfulBit = 0x02;
constexpr int32_t kChaoticBit = 0x04;
constexpr int32_t kGoodBit = 0x08;
constexpr int32_t kEvilBit = 0x10;
// AlignRstrctType bits.
constexpr int32_t kLawChaosAxis = 0x01;
// kNeutralBit is shared by both axes, so these bits decide which axis the mask applies to.
constexpr int32_t kGoodEvilAxis = 0x02;
constexpr int kOrRequiredFeatColumns = 5;

// The line break comes first, so text that was empty starts with one.
void AppendLine(CExoString& text, const CExoString& line) { text = text + CExoString("\n") + line; }

void AppendToList(CExoString& list, const CExoString& name) {
    if (!list.IsEmpty()) list = list + GetTlkString(kListSeparatorText);
    list = list + name;
}

}  // namespace

// Moves value to a place inside allowed and outside excluded; Fits is false if there is none. With
// 0 to 100 allowed and 30 to 70 excluded, 50 becomes 71 while 20 stays. If only 0 to 69 is
// allowed, nothing is left above the gap and 50 becomes 29.
AlignmentFit FitAlignmentAxis(int32_t value, const AlignmentRange& allowed, const AlignmentRange& excluded) {
    AlignmentFit fit{false, value};
    if (!allowed.IsEmpty()) {
        fit.Value = allowed.Clamp(value);
        fit.Fits = true;
    }
    if (!excluded.IsEmpty() && excluded.Contains(fit.Value)) {
        // The side above the gap is tried first, even for a value nearer its lower end: 30 moves
        // to 71, not 29.
        const AlignmentRange above = AlignmentRange::Of(excluded.Max + 1, 100).Intersect(allowed);
        if (!above.IsEmpty()) {
            fit.Value = above.Min;
            fit.Fits = true;
        } else {
            const AlignmentRange below = AlignmentRange::Of(0, excluded.Min - 1).Intersect(allowed);
            fit.Fits = !below.IsEmpty();
            if (fit.Fits) fit.Value = below.Max;
        }
    }
    return fit;
}

// With adjust, both values are moved into the permitted ranges and the result says whether that
// was possible. Without it, the values are left alone and must already fit. On false neither is
// changed.
bool TCreatureListFiles::FitClassAlignment(int32_t classRow, uint8_t& goodEvil, uint8_t& lawChaos, bool adjust) const {
    int32_t mask = 0, axes = 0, invert = 0;
    ReadInteger(ClassTable.get(), classRow, "AlignRestrict", mask);
    ReadInteger(ClassTable.get(), classRow, "AlignRstrctType", axes);
    ReadInteger(ClassTable.get(), classRow, "InvertRestrict", invert);

    // Both axes start unrestricted. If the class names no axis, no mask bit is applied and these
    // ranges stay as they are.
    AlignmentRange goodEvilAllowed = AlignmentRange::Of(0, 100), goodEvilExcluded = AlignmentRange::Empty();
    AlignmentRange lawChaosAllowed = AlignmentRange::Of(0, 100), lawChaosExcluded = AlignmentRange::Empty();
    if (invert != 0) {
        // The mask names what is required.
        if (axes & kGoodEvilAxis) {
            // Each bit narrows the same range, so the required bits of one axis must hold
            // together. Evil with Good leaves nothing between 0 to 30 and 70 to 100, and then no
            // alignment fits.
            if (mask & kEvilBit) goodEvilAllowed = goodEvilAllowed.Intersect(AlignmentRange::Of(0, 30));
            if (mask & kNeutralBit) goodEvilAllowed = goodEvilAllowed.Intersect(AlignmentRange::Of(31, 69));
            if (mask & kGoodBit) goodEvilAllowed = goodEvilAllowed.Intersect(AlignmentRange::Of(70, 100));
        }
        if (axes & kLawChaosAxis) {
            if (mask & kChaoticBit) lawChaosAllowed = lawChaosAllowed.Intersect(AlignmentRange::Of(0, 30));
            if (mask & kNeutralBit) lawChaosAllowed = lawChaosAllowed.Intersect(AlignmentRange::Of(31, 69));
            if (mask & kLawfulBit) lawChaosAllowed = lawChaosAllowed.Intersect(AlignmentRange::Of(70, 100));
        }
    } else {
        // The mask names what is forbidden.
        if (axes & kGoodEvilAxis) {
            if (mask & kEvilBit) goodEvilAllowed = goodEvilAllowed.Intersect(AlignmentRange::Of(30, 100));
            if (mask & kGoodBit) goodEvilAllowed = goodEvilAllowed.Intersect(AlignmentRange::Of(0, 69));
            // Forbidding neutral cuts a hole in the middle, which one range can't express, hence
            // the separate excluded range. With Evil also forbidden, 30 to 100 is allowed and 30
            // to 70 excluded, so 50 moves to 71.
            if (mask & kNeutralBit) goodEvilExcluded = AlignmentRange::Of(30, 70);
        }
        if (axes & kLawChaosAxis) {
            if (mask & kChaoticBit) lawChaosAllowed = lawChaosAllowed.Intersect(AlignmentRange::Of(30, 100));
            if (mask & kLawfulBit) lawChaosAllowed = lawChaosAllowed.Intersect(AlignmentRange::Of(0, 69));
            if (mask & kNeutralBit) lawChaosExcluded = AlignmentRange::Of(30, 70);
        }
    }
    const AlignmentFit goodEvilFit = FitAlignmentAxis(goodEvil, goodEvilAllowed, goodEvilExcluded);
    const AlignmentFit lawChaosFit = FitAlignmentAxis(lawChaos, lawChaosAllowed, lawChaosExcluded);
    // Both axes are judged before either is written, so a failure on one doesn't leave the other
    // changed.
    if (!goodEvilFit.Fits || !lawChaosFit.Fits) return false;
    if (adjust) {
        goodEvil = static_cast<uint8_t>(goodEvilFit.Value);
        lawChaos = static_cast<uint8_t>(lawChaosFit.Value);
        return true;
    }
    // A value the fit had to move was outside the permitted range.
    return goodEvilFit.Value == goodEvil && lawChaosFit.Value == lawChaos;
}

// Returns 0 when nothing stands in the way, otherwise a bit for each kind of refusal. The reasons
// are appended to MessageText, which is not cleared here. classLevel is the level already held, 0
// for a class not yet taken.
int TCreatureListFiles::CheckClassPrerequisites(int32_t classRow, int classLevel) {
    if (Creature == nullptr) return 0;
    int bits = 0;
    const C2DA* classes = ClassTable.get();
    int32_t maxLevel = 0;
    // With MaxLevel 10 a class at level 9 may still rise and one at level 10 is refused. A limit
    // of 0 or less means none.
    if (ReadInteger(classes, classRow, "MaxLevel", maxLevel) && maxLevel > 0 && classLevel >= maxLevel) {
        bits |= kLevelRefused;
        AppendLine(MessageText, FormatTlkString(kLevelLimitText, maxLevel));
    }
    // Working on copies keeps the creature's own alignment unchanged, even when the fit adjusts
    // them.
    uint8_t goodEvil = Creature->GoodEvil, lawChaos = Creature->LawfulChaotic;
    // For a new class it is enough that some alignment would fit; once the class is held, the
    // present alignment must fit as it is.
    if (!FitClassAlignment(classRow, goodEvil, lawChaos, classLevel == 0)) {
        bits |= kWrongAlignment;
        AppendLine(MessageText, GetTlkString(kAlignmentText));
        // Returns before the table is read, so a wrong alignment hides any missing skills, feats
        // or races.
        return bits;
    }
    // The requirements table applies to taking the class, not to further levels in it.
    if (classLevel != 0) return bits;

    const auto requirements = LoadTableNamedBy(classes, classRow, "PreReqTable");
    if (!requirements) return bits;
    // SKILL, FEAT and BAB rows must each be met and are reported at once. FEATOR and RACE rows
    // need one match among them, so their names are gathered and judged after the loop.
    bool hasAlternatives = false, alternativeOwned = false;
    bool hasRaces = false, raceMatched = false;
    CExoString alternatives, races;
    for (int row = 0; row < RowCount(requirements.get()); ++row) {
        CExoString type;
        int32_t first = 0;
        if (!ReadString(requirements.get(), row, "ReqType", type) ||
            !ReadInteger(requirements.get(), row, "ReqParam1", first))
            continue;
        if (type == "SKILL") {
            int32_t rank = 0;
            // A row without a readable ReqParam2 asks for nothing.
            if (ReadInteger(requirements.get(), row, "ReqParam2", rank) && Creature->GetSkillRank(first) < rank) {
                bits |= kMissingSkill;
                int32_t name = 0;
                if (ReadInteger(SkillTable.get(), first, "Name", name))
                    AppendLine(MessageText, FormatTlkString(kSkillRankText, rank, GetTlkString(static_cast<uint32_t>(name))));
            }
        } else if (type == "FEAT") {
            // The range test comes before the cast, so a bad id counts as missing instead of
            // wrapping to a feat the creature has.
            if (first < 0 || first > UINT16_MAX || !Creature->HasFeat(static_cast<uint16_t>(first))) {
                bits |= kMissingFeat;
                int32_t name = 0;
                // The refusal bit is already set; an unreadable name only costs the message line.
                if (ReadInteger(FeatTable.get(), first, "FEAT", name))
                    AppendLine(MessageText, FormatTlkString(kRequiredFeatText, GetTlkString(static_cast<uint32_t>(name))));
            }
        } else if (type == "FEATOR") {
            hasAlternatives = true;
            // Once one alternative is owned, the list of names won't be shown and needn't grow.
            if (alternativeOwned) continue;
            if (first >= 0 && first <= UINT16_MAX && Creature->HasFeat(static_cast<uint16_t>(first))) {
                alternativeOwned = true;
                continue;
            }
            int32_t name = 0;
            if (ReadInteger(FeatTable.get(), first, "FEAT", name))
                AppendToList(alternatives, GetTlkString(static_cast<uint32_t>(name)));
        } else if (type == "RACE") {
            hasRaces = true;
            if (raceMatched) continue;
            if (first == Creature->Race) {
                raceMatched = true;
                continue;
            }
            int32_t name = 0;
            if (ReadInteger(RaceTable, first, "Name", name)) AppendToList(races, GetTlkString(static_cast<uint32_t>(name)));
        } else if (type == "BAB") {
            const int attackBonus = Creature->GetBaseAttackBonus();
            if (attackBonus < first) {
                bits |= kLowAttackBonus;
                AppendLine(MessageText, FormatTlkString(kAttackBonusText, attackBonus, first));
            }
        }
    }
    // Both flags are needed: a table without FEATOR rows also leaves alternativeOwned false, yet
    // must not refuse.
    if (hasAlternatives && !alternativeOwned) {
        bits |= kMissingFeat;
        AppendLine(MessageText, FormatTlkString(kAlternativeFeatsText, alternatives));
    }
    if (hasRaces && !raceMatched) {
        bits |= kWrongRace;
        AppendLine(MessageText, FormatTlkString(kAllowedRacesText, races));
    }
    return bits;
}

// Stops at the first requirement that fails. predecessor receives a position in Creature->Feats,
// not a feat id, or -1 if there is none. It is left untouched when the feat isn't available and
// may be set although a later test returns false.
bool TCreatureListFiles::CheckFeatPrerequisites(int32_t feat, int& predecessor) {
    if (!IsFeatAvailable(feat)) return false;
    predecessor = -1;
    if (Creature == nullptr || feat < 0 || feat > UINT16_MAX) return false;
    const C2DA* feats = FeatTable.get();
    int32_t value = 0;
    // A feat marked 1 here needs at least 21 levels in total.
    if (ReadInteger(feats, feat, "PreReqEpic", value) && value == 1 && Creature->LevelCount <= 20) return false;
    if (ReadInteger(feats, feat, "MINATTACKBONUS", value) && value > Creature->GetBaseAttackBonus()) return false;
    const struct {
        const char* column;
        uint8_t score;
    } abilities[] = {{"MINSTR", Creature->Str}, {"MINDEX", Creature->Dex}, {"MININT", Creature->Int}, {"MINWIS", Creature->Wis}};
    for (const auto& ability : abilities)
        if (ReadInteger(feats, feat, ability.column, value) && value > ability.score) return false;
    if (ReadInteger(feats, feat, "MINSPELLLVL", value)) {
        // Worked out once and then reused, since it loads a table for each class. While a value is
        // kept, changes to classes or abilities don't show in it.
        if (HighestSpellLevel == kNoHighestSpellLevel) HighestSpellLevel = GetHighestSpellLevel();
        if (HighestSpellLevel < value) return false;
    }
    // Both feats are required where both are given; a column that can't be read asks for nothing.
    for (const char* column : {"PREREQFEAT1", "PREREQFEAT2"})
        if (ReadInteger(feats, feat, column, value) &&
            (value < 0 || value > UINT16_MAX || !Creature->HasFeat(static_cast<uint16_t>(value))))
            return false;
    // Only an explicit 0 refuses a feat the creature already has; an unreadable column lets it
    // through.
    if (ReadInteger(feats, feat, "GAINMULTIPLE", value) && value == 0 && Creature->HasFeat(static_cast<uint16_t>(feat)))
        return false;
    // Finds the first owned feat that names this one as its SUCCESSOR. This doesn't affect the
    // result.
    for (size_t i = 0; i < Creature->Feats.size(); ++i) {
        int32_t successor = 0;
        if (ReadInteger(feats, Creature->Feats[i], "SUCCESSOR", successor) && successor == feat) {
            predecessor = static_cast<int>(i);
            break;
        }
    }
    // One owned feat out of the columns is enough. anyAlternative separates a feat with no such
    // columns, which passes, from one whose alternatives are all missing.
    bool anyAlternative = false, ownsAlternative = false;
    for (int n = 0; n < kOrRequiredFeatColumns; ++n) {
        const CExoString column = NumberedKey("OrReqFeat", n);
        if (!ReadInteger(feats, feat, column, value)) continue;
        anyAlternative = true;
        if (value >= 0 && value <= UINT16_MAX && Creature->HasFeat(static_cast<uint16_t>(value))) ownsAlternative = true;
    }
    if (anyAlternative && !ownsAlternative) return false;
    // Any rank above 0 will do.
    if (ReadInteger(feats, feat, "REQSKILL", value) && Creature->GetSkillRank(value) == 0) return false;
    int32_t minLevel = 0, minLevelClass = 0;
    if (ReadInteger(feats, feat, "MinLevel", minLevel) && ReadInteger(feats, feat, "MinLevelClass", minLevelClass)) {
        for (const TKRClass& slot : Creature->Classes)
            if (slot.ClassId == minLevelClass && static_cast<int16_t>(slot.Level) < minLevel) return false;
    }
    // This limit is set against the total level count, not the level in one class: MaxLevel 1
    // refuses a creature with 2 levels.
    if (ReadInteger(feats, feat, "MaxLevel", value) && value < Creature->LevelCount) return false;
    return true;
}

// Gives the highest spell level over all classes, or -1 without a creature or a class that casts,
// which fails any MINSPELLLVL of 0 or more.
int TCreatureListFiles::GetHighestSpellLevel() const {
    int result = -1;
    if (Creature == nullptr) return result;
    for (const TKRClass& slot : Creature->Classes) {
        if (slot.ClassId == TKRClass::kEmptySlot) continue;
        const auto gain = LoadTableNamedBy(ClassTable.get(), slot.ClassId, "SpellGainTable");
        if (!gain) continue;
        const int row = static_cast<int16_t>(slot.Level) - 1;
        int32_t levels = 0;
        if (!ReadInteger(gain.get(), row, "NumSpellLevels", levels)) continue;
        // The count includes level 0, so 5 spell levels make 4 the top one.
        const int top = levels - 1;
        if (top < 0) continue;
        const int modifier = GetCastingModifier(slot.ClassId);
        int32_t count = 0;
        if (!ReadInteger(gain.get(), row, NumberedKey("SpellLevel", top), count)) continue;
        // The top level counts if the table or the modifier gives at least one spell there. With
        // top 1 and a table count of 0, modifier 1 earns one bonus spell and the result is 1;
        // modifier 0 falls back to level 0, for which a readable column is enough.
        if (count != 0 || BonusSpellCount(top, modifier) != 0) result = std::max(result, top);
        else if (top - 1 >= 0 && ReadInteger(gain.get(), row, NumberedKey("SpellLevel", top - 1), count))
            result = std::max(result, top - 1);
    }
    return result;
}
