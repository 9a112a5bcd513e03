// The contents pane's design, its localisation, the highlight of the open area, the hint line
// and the lazy building of area nodes on expansion.
#include "frame/framaininventory.h"
#include "objects/instancedata.h"

#include "frame/contents_internal.h"
#include "module/areafile.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

// Assembles the pane's tree, actions and pop-up menu in code and routes each tree event to a
// method of the pane. A node's Data pointer owns a TContentsNodeData; the handlers cast it to
// learn whether the node is an area or a placed object, and NodeDeleted frees it and clears the
// pane's own pointers to that node. The first pane constructed publishes itself in
// MainInventoryPane and installs the script link, and its destructor withdraws both. BuildDesign
// has to run before Localize, which finds texts by the tags set there.
TfraMainInventory* MainInventoryPane = nullptr;

namespace {

constexpr uint32_t kStrRefTagLabel = 7123;

// By Tag; every hint is left as it is.
constexpr LocalizationEntry kInventoryLocalization[] = {
    {0, -1, -1},      {-1, -1, -1},    {72, -1, -1},    {7183, -1, -1},  {7654, -1, -1},
    {67380, -1, -1},  {67389, -1, -1}, {67390, -1, -1}, {7839, -1, -1},  {67391, -1, -1},
    {61624, -1, -1},  {61625, -1, -1}, {7841, -1, -1},  {67392, -1, -1}, {63781, -1, -1},
    {67393, -1, -1},  {7095, -1, -1},  {83298, -1, -1}, {7922, -1, -1},
};

// Guards the expansion of the tree while an expansion builds (a build pumps messages).
bool ExpandingBusy = false;

}  // namespace

namespace contents {

// A null Text() becomes an empty string here, because constructing a std::string from a null
// pointer is undefined. Wide and Tlk go through this function and get the same protection.
std::string Ansi(const CExoString& text) { return text.Text() ? text.Text() : ""; }
plat::rtl::UString Wide(const CExoString& text) { return plat::rtl::ToUString(Ansi(text)); }
plat::rtl::UString Tlk(uint32_t strRef) { return Wide(GetTlkString(strRef)); }

CExoString LocalizedText(const CExoLocString& text) {
    CExoString shown;
    text.GetText(EditingLanguage, shown, 0);
    return shown;
}

TKRObject* ObjectDataOf(TKRBase* object) { return InstanceObjectData(object); }

// Creatures, items and placeables are listed by their localised name, a creature by its first name
// alone. Other kinds, a door for example, fall through to their tag. A null object, or one without
// object data, gives an empty text.
CExoString LeafTextOf(TKRBase* object) {
    if (object == nullptr) return CExoString();
    if (TKRCreatureInstance* creature = object->AsCreature()) return LocalizedText(creature->FirstName);
    if (TKRItemInstance* item = object->AsItem()) return LocalizedText(item->LocName);
    if (TKRPlaceableInstance* placeable = object->AsPlaceable()) return LocalizedText(placeable->LocName);
    const TKRObject* data = ObjectDataOf(object);
    return data != nullptr ? data->Tag : CExoString();
}

}  // namespace contents

namespace {

template <class Owner>
TAction* AddAction(Owner* owner, TActionList* list, const char* name, const char16_t* caption, int tag) {
    auto* action = new TAction(owner);
    action->SetName(name);
    action->SetCaption(caption);
    action->SetTag(tag);
    action->SetActionList(list);
    return action;
}

// With a null action the item stands alone, as the separators and miPaste do. The action is
// attached last, once the item has its own name, caption and tag.
template <class Owner>
TMenuItem* AddItem(Owner* owner, TPopupMenu* menu, const char* name, const char16_t* caption, int tag,
                   TAction* action) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetTag(tag);
    menu->Items()->Add(item);
    if (action) item->SetAction(action);
    return item;
}

// The script editor's and the script wizard's way to the pane.
class TPaneScriptList final : public TScriptListLink {
public:
    void AddScript(const CResRef& resRef) override {
        // The link is a static object that outlives the pane, so a caller still holding it after
        // the pane is gone finds null here and the call does nothing.
        if (MainInventoryPane != nullptr) MainInventoryPane->AddScriptNode(resRef);
    }
};

TPaneScriptList paneScriptList;

}  // namespace

TfraMainInventory::TfraMainInventory(plat::rtl::TComponent* owner) : TFrame(owner) {
    BuildDesign();
    // A pane created while another is published works as a tree but is not registered, so scripts
    // added through the link keep going to the first one.
    if (MainInventoryPane == nullptr) {
        MainInventoryPane = this;
        g_pScriptListLink = &paneScriptList;
    }
}

TfraMainInventory::~TfraMainInventory() {
    // The nodes free their data while the pane still stands.
    tvMain->Items().Clear();
    // Dropped only after Clear, which needs this handler to free the data of each node. From here
    // on no deletion can reach NodeDeleted while the members are being destroyed.
    tvMain->OnDeletion = nullptr;
    if (MainInventoryPane == this) {
        MainInventoryPane = nullptr;
        g_pScriptListLink = nullptr;
    }
}

void TfraMainInventory::BuildDesign() {
    // A Tag is the row, counted from 0, that Localize takes from kInventoryLocalization; -1 means
    // no row. Cut has tag 10 and so gets string 61624. The highest tag, 18, is the table's last
    // row, so a new tag needs a new row as well.
    SetTag(1);
    tvMain = New<TTreeView>(this, this, "tvMain");
    tvMain->SetTag(-1);
    tvMain->SetAlign(alClient);
    tvMain->SetRightClickSelect(true);
    tvMain->SetShowHint(false);
    tvMain->OnExpanding = [this](TObject* s, TTreeNode* n, bool& allow) { tvMainExpanding(s, n, allow); };
    tvMain->OnCustomDrawItem = [this](TObject* s, TTreeNode* n, TCustomDrawState state, bool& defaultDraw) {
        tvMainCustomDrawItem(s, n, state, defaultDraw);
    };
    tvMain->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { tvMainMouseMove(s, shift, x, y); };
    tvMain->OnDeletion = [this](TObject*, TTreeNode* n) { NodeDeleted(n); };
    tvMain->OnChange = [this](TObject* s, TTreeNode* n) { tvMainChange(s, n); };
    tvMain->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { tvMainKeyDown(s, key, shift); };
    // Calls the method directly and not through actGoto, so a double click does not depend on
    // whether the action is enabled.
    tvMain->OnDblClick = [this](TObject* s) { actGotoExecute(s); };
    tvMain->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
        tvMainMouseDown(s, b, shift, x, y);
    };
    tvMain->OnEditing = [this](TObject* s, TTreeNode* n, bool& allow) { tvMainEditing(s, n, allow); };
    tvMain->OnEdited = [this](TObject* s, TTreeNode* n, plat::rtl::UString& text) { tvMainEdited(s, n, text); };

    // The actions come first so that localising the menu afterwards leaves each item its own caption.
    alMain = new TActionList(this);
    alMain->SetName("alMain");
    actGoto = AddAction(this, alMain, "actGoto", u"Go To", 1);
    actRemove = AddAction(this, alMain, "actRemove", u"Remove", 4);
    actNew = AddAction(this, alMain, "actNew", u"New", 2);
    actEdit = AddAction(this, alMain, "actEdit", u"Edit", 3);
    actRescanInstances = AddAction(this, alMain, "actRescanInstances", u"Refresh Area", 13);
    actAddToPalette = AddAction(this, alMain, "actAddToPalette", u"Add to Pa&lette", 14);
    actCopy = AddAction(this, alMain, "actCopy", u"Copy", 11);
    actCut = AddAction(this, alMain, "actCut", u"Cut", 10);
    actAreaExport = AddAction(this, alMain, "actAreaExport", u"Export Area", 15);
    actCopyResource = AddAction(this, alMain, "actCopyResource", u"Create Copy", 9);
    actRefreshConversations = AddAction(this, alMain, "actRefreshConversations", u"Refresh Conversations", 1);
    actLocationAdjust = AddAction(this, alMain, "actLocationAdjust", u"&Adjust Location", 17);
    actVariables = AddAction(this, alMain, "actVariables", u"&Variables", 18);
    actGoto->SetOnExecute([this](TObject* s) { actGotoExecute(s); });
    actGoto->SetEnabled(false);

    // The commands the area view's menu offers too are marked with the letter they have there.
    pmMainArea = new TPopupMenu(this);
    pmMainArea->SetName("pmMainArea");
    miNew = AddItem(this, pmMainArea, "miNew", u"New", 5, actNew);
    // This item and miAreaView run the same action. Their separate tags, 6 and 7, are what give
    // them different captions when the menu is localised.
    miObjectFocus = AddItem(this, pmMainArea, "miObjectFocus", u"Focus on Object", 6, actGoto);
    miLocationAdjust = AddItem(this, pmMainArea, "miLocationAdjust", u"&Adjust Location", 17, actLocationAdjust);
    miAreaView = AddItem(this, pmMainArea, "miAreaView", u"View Area", 7, actGoto);
    miEdit = AddItem(this, pmMainArea, "miEdit", u"Edit", 8, actEdit);
    miSeparatorClipboard = AddItem(this, pmMainArea, "miSeparatorClipboard", u"-", -1, nullptr);
    miCopyResource = AddItem(this, pmMainArea, "miCopyResource", u"Create Copy", 9, actCopyResource);
    miCut = AddItem(this, pmMainArea, "miCut", u"Cut", 10, actCut);
    miCopy = AddItem(this, pmMainArea, "miCopy", u"Copy", 11, actCopy);
    miPaste = AddItem(this, pmMainArea, "miPaste", u"&Paste", 1, nullptr);
    miPaste->SetVisible(false);
    miDelete = AddItem(this, pmMainArea, "miDelete", u"&Delete", 12, actRemove);
    miSeparatorResources = AddItem(this, pmMainArea, "miSeparatorResources", u"-", -1, nullptr);
    miRefreshArea = AddItem(this, pmMainArea, "miRefreshArea", u"Refresh Area", 13, actRescanInstances);
    miRefreshArea->SetVisible(false);
    miAddtoPalette = AddItem(this, pmMainArea, "miAddtoPalette", u"Add to Pa&lette", 14, actAddToPalette);
    miAreaExport = AddItem(this, pmMainArea, "miAreaExport", u"Export Area", 15, actAreaExport);
    N1 = AddItem(this, pmMainArea, "N1", u"-", -1, nullptr);
    miVariables = AddItem(this, pmMainArea, "miVariables", u"&Variables", 18, actVariables);
    miProperties = AddItem(this, pmMainArea, "miProperties", u"P&roperties", 16, actEdit);
    tvMain->SetPopupMenu(pmMainArea);
    // The menu must not open by itself on a right click: PrepareMenu first has to set it for the
    // node, and some nodes have no menu at all.
    pmMainArea->SetAutoPopup(false);
}

void TfraMainInventory::Localize() {
    LocalizeControls(this, kInventoryLocalization);
    // Properties shares Edit's action, whose caption comes to it whenever the action changes: it
    // keeps the letter the area view's menu gives the command.
    miProperties->SetCaption(KeepAccessLetter(u"P&roperties", StripHotkey(miProperties->Caption())));
}

void TfraMainInventory::NodeDeleted(TTreeNode* node) {
    if (node == nullptr) return;
    // Each remembered node is compared with the one going away. A pointer left behind would dangle
    // and later be compared with, or used as, a live node by the handlers.
    if (node == CurrentAreaNode) CurrentAreaNode = nullptr;
    if (node == AreasNode) AreasNode = nullptr;
    if (node == ConversationsNode) ConversationsNode = nullptr;
    if (node == ScriptsNode) ScriptsNode = nullptr;
    // The virtual destructor of the base lets one delete serve area and instance data alike.
    // Roots, groups and other nodes without data hold null, for which delete does nothing.
    delete static_cast<TContentsNodeData*>(node->Data());
    node->SetData(nullptr);
}

void TfraMainInventory::tvMainExpanding(TObject*, TTreeNode* node, bool& allow) {
    // Messages handled during a build can ask for another expansion. It is refused, so the tree is
    // not changed from inside a build that is still adding to it.
    if (ExpandingBusy) {
        allow = false;
        return;
    }
    ExpandingBusy = true;
    // Lowers the flag on every way out, an exception from the build included; a flag left up would
    // block all further expansion.
    struct ClearBusy {
        ~ClearBusy() { ExpandingBusy = false; }
    } clearBusy;
    // An area node with exactly one child is taken to hold just its placeholder and is built now.
    // With any other count it opens as it is, so a built area is not read again each time it is
    // expanded.
    if (node != nullptr && AreasNode != nullptr && node->Parent() == AreasNode && node->Count() == 1)
        BuildInstanceGroups(node, true);
    allow = true;
}

void TfraMainInventory::tvMainCustomDrawItem(TObject*, TTreeNode* node, TCustomDrawState state, bool& defaultDraw) {
    // The control goes on drawing the item itself; the highlight only changes the font and brush
    // colours it draws with.
    defaultDraw = true;
    tvMainAdvancedCustomDrawItem(node, state);
    if (node == nullptr || node != CurrentAreaNode || KRTOptions == nullptr) return;
    tvMain->Canvas().Font().SetColor(KRTOptions->ColorKeyword);
    tvMain->Canvas().Brush().Color = KRTOptions->ColorBack;
}

void TfraMainInventory::tvMainMouseMove(TObject*, TShiftState, int x, int y) {
    TTreeNode* node = tvMain->GetNodeAt(x, y);
    CExoString tag;
    bool shown = false;
    if (node != nullptr && AreasNode != nullptr && node->Parent() == AreasNode) {
        // A node without data gives null from the cast, as does data of another class; shown then
        // stays false and the hint is cleared.
        if (auto* area = dynamic_cast<TAreaData*>(static_cast<TContentsNodeData*>(node->Data()))) {
            tag = ReadAreaTag(area->ResRef.CopyToString().Text());
            shown = true;
        }
    } else if (node != nullptr) {
        // A placed object's leaf keeps its tag in its data, so unlike an area it needs no
        // ReadAreaTag call. Groups, roots, conversations and scripts carry no data and show no
        // hint.
        if (auto* leaf = dynamic_cast<TAreaInstanceData*>(static_cast<TContentsNodeData*>(node->Data()))) {
            tag = leaf->Tag;
            shown = true;
        }
    }
    // shown is kept apart from the tag so that an object with an empty tag still shows the label,
    // followed by nothing, while a node that has no tag to show clears the hint.
    SetHint(shown ? contents::Tlk(kStrRefTagLabel) + u" : " + contents::Wide(tag) : plat::rtl::UString());
}

