// Creatures per second read from and written to a GIT creature struct holding a full
// inventory, all eighteen stored equipment slots and three classes of spells, beside
// the GFF reader and writer walking the same bytes field by field without the model.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "objects/baseitems.h"
#include "objects/creature.h"
#include "objects/iteminstance.h"
#include "objects/ruletables.h"
#include "support/objectmodelfixture.h"
#include "support/scratchfolder.h"
#include "support/tlkwriter.h"

namespace {

// Reads and writes one heavily filled creature through the object model, and passes the same
// document through the GFF classes alone for comparison. A fixture built on first use writes small
// rule tables, loads them behind global pointers, then fills a creature and saves it as a
// resource. The read and walk benchmarks go through that resource; the write benchmark builds a
// document from a creature filled by the same function, and the copy benchmark rebuilds one from
// the stored fields. The fixture must exist before a creature is filled, because it sets up the
// tables.
constexpr int kInventoryItems = 300;
constexpr int kSpellsPerList = 4;

void WriteTable(const std::string& folder, const std::string& name, const std::vector<std::string>& columns,
                const std::vector<std::vector<std::string>>& rows) {
    const std::string text = krtest::TwoDaText(columns, rows);
    krtest::WriteBytesToFile(folder + "/" + name + ".2da", {text.begin(), text.end()});
}

// The rule tables the creature reads, a 1 x 1 base item, and the document of the creature.
struct Fixture {
    // Declared first because services is constructed from it, and so that it outlives services on
    // destruction.
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    CKRBaseItemArray baseItems;
    TTwoDimArrays tables;
    std::string path;  // the creature struct written as a file
    // Has to match the file name kr_bench.utc written in the constructor, since the benchmarks
    // open the document by this name.
    CResRef documentName{"kr_bench"};

    // The order matters: the table files are written and their folder registered before the loads,
    // and the global pointers are set before the creature is filled and written. The creature's
    // own folder is registered last, once its file exists.
    Fixture() {
        const std::string dir = folder.MakeSubfolder("tables");
        WriteTable(dir, "baseitems", {"InvSlotWidth", "InvSlotHeight", "ModelType", "ItemClass", "BaseCost", "Stacking",
                                      "ItemMultiplier"},
                   {{"1", "1", "0", "it_test", "1", "1", "1"}});
        WriteTable(dir, "appearance", {"MODELTYPE", "MOVERATE"}, {{"P", "NORM"}});
        // The second row carries the same NORM that the single appearance row gives as its
        // MOVERATE.
        WriteTable(dir, "creaturespeed", {"Label", "WALKRATE", "2DAName"}, {{"Default", "2", "DEFAULT"}, {"Normal", "2", "NORM"}});
        // Every spell has level 1 for every class; the metamagic table adds nothing.
        std::vector<std::vector<std::string>> spells(64, {"1", "1", "1", "1", "1", "1", "1"});
        WriteTable(dir, "spells", {"Bard", "Cleric", "Druid", "Paladin", "Ranger", "Wiz_Sorc", "Innate"}, spells);
        WriteTable(dir, "metamagic", {"LevelAdjustment"}, {{"0"}});
        // Eleven rows cover class ids 0 to 10, which includes the 9, 2 and 1 used in Fill. All of
        // them share the one saving throw table written next.
        std::vector<std::vector<std::string>> classes(11, {"6", "cls_savthr", "CLS_ATK_2"});
        WriteTable(dir, "classes", {"HitDie", "SavingThrowTable", "AttackBonusTable"}, classes);
        WriteTable(dir, "cls_savthr", {"FortSave", "RefSave", "WillSave"}, {{"2", "0", "0"}});
        for (const char* name : {"gender", "surfacemat", "visualeffects", "capart", "racialtypes", "statescripts",
                                 "creaturesize", "fractionalcr", "feat", "placeables"})
            WriteTable(dir, name, {"Label"}, {{name}});
        std::vector<std::vector<std::string>> skills(23, {"skill"});
        WriteTable(dir, "skills", {"Label"}, skills);
        services.AddResourceFolder("TABLES", dir);
        baseItems.Load();
        g_pBaseItemArray = &baseItems;
        tables.LoadAll();
        g_pTwoDimArrays = &tables;
        // Equals the number of rows in the skills table above and the bound of the skill loop in
        // Fill; the three have to change together.
        SkillCount = 23;

        TKRCreature creature(TKRContainer::kPlacedForm);
        Fill(creature);
        CResGFF gff;
        CResStruct top;
        gff.CreateFile(&top, "UTC ", "V3.2");
        Write(creature, gff, top);
        const std::string data = folder.MakeSubfolder("data");
        path = data + "/kr_bench.utc";
        gff.WriteFile(path.c_str());
        services.AddResourceFolder("BENCHDATA", data);
    }

    // Static so that the write benchmark can fill its own creature, but it still relies on the
    // tables the fixture has loaded. Ids used here must stay inside those tables: appearance 0 is
    // the only row, and spells go up to 39 of 64.
    static void Fill(TKRCreature& c) {
        c.SetAppearance(0);
        c.FirstName.AddString(0, CExoString("Bench"), 0);
        c.Tag = CExoString("KR_BENCH");
        c.Str = c.Dex = c.Con = 14;
        c.HitPoints = 40;
        for (int i = 0; i < 23; ++i) c.SetSkillRank(i, static_cast<uint8_t>(i));
        for (uint16_t feat = 0; feat < 20; ++feat) c.Feats.push_back(feat);
        for (uint16_t spell = 0; spell < 8; ++spell) c.SpecialAbilities.push_back({spell, 1, 5});
        const int32_t classIds[] = {9, 2, 1};
        // classIds has three entries, so kClassSlots must not exceed three. Each class gets 4 * 10
        // = 40 spells, numbered 0 to 39, in its level 1 list.
        for (int slot = 0; slot < TKRCreature::kClassSlots; ++slot) {
            c.Classes[slot].ClassId = classIds[slot];
            c.Classes[slot].Level = 5;
            // Every spell files at level 1 on reading, so all go there.
            for (int n = 0; n < kSpellsPerList * 10; ++n)
                c.Classes[slot].SpellLists[1].push_back(
                    std::make_unique<KRSpellEntry>(KRSpellEntry{static_cast<uint16_t>(n), 0, 1}));
        }
        // Base item 0 is the only row of the table, one slot wide and one high. release() gives up
        // the unique_ptr's hold as the raw pointer is passed to the creature.
        for (int i = 0; i < kInventoryItems; ++i) {
            auto item = std::make_unique<TKRItemInstance>(nullptr);
            item->BaseItem = 0;
            item->SetModelType(0);
            c.AddItemInstance(item.release());
        }
        // The bound is inclusive because the constant is the last index, not a count. Equipment
        // must already exist and reach that far, as entries are assigned in place and nothing is
        // appended.
        for (int slot = 0; slot <= TKRContainer::kLastStoredSlot; ++slot) {
            auto entry = std::make_unique<KRInventoryObjectRef>();
            entry->Instance = std::make_unique<TKRItemInstance>(nullptr);
            entry->Instance->SetModelType(0);
            (*c.Equipment)[static_cast<size_t>(slot)] = std::move(entry);
        }
    }

    // The creature's fields and its item lists go into the same top-level struct through two
    // calls; the read benchmark makes the two matching calls in the same order.
    static void Write(TKRCreature& c, CResGFF& gff, const CResStruct& top) {
        c.WriteGFF(gff, top);
        c.WriteInstanceLists(gff, top);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Reads every field of the struct by its type, descending into structs and lists.
uint64_t Walk(CResGFF& gff, const CResStruct& s) {
    // Gathers values, string lengths and counts into one number only so that the reads have a
    // result to keep; it has no meaning of its own and may wrap.
    uint64_t sum = 0;
    bool found = false;
    const uint32_t count = gff.GetFieldCount(&s);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t type = gff.GetFieldType(&s, nullptr, i);
        // The label is held in a local string because l points into it for the rest of this round.
        // Type and label are asked for by index, but the value is then fetched by label.
        const std::string label = gff.GetFieldLabel(&s, i);
        const char* l = label.c_str();
        switch (type) {
        case CResGFF::FIELD_BYTE: sum += gff.GetByte(&s, l, found); break;
        case CResGFF::FIELD_WORD: sum += gff.GetWord(&s, l, found); break;
        // Going through the unsigned type of the same width keeps a negative value from being
        // extended to 64 bits: -1 adds 65535 here, and 4294967295 in the FIELD_INT case.
        case CResGFF::FIELD_SHORT: sum += static_cast<uint16_t>(gff.GetShort(&s, l, found)); break;
        case CResGFF::FIELD_DWORD: sum += gff.GetDword(&s, l, found); break;
        case CResGFF::FIELD_INT: sum += static_cast<uint32_t>(gff.GetInt(&s, l, found)); break;
        case CResGFF::FIELD_FLOAT: sum += static_cast<uint64_t>(gff.GetFloat(&s, l, found)); break;
        case CResGFF::FIELD_CEXOSTRING: sum += static_cast<uint64_t>(gff.GetString(&s, l, found).GetLength()); break;
        case CResGFF::FIELD_RESREF: sum += gff.GetResRef(&s, l, found).IsEmpty() ? 0 : 1; break;
        case CResGFF::FIELD_CEXOLOCSTRING: sum += static_cast<uint64_t>(gff.GetLocString(&s, l, found).GetStringCount()); break;
        case CResGFF::FIELD_LIST: {
            CResList list;
            // This break leaves the switch, not the loop, so a list that cannot be opened is
            // passed over and the next field is read.
            if (!gff.GetList(&list, &s, l)) break;
            const uint32_t elements = gff.GetListCount(&list);
            for (uint32_t e = 0; e < elements; ++e) {
                CResStruct element;
                if (gff.GetListElement(&element, &list, e)) sum += Walk(gff, element);
            }
            break;
        }
        // A field type without a case adds nothing, and the walk goes on.
        default: break;
        }
    }
    return sum;
}

// Copies every field of the struct into the writer's struct by its type.
void Copy(CResGFF& from, const CResStruct& s, CResGFF& to, const CResStruct& t) {
    // Filled in by the getters but not examined, since type and label come from the struct that is
    // being read.
    bool found = false;
    const uint32_t count = from.GetFieldCount(&s);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t type = from.GetFieldType(&s, nullptr, i);
        const std::string label = from.GetFieldLabel(&s, i);
        const char* l = label.c_str();
        switch (type) {
        case CResGFF::FIELD_BYTE: to.SetByte(&t, from.GetByte(&s, l, found), l); break;
        case CResGFF::FIELD_WORD: to.SetWord(&t, from.GetWord(&s, l, found), l); break;
        case CResGFF::FIELD_SHORT: to.SetShort(&t, from.GetShort(&s, l, found), l); break;
        case CResGFF::FIELD_DWORD: to.SetDword(&t, from.GetDword(&s, l, found), l); break;
        case CResGFF::FIELD_INT: to.SetInt(&t, from.GetInt(&s, l, found), l); break;
        case CResGFF::FIELD_FLOAT: to.SetFloat(&t, from.GetFloat(&s, l, found), l); break;
        case CResGFF::FIELD_CEXOSTRING: to.SetString(&t, from.GetString(&s, l, found), l); break;
        case CResGFF::FIELD_RESREF: to.SetResRef(&t, from.GetResRef(&s, l, found), l); break;
        case CResGFF::FIELD_CEXOLOCSTRING: to.SetLocString(&t, from.GetLocString(&s, l, found), l); break;
        case CResGFF::FIELD_LIST: {
            CResList list, out;
            // The target list is added only once the source list has opened. An empty source list
            // still produces an empty list in the copy, because the adding comes before the count.
            if (!from.GetList(&list, &s, l) || !to.AddList(&out, &t, l)) break;
            const uint32_t elements = from.GetListCount(&list);
            for (uint32_t e = 0; e < elements; ++e) {
                CResStruct element, copy;
                // The new element takes over the struct id of its source, so ids within a list
                // survive the copy. The recursion then fills it, one call deep for each level of
                // nesting.
                if (from.GetListElement(&element, &list, e) &&
                    to.AddListElement(&copy, &out, from.GetStructID(&element)))
                    Copy(from, element, to, copy);
            }
            break;
        }
        default: break;
        }
    }
}

void BM_ReadCreature(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    // Opened once before the loop, so the rounds measure reading from an already opened document.
    CResGFF gff(2027, "UTC ", fixture.documentName);
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    TKRCreature creature(TKRContainer::kPlacedForm);
    for (auto _ : state) {
        // One creature is reused, so the items of the last round are removed before the next read.
        // Freeing them is part of the measured time.
        creature.ClearItems();
        creature.ClearEquipment();
        creature.ReadGFF(gff, top);
        creature.ReadInstanceLists(gff, top);
        benchmark::DoNotOptimize(creature.Items->size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadCreature)->Unit(benchmark::kMicrosecond);

void BM_WalkCreatureBytes(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    CResGFF gff(2027, "UTC ", fixture.documentName);
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    for (auto _ : state) benchmark::DoNotOptimize(Walk(gff, top));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WalkCreatureBytes)->Unit(benchmark::kMicrosecond);

void BM_WriteCreature(benchmark::State& state) {
    // Called only for its effects: the loaded tables and the global pointers that Fill and the
    // writing depend on.
    TheFixture();
    TKRCreature creature(TKRContainer::kPlacedForm);
    Fixture::Fill(creature);
    for (auto _ : state) {
        // A new document each round, kept in memory; no file is written inside the loop.
        CResGFF gff;
        CResStruct top;
        gff.CreateFile(&top, "UTC ", "V3.2");
        Fixture::Write(creature, gff, top);
        benchmark::DoNotOptimize(gff.GetFieldCount(&top));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteCreature)->Unit(benchmark::kMicrosecond);

void BM_CopyCreatureBytes(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    CResGFF source(2027, "UTC ", fixture.documentName);
    CResStruct sourceTop;
    source.GetTopLevelStruct(&sourceTop);
    for (auto _ : state) {
        CResGFF gff;
        CResStruct top;
        gff.CreateFile(&top, "UTC ", "V3.2");
        // Each field is read from the source as well as written, so this time covers the reader
        // and the writer together.
        Copy(source, sourceTop, gff, top);
        benchmark::DoNotOptimize(gff.GetFieldCount(&top));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyCreatureBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
