/*
 * Reads and writes plots as GFF files of two kinds with nearly the same layout: module plots,
 * which keep an ID and refer to their items by resref, and plot templates, which have ID 0 and
 * embed their items. ReadPlot takes resources, cast, props and nodes in that order, since nodes
 * name cast and props by number and ReadNode turns the numbers into pointers; WritePlot turns them
 * back. One ok flag, overwritten by the field reads, runs through the reading and can end a list
 * early when an element's last read failed.
 */
#include "plot/plotfile.h"

#include <cstring>
#include <memory>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "exobase/resgff.h"
#include "module/resourcefilename.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plot/plotsummary.h"
#include "services/tlkstrings.h"

namespace {

// Struct IDs are written but not used when reading, where elements are found by list and label;
// equal values in separate lists do not clash.
constexpr uint32_t kResListStructId = 1;
constexpr uint32_t kPropStructId = 3;
constexpr uint32_t kCastStructId = 4;
constexpr uint32_t kNodeStructId = 4;
constexpr uint32_t kCreatureStructId = 5;
constexpr uint32_t kDoorStructId = 6;
constexpr uint32_t kPlaceableStructId = 7;
constexpr uint32_t kItemStructId = 8;

const char* FileTypeOf(uint16_t type) { return type == TPlotFile::kPlotTemplateType ? "PTT " : "PTM "; }

// Opens the resource as a GFF of the file type; false when it is missing or of another type.
bool OpenPlotResource(CResGFF& gff, CResStruct& top, const char* fileType) {
    if (!gff.IsLoaded()) return false;
    // Fewer than four bytes cannot hold the type, and comparing them would read past the data.
    if (gff.GetSize() < 4 || std::memcmp(gff.CRes::GetData(), fileType, 4) != 0) return false;
    return gff.GetTopLevelStruct(&top);
}

// A null label means a kind that has no blueprint for a cast member; ReadCastMember then leaves
// the member without a template.
const char* StructLabelOf(int32_t resType) {
    switch (resType) {
        case kPlotTypeCreature: return "Creature";
        case kPlotTypeDoor: return "Door";
        case kPlotTypePlaceable: return "Placeable";
        default: return nullptr;
    }
}

// The list's element count, 0 when the list is missing.
uint32_t ListCount(CResGFF& gff, const CResStruct& parent, const char* label, CResList& list) {
    return gff.GetList(&list, &parent, label) ? gff.GetListCount(&list) : 0;
}

void SetFlag(CResGFF& gff, const CResStruct& element, bool value, const char* label) {
    gff.SetByte(&element, value ? 1 : 0, label);
}

// Empty texts leave no field, so a missing script field is normal in a file and no sign of damage.
void SetScriptText(CResGFF& gff, const CResStruct& element, const CExoString& text, const char* label) {
    if (!text.IsEmpty()) gff.SetString(&element, text, label);
}

// Writes the blueprint into the struct; inventories are repacked by writing, so their own
// layout is put back afterwards.
template <class Blueprint>
void WriteBlueprint(CResGFF& gff, const CResStruct& structure, Blueprint& blueprint) {
    const InventoryLayout layout = blueprint.SaveLayout();
    blueprint.WriteGFF(gff, structure);
    blueprint.RestoreLayout(layout);
}

void WriteCastBlueprint(CResGFF& gff, const CResStruct& element, TKRTemplate* blueprint) {
    if (!blueprint) return;
    CResStruct child;
    // The kind is asked of the blueprint itself, so the struct label matches the ResType that
    // GetTemplateResType gives. A blueprint of another kind writes nothing.
    if (TKRCreatureTemplate* creature = blueprint->AsCreature()) {
        if (gff.AddStruct(&child, &element, "Creature", kCreatureStructId)) WriteBlueprint(gff, child, *creature);
    } else if (TKRDoorTemplate* door = blueprint->AsDoor()) {
        if (gff.AddStruct(&child, &element, "Door", kDoorStructId)) door->WriteGFF(gff, child);
    } else if (TKRPlaceableTemplate* placeable = blueprint->AsPlaceable()) {
        if (gff.AddStruct(&child, &element, "Placeable", kPlaceableStructId)) WriteBlueprint(gff, child, *placeable);
    }
}

}  // namespace

bool TPlotFile::ReadPTM(TPlotSummary* plot, const CResRef& resRef) { return ReadPlot(plot, resRef, kModulePlotType); }

bool TPlotFile::ReadPTT(TPlotSummary* plot, const CResRef& resRef) {
    return ReadPlot(plot, resRef, kPlotTemplateType);
}

bool TPlotFile::WritePTM(const TPlotSummary* plot, const CResRef& resRef) {
    return WritePlot(plot, resRef, kModulePlotType);
}

bool TPlotFile::WritePTT(const TPlotSummary* plot, const CResRef& resRef) {
    return WritePlot(plot, resRef, kPlotTemplateType);
}

// Gives the caller a new blueprint to own, or null for another type or a failed load; the
// unique_ptr frees a blueprint whose load fails, so release comes last.
TKRTemplate* TPlotFile::LoadTemplate(int32_t type, const CResRef& resRef) {
    std::unique_ptr<TKRTemplate> blueprint;
    switch (type) {
        case kPlotTypeCreature: blueprint = std::make_unique<TKRCreatureTemplate>(); break;
        case kPlotTypeDoor: blueprint = std::make_unique<TKRDoorTemplate>(); break;
        case kPlotTypePlaceable: blueprint = std::make_unique<TKRPlaceableTemplate>(); break;
        default: return nullptr;
    }
    const CExoString name = resRef.CopyToString();
    if (!blueprint->Load(name.Text(), -1)) return nullptr;
    return blueprint.release();
}

// Items are not asked for and come out as kResTypeInvalid, which suits the cast, whose blueprints
// are creatures, doors or placeables; GetTemplateResRefText covers items as well.
uint16_t TPlotFile::GetTemplateResType(const TKRTemplate* blueprint) {
    TKRTemplate* held = const_cast<TKRTemplate*>(blueprint);  // the kind casts are not const
    if (!held) return kResTypeInvalid;
    if (held->AsCreature()) return kPlotTypeCreature;
    if (held->AsDoor()) return kPlotTypeDoor;
    if (held->AsPlaceable()) return kPlotTypePlaceable;
    return kResTypeInvalid;
}

CExoString TPlotFile::GetTemplateResRefText(const TKRTemplate* blueprint) {
    TKRTemplate* held = const_cast<TKRTemplate*>(blueprint);
    if (!held) return CExoString();
    if (TKRCreatureTemplate* creature = held->AsCreature()) return creature->TemplateResRef.CopyToString();
    if (TKRDoorTemplate* door = held->AsDoor()) return door->TemplateResRef.CopyToString();
    if (TKRPlaceableTemplate* placeable = held->AsPlaceable()) return placeable->TemplateResRef.CopyToString();
    if (TKRItemTemplate* item = held->AsItem()) return item->TemplateResRef.CopyToString();
    return CExoString();
}

// ---- reading ----

bool TPlotFile::ReadPlot(TPlotSummary* plot, const CResRef& resRef, uint16_t type) {
    if (!plot) return false;
    // Set before the file is opened, so a failed read leaves the plot with the new name.
    plot->PlotResRef = resRef;
    const bool isTemplate = type == kPlotTemplateType;
    CResGFF gff(type, FileTypeOf(type), resRef);
    CResStruct top;
    // The last failure that is reported: from here on the result is true, even when a damaged list
    // was cut short.
    if (!OpenPlotResource(gff, top, FileTypeOf(type))) return false;

    bool ok = true;
    plot->Name = gff.GetLocString(&top, "Name", ok);
    const int32_t id = gff.GetInt(&top, "ID", ok, 0);
    // A template gets 0 whatever the file says, matching what WritePlot stores.
    plot->SetPlotId(isTemplate ? 0 : id);
    plot->JournalName = gff.GetLocString(&top, "JournalName", ok);
    plot->JournalTag = gff.GetString(&top, "JournalTag", ok);
    // A file without the field counts as WizCreated, the state in which DeletePlot also removes
    // the generated files and the journal category.
    plot->WizCreated = gff.GetByte(&top, "WizCreated", ok, 1) != 0;

    CResList list;
    CResStruct element;
    // Just this list is emptied. Cast, props and nodes are appended, and the numbers stored in
    // nodes count from the start of those lists, so the plot passed in should hold none yet.
    plot->ResList.clear();
    uint32_t count = ListCount(gff, top, "ResList", list);
    for (uint32_t i = 0; i < count; ++i) {
        // The first element is tried whatever earlier reads left in ok; from the second on, the
        // loop stops when the flag is down, here after a missing ResType.
        if (i > 0 && !ok) break;
        if (!gff.GetListElement(&element, &list, i)) continue;
        const CResRef name = gff.GetResRef(&element, "ResRef", ok);
        const int32_t resType = gff.GetInt(&element, "ResType", ok, 0);
        // A plot written before digests were kept has none; its absence is no failure.
        bool hasDigest = true;
        const uint32_t digest = gff.GetDword(&element, "Digest", hasDigest, 0);
        // A digest of 0 stands for none, and ChangedFiles passes such a resource over.
        plot->ResList.push_back({name.CopyToString(), resType, hasDigest ? digest : 0});
    }

    // The cast, then the props, have to be complete before the nodes, because ReadNode looks both
    // up in the plot.
    count = ListCount(gff, top, "Cast_List", list);
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0 && !ok) break;
        if (!gff.GetListElement(&element, &list, i)) continue;
        auto member = std::make_unique<TPlotCastMember>();
        ReadCastMember(gff, element, *member, ok);
        member->Summary = plot;
        // Replaces the CastID read from the file by the position in the list: the first member
        // gets 0, the next 1.
        member->CastID = plot->GetCastCount();
        plot->CastList.push_back(std::move(member));
    }

    count = ListCount(gff, top, "Prop_List", list);
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0 && !ok) break;
        if (!gff.GetListElement(&element, &list, i)) continue;
        auto prop = std::make_unique<TPlotProp>();
        // A prop that fails is dropped; the later ones move up.
        if (ReadProp(gff, element, *prop, isTemplate, ok)) plot->InsertProp(std::move(prop), static_cast<int32_t>(i));
    }

    count = ListCount(gff, top, "Node_List", list);
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0 && !ok) break;
        if (!gff.GetListElement(&element, &list, i)) continue;
        auto node = std::make_unique<TPlotNode>();
        node->Summary = plot;
        ReadNode(gff, element, *plot, *node, ok);
        plot->NodeList.push_back(std::move(node));
        // Numbered after being added, so IDs start at 1. While a node is being read the count
        // covers just those before it, which keeps a node from becoming its own prerequisite.
        plot->NodeList.back()->SetId(plot->GetNodeCount());
    }
    return true;
}

void TPlotFile::ReadCastMember(CResGFF& gff, const CResStruct& element, TPlotCastMember& member, bool& ok) {
    member.Type = gff.GetInt(&element, "Type", ok, 0);
    const int32_t resType = gff.GetInt(&element, "ResType", ok, 0);
    member.IsToBeKilled = gff.GetByte(&element, "IsToBeKilled", ok, 0);
    member.CastID = gff.GetInt(&element, "CastID", ok, 0);
    member.GreetPlotless = gff.GetLocString(&element, "GreetPlotless", ok);
    member.GreetUndefined = gff.GetLocString(&element, "GreetUndefined", ok);

    member.CopyBlueprint = true;
    TKRTemplate* blueprint = nullptr;
    const char* label = StructLabelOf(resType);
    CResStruct embedded;
    // An embedded blueprint wins over a resref; the ResRef field is read only when the struct is
    // absent.
    if (label && gff.GetStruct(&embedded, &element, label)) {
        if (resType == kPlotTypeCreature) {
            auto creature = std::make_unique<TKRCreatureTemplate>();
            creature->ReadGFF(gff, embedded);
            blueprint = creature.release();
        } else if (resType == kPlotTypeDoor) {
            auto door = std::make_unique<TKRDoorTemplate>();
            door->ReadGFF(gff, embedded);
            blueprint = door.release();
        } else {
            auto placeable = std::make_unique<TKRPlaceableTemplate>();
            placeable->ReadGFF(gff, embedded);
            blueprint = placeable.release();
        }
        // An embedded blueprint was not opened as a resource, so it is told its type here; each
        // branch above has set the pointer.
        blueprint->SetResourceType(resType);
    } else if (label) {
        // The blueprint is a resource of its own here; if that cannot be loaded, the member stays
        // in the cast and is given a null template, so later cast numbers do not shift.
        member.CopyBlueprint = false;
        const CResRef resRef = gff.GetResRef(&element, "ResRef", ok);
        blueprint = LoadTemplate(resType, resRef);
    }
    member.SetTemplate(blueprint);
}

bool TPlotFile::ReadProp(CResGFF& gff, const CResStruct& element, TPlotProp& prop, bool isTemplate, bool& ok) {
    if (isTemplate) {
        prop.CopyBlueprint = true;
        CResStruct embedded;
        // This branch leaves ok untouched: a template's prop fails by returning false, which drops
        // the prop but does not itself end the list.
        if (!gff.GetStruct(&embedded, &element, "Item")) return false;
        auto item = std::make_unique<TKRItemTemplate>();
        item->ReadGFF(gff, embedded);
        item->SetResourceType(kPlotTypeItem);
        prop.Template = item.release();
        return true;
    }
    prop.CopyBlueprint = false;
    const CResRef resRef = gff.GetResRef(&element, "ResRef", ok);
    auto item = std::make_unique<TKRItemTemplate>();
    const CExoString name = resRef.CopyToString();
    // A failed load frees the item on return; the prop receives the pointer only after success.
    if (!item->Load(name.Text(), -1)) return false;
    prop.Template = item.release();
    return true;
}

void TPlotFile::ReadNode(CResGFF& gff, const CResStruct& element, TPlotSummary& plot, TPlotNode& node, bool& ok) {
    TPlotNodeConversation& conversation = node.Conversation;
    node.Name = gff.GetLocString(&element, "Name", ok);
    node.Comments = gff.GetString(&element, "Comments", ok);
    node.SetCastMember(plot.GetCastMember(gff.GetInt(&element, "CastID", ok, 0)));
    node.Killable = gff.GetByte(&element, "Killable", ok, 0) != 0;
    node.Enemy = gff.GetByte(&element, "Enemy", ok, 0) != 0;
    const int32_t unlocker = gff.GetInt(&element, "UnlockerID", ok, -1);
    // Here ok reports on UnlockerID alone. WritePlot leaves out both unlocker fields when there is
    // no unlocker, so their absence is the ordinary way to say none.
    if (ok) {
        node.Unlocker = plot.GetCastMember(unlocker);
        node.UnlockerConv = gff.GetByte(&element, "UnlockerConv", ok, 0) != 0;
    } else {
        node.Unlocker = nullptr;
        node.UnlockerConv = false;
    }
    // Node IDs are 1-based; 0, -1 and steps not read yet name none. Computed wide, so that the
    // lowest value does not wrap.
    const int64_t prerequisite = static_cast<int64_t>(gff.GetInt(&element, "PreReqID", ok, 0)) - 1;
    // A stored 2 becomes index 1, the second node. Only nodes already read can match, so a
    // prerequisite has to stand earlier in the list.
    node.PreReq = prerequisite >= 0 && prerequisite < plot.GetNodeCount()
                      ? plot.GetNode(static_cast<int32_t>(prerequisite))
                      : nullptr;
    node.PreReqIsConv = gff.GetByte(&element, "PreReqIsConv", ok, 0) != 0;
    // Needs CastMember and PreReq resolved above: a step without a prerequisite is one its cast
    // member can start with.
    if (!node.PreReq && node.CastMember) node.CastMember->HasStartNode = true;
    node.SetItemGive(plot.GetProp(gff.GetInt(&element, "ItemGiveID", ok, 0)));
    node.ItemGivePickable = gff.GetByte(&element, "ItemGivePickable", ok, 0) != 0;
    node.SetItemTake(plot.GetProp(gff.GetInt(&element, "ItemTakeID", ok, 0)));
    node.SetItemLoot(plot.GetProp(gff.GetInt(&element, "ItemLootID", ok, 0)));
    node.ItemLootPickable = gff.GetByte(&element, "ItemLootPickable", ok, 0) != 0;
    node.GoldGive = gff.GetInt(&element, "GoldGive", ok, 0);
    node.GoldTake = gff.GetInt(&element, "GoldTake", ok, 0);
    node.JournalEntry = gff.GetLocString(&element, "JournalEntry", ok);
    node.JournalEnd = gff.GetByte(&element, "JournalEnd", ok, 0) != 0;
    node.XP = gff.GetInt(&element, "XP", ok, 0);
    node.HasConv = gff.GetByte(&element, "HasConv", ok, 0) != 0;
    conversation.ConvGreet = gff.GetLocString(&element, "ConvGreet", ok);
    conversation.ConvAccept = gff.GetLocString(&element, "ConvAccept", ok);
    conversation.ConvAction = gff.GetLocString(&element, "ConvAction", ok);
    conversation.ConvReject = gff.GetLocString(&element, "ConvReject", ok);
    conversation.ScriptCondGreet = gff.GetString(&element, "ScriptCondGreet", ok);
    conversation.ScriptCondAccept = gff.GetString(&element, "ScriptCondAccept", ok);
    conversation.ScriptActAction = gff.GetString(&element, "ScriptActAction", ok);
    conversation.ScriptActReject = gff.GetString(&element, "ScriptActReject", ok);
    conversation.ScriptCHGreet = gff.GetString(&element, "ScriptCHGreet", ok);
    conversation.ScriptCHAccept = gff.GetString(&element, "ScriptCHAccept", ok);
    conversation.ScriptAHAction = gff.GetString(&element, "ScriptAHAction", ok);
    conversation.ScriptAHReject = gff.GetString(&element, "ScriptAHReject", ok);
    conversation.ConvIsSingle = gff.GetByte(&element, "ConvIsSingle", ok, 0) != 0;
    // Has to stay the last read: WritePlot stores this flag for each node, so ok ends up set even
    // if script texts were left out, and ReadPlot goes on to the next node.
    conversation.ConvIsFreeForm = gff.GetByte(&element, "ConvIsFreeForm", ok, 0) != 0;
    // Counts the steps with a conversation per cast member, so HasConv must be read by now.
    if (node.CastMember && node.HasConv) ++node.CastMember->ConvNodeCount;
}

// ---- writing ----

bool TPlotFile::WritePlot(const TPlotSummary* plot, const CResRef& resRef, uint16_t type) {
    bool written = false;
    CExoString path;
    const CExoString folder =
        g_pExoBase && g_pExoBase->Aliases ? g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")) : CExoString();
    const CExoString extension = CExoString(".") + ExoExtensionOfType(type);
    // A name that is no plain resource name never becomes a path.
    if (plot && !folder.IsEmpty() && NewResourceFilePath(folder, resRef.CopyToString(), extension, path)) {
        const bool isTemplate = type == kPlotTemplateType;
        CResGFF gff;
        CResStruct top;
        written = gff.CreateFile(&top, FileTypeOf(type), "V2.0");
        if (written) {
            gff.SetLocString(&top, plot->Name, "Name");
            gff.SetInt(&top, isTemplate ? 0 : plot->ID, "ID");
            gff.SetLocString(&top, plot->JournalName, "JournalName");
            gff.SetString(&top, plot->JournalTag, "JournalTag");
            SetFlag(gff, top, plot->WizCreated, "WizCreated");

            CResList list;
            CResStruct element;
            gff.AddList(&list, &top, "ResList");
            for (const TPlotNamedValue& resource : plot->ResList) {
                gff.AddListElement(&element, &list, kResListStructId);
                gff.SetResRef(&element, CResRef(resource.Name), "ResRef");
                gff.SetInt(&element, resource.Value, "ResType");
                // Left out when 0, so that reading finds the field absent and takes it as no
                // digest.
                if (resource.Digest != 0) gff.SetDword(&element, resource.Digest, "Digest");
            }

            gff.AddList(&list, &top, "Cast_List");
            for (const auto& member : plot->CastList) {
                gff.AddListElement(&element, &list, kCastStructId);
                gff.SetInt(&element, member->Type, "Type");
                // Taken from the blueprint held; a member without one gets kResTypeInvalid, for
                // which StructLabelOf has no label, so reading looks for no blueprint.
                gff.SetInt(&element, GetTemplateResType(member->Template), "ResType");
                gff.SetByte(&element, member->IsToBeKilled, "IsToBeKilled");
                gff.SetInt(&element, member->CastID, "CastID");
                gff.SetLocString(&element, member->GreetPlotless, "GreetPlotless");
                gff.SetLocString(&element, member->GreetUndefined, "GreetUndefined");
                // Embedded in both kinds of file. No ResRef is written for the cast, so a member
                // whose blueprint came through a resref is read back from this file with its own
                // copy and CopyBlueprint set.
                WriteCastBlueprint(gff, element, member->Template);
            }

            gff.AddList(&list, &top, "Prop_List");
            for (const auto& prop : plot->PropList) {
                // A prop without a template still gets its element, so that element positions
                // agree with the item numbers the nodes store.
                gff.AddListElement(&element, &list, kPropStructId);
                if (!isTemplate) {
                    // A module plot stores just the name and relies on the item's own resource
                    // when it is read again.
                    gff.SetResRef(&element, prop->Template ? prop->Template->TemplateResRef : CResRef(), "ResRef");
                    continue;
                }
                CResStruct child;
                if (prop->Template && gff.AddStruct(&child, &element, "Item", kItemStructId))
                    WriteBlueprint(gff, child, *prop->Template);
            }

            gff.AddList(&list, &top, "Node_List");
            for (const auto& node : plot->NodeList) {
                const TPlotNodeConversation& conversation = node->Conversation;
                gff.AddListElement(&element, &list, kNodeStructId);
                gff.SetLocString(&element, node->Name, "Name");
                gff.SetString(&element, node->Comments, "Comments");
                // -1 stands for no cast member, as 0 is the first one.
                gff.SetInt(&element, node->CastMember ? node->CastMember->CastID : -1, "CastID");
                SetFlag(gff, element, node->Killable, "Killable");
                SetFlag(gff, element, node->Enemy, "Enemy");
                // Both fields or neither: ReadNode takes a missing UnlockerID to mean no unlocker.
                if (node->Unlocker) {
                    gff.SetInt(&element, node->Unlocker->CastID, "UnlockerID");
                    SetFlag(gff, element, node->UnlockerConv, "UnlockerConv");
                }
                // The ID as it stands, counted from 1; ReadNode takes off the 1 to get an index.
                gff.SetInt(&element, node->PreReq ? node->PreReq->ID : -1, "PreReqID");
                SetFlag(gff, element, node->PreReqIsConv, "PreReqIsConv");
                gff.SetInt(&element, plot->IndexOfProp(node->ItemGive), "ItemGiveID");
                SetFlag(gff, element, node->ItemGivePickable, "ItemGivePickable");
                gff.SetInt(&element, plot->IndexOfProp(node->ItemTake), "ItemTakeID");
                gff.SetInt(&element, plot->IndexOfProp(node->ItemLoot), "ItemLootID");
                SetFlag(gff, element, node->ItemLootPickable, "ItemLootPickable");
                gff.SetInt(&element, node->GoldGive, "GoldGive");
                gff.SetInt(&element, node->GoldTake, "GoldTake");
                gff.SetLocString(&element, node->JournalEntry, "JournalEntry");
                SetFlag(gff, element, node->JournalEnd, "JournalEnd");
                gff.SetInt(&element, node->XP, "XP");
                SetFlag(gff, element, node->HasConv, "HasConv");
                gff.SetLocString(&element, conversation.ConvGreet, "ConvGreet");
                gff.SetLocString(&element, conversation.ConvAccept, "ConvAccept");
                gff.SetLocString(&element, conversation.ConvAction, "ConvAction");
                gff.SetLocString(&element, conversation.ConvReject, "ConvReject");
                SetScriptText(gff, element, conversation.ScriptCondGreet, "ScriptCondGreet");
                SetScriptText(gff, element, conversation.ScriptCondAccept, "ScriptCondAccept");
                SetScriptText(gff, element, conversation.ScriptActAction, "ScriptActAction");
                SetScriptText(gff, element, conversation.ScriptActReject, "ScriptActReject");
                SetScriptText(gff, element, conversation.ScriptCHGreet, "ScriptCHGreet");
                SetScriptText(gff, element, conversation.ScriptCHAccept, "ScriptCHAccept");
                SetScriptText(gff, element, conversation.ScriptAHAction, "ScriptAHAction");
                SetScriptText(gff, element, conversation.ScriptAHReject, "ScriptAHReject");
                SetFlag(gff, element, conversation.ConvIsSingle, "ConvIsSingle");
                SetFlag(gff, element, conversation.ConvIsFreeForm, "ConvIsFreeForm");
            }
            written = gff.WriteFile(path.Text());
        }
    }
    if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    return written;
}

// ---- names and IDs ----

int32_t TPlotFile::GetFreePlotId() {
    if (!g_pExoResMan) return 0;
    // Module plots only: templates carry ID 0 in their files and would otherwise block it.
    std::unique_ptr<CExoStringList> names(g_pExoResMan->GetResOfType(kModulePlotType));
    if (!names || names->GetCount() == 0) return 0;
    // One mark per possible ID: with 0, 1 and 3 taken the loop at the end returns 2, and the
    // result is -1 once each ID is in use.
    std::vector<bool> used(kPlotIdCount, false);
    for (int32_t i = 0; i < names->GetCount(); ++i) {
        const CExoString* name = names->GetString(i);
        if (!name) continue;
        CResGFF gff(kModulePlotType, "PTM ", CResRef(*name));
        CResStruct top;
        // A plot that cannot be read has no known ID and reserves none.
        if (!OpenPlotResource(gff, top, "PTM ")) continue;
        bool found = false;
        const int32_t id = gff.GetInt(&top, "ID", found, -1);
        // A missing ID or -1 blocks nothing, nor does a value no plot can have.
        if (found && id >= 0 && id < kPlotIdCount) used[static_cast<size_t>(id)] = true;
    }
    for (int32_t id = 0; id < kPlotIdCount; ++id)
        if (!used[static_cast<size_t>(id)]) return id;
    return -1;
}

CExoString TPlotFile::ReadPlotName(const CResRef& resRef, bool isTemplate) {
    const uint16_t type = isTemplate ? kPlotTemplateType : kModulePlotType;
    CResGFF gff(type, FileTypeOf(type), resRef);
    CResStruct top;
    CExoString text;
    if (!OpenPlotResource(gff, top, FileTypeOf(type))) return text;
    bool found = false;
    const CExoLocString name = gff.GetLocString(&top, "Name", found);
    // An unreadable plot and a name without text in the editing language, gender 0, both give an
    // empty result; the assignment drops whatever a failed lookup may have left in text.
    if (!name.GetText(EditingLanguage, text, 0)) text = CExoString();
    return text;
}
