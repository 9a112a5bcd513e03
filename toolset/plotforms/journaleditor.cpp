/*
 * Runs the modal editor for the module's journal: a tree of categories with their entries on the
 * left, and on the right a page of controls for the selected node. LoadJournal copies the file's
 * categories into the tree, where a category node owns its category and an entry node borrows an
 * entry its category owns. Leaving a node runs tvMainChanging, which checks it and stores the
 * controls into it; tvMainChange then fills the controls from the node entered. SaveJournal builds
 * a new file from the tree. filling_ is true while the controls may be stored, and deleting_ lets
 * selection changes pass unchecked while nodes are removed.
 */
#include "plotforms/journaleditor.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plot/journal.h"
#include "plotforms/plothost.h"
#include "plotforms/wholenumber.h"
#include "services/locedit.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Caption, short hint and long hint by Tag.
const LocalizationEntry kLocalization[] = {
    {0, 0, 0},           {-1, -1, -1},          {62475, -1, -1},       {62476, 62476, 62476}, {61625, 61625, 61625},
    {61624, 61624, 61624}, {61626, 61626, 61626}, {7088, -1, -1},        {5197, 7205, 7206},    {67, 7207, 7208},
    {7210, -1, -1},      {154, -1, -1},         {7304, 7118, 7117},    {7123, -1, -1},        {-1, 7124, 7134},
    {62479, -1, -1},     {62480, -1, -1},       {7094, -1, -1},        {61907, -1, -1},       {62477, -1, -1},
    {62481, -1, -1},     {62478, -1, -1},
};
// The values are row numbers in kLocalization, so a new tag needs its row at the same position.
// kTagForm is 2 and row 2 holds 62475, the form's caption; kTagEntryText is 21, the last row.
// Counting starts at 1 because row 0 is the blank one.
enum Tag {
    kTagNone = 1, kTagForm, kTagAdd, kTagCopy, kTagCut, kTagPaste, kTagApply, kTagOk, kTagCancel, kTagCategoryGroup,
    kTagName, kTagEditButton, kTagTagLabel, kTagTagEdit, kTagPriority, kTagXP, kTagComments, kTagEntryGroup,
    kTagEntryID, kTagFinish, kTagEntryText
};

constexpr uint32_t kRootLabel = 8277;
constexpr uint32_t kCaption = 62475;
// Starts of the names given to new categories and entries, which a three-digit number follows. The
// same two strings caption the group boxes through kLocalization.
constexpr uint32_t kCategoryBase = 7210, kEntryBase = 61907;
// The position in this list is the priority value the category stores, 0 to 4, because StoreNode
// takes the combo box's item index as it is. Reordering it would change the meaning of saved
// journals.
constexpr uint32_t kPriorities[] = {52920, 5836, 6669, 7770, 52921};
constexpr uint32_t kCheckCaption = 63838;
constexpr uint32_t kEmptyName = 63222, kEmptyTag = 63226, kDuplicateTag = 63224;
constexpr uint32_t kDeleteCategory = 52980, kDeleteEntry = 63263, kDeleteCaption = 7654;
constexpr uint32_t kCancelQuestion = 7207, kCancelCaption = 63391;
constexpr uint32_t kPastedEntryMoved = 66768;  // copied ID, new ID
// Limits both what can be typed into the tag box and the tag AddNewCategory derives from a name.
constexpr size_t kTagLimit = 32;
constexpr const char* kSection = "Journal";

// Text() may be null, so both it and the conversions built on it fall back to an empty string.
UString ToU(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
CExoString FromU(const UString& text) { return CExoString(plat::rtl::ToAnsi(text).c_str()); }

// Node captions, the test for an empty name and the search for a free new name all go through
// here, so they agree on the language being edited.
CExoString TextOf(const CExoLocString& string) {
    CExoString text;
    string.GetText(EditingLanguage, text, 0);
    return text;
}

// Tests the ASCII ranges directly, so the result depends neither on the locale nor on the sign of
// char, as isalnum would.
bool IsAsciiAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The program's one settings file, which the options keep too.
std::string SettingsPath() {
    const CExoString path = SettingsFilePath();
    return path.Text() ? path.Text() : "";
}

// The owner frees the label and the parent shows it; the tag picks its caption from kLocalization,
// so no text is set here.
TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name, int tag, int left, int top) {
    TLabel* label = New<TLabel>(owner, parent, name);
    label->SetTag(tag);
    label->SetBounds(left, top, 120, 13);
    return label;
}

}  // namespace

// The order matters: the controls are created and tagged first, then localized, then given their
// change handlers, and the two localized-text bindings come after those.
TdlgJournalEditor::TdlgJournalEditor(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgJournalEditor");
    SetTag(kTagForm);
    SetPosition(poOwnerFormCenter);
    // The client size comes before the panels because the controls in them are placed for it:
    // bCancel ends at 537 + 75 = 612, which leaves 8 of the 620 pixels at the right, and the right
    // anchor keeps that gap when the form is resized.
    SetClientWidth(620);
    SetClientHeight(420);

    pmMain = new TPopupMenu(this);
    pmMain->SetName("pmMain");
    // The lambda keeps a copy of the member pointer, which outlives this call. Menu items, tool
    // buttons and the tree's shortcuts share the same action methods.
    auto addItem = [this](const char* name, int tag, void (TdlgJournalEditor::*run)(TObject*)) {
        TMenuItem* item = new TMenuItem(this);
        item->SetName(name);
        item->SetTag(tag);
        item->OnClick = [this, run](TObject* s) { (this->*run)(s); };
        pmMain->Items()->Add(item);
        return item;
    };
    miAdd = addItem("miAdd", kTagAdd, &TdlgJournalEditor::actAddExecute);
    miCopy = addItem("miCopy", kTagCopy, &TdlgJournalEditor::actCopyExecute);
    miCut = addItem("miCut", kTagCut, &TdlgJournalEditor::actCutExecute);
    miPaste = addItem("miPaste", kTagPaste, &TdlgJournalEditor::actPasteExecute);

    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetTag(kTagNone);
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(41);
    pButtons->SetBevelOuter(bvNone);
    pButtons->SetCaption(UString());
    auto button = [this](const char* name, int tag, int left) {
        TButton* b = New<TButton>(this, pButtons, name);
        b->SetTag(tag);
        b->SetBounds(left, 8, 75, 25);
        b->SetAnchors(akRight | akTop);
        return b;
    };
    bApply = button("bApply", kTagApply, 375);
    bApply->OnClick = [this](TObject* s) { actApplyExecute(s); };
    bOk = button("bOk", kTagOk, 456);
    bOk->SetDefault(true);
    // OK and Apply share one handler, which tells them apart by the sender and closes the dialog
    // for OK alone.
    bOk->OnClick = [this](TObject* s) { actApplyExecute(s); };
    bCancel = button("bCancel", kTagCancel, 537);
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };

    pLeft = New<TPanel>(this, this, "pLeft");
    pLeft->SetTag(kTagNone);
    pLeft->SetAlign(alLeft);
    pLeft->SetWidth(250);
    pLeft->SetBevelOuter(bvNone);
    pLeft->SetCaption(UString());
    tbMain = New<TToolBar>(this, pLeft, "tbMain");
    tbMain->SetTag(kTagNone);
    tbMain->SetAlign(alTop);
    tbMain->SetShowCaptions(true);
    tbMain->SetButtonWidth(58);
    auto tool = [this](const char* name, int tag, void (TdlgJournalEditor::*run)(TObject*)) {
        TToolButton* b = New<TToolButton>(this, tbMain, name);
        b->SetTag(tag);
        b->OnClick = [this, run](TObject* s) { (this->*run)(s); };
        return b;
    };
    bAdd = tool("bAdd", kTagAdd, &TdlgJournalEditor::actAddExecute);
    tbCopy = tool("tbCopy", kTagCopy, &TdlgJournalEditor::actCopyExecute);
    tbCut = tool("tbCut", kTagCut, &TdlgJournalEditor::actCutExecute);
    tbPaste = tool("tbPaste", kTagPaste, &TdlgJournalEditor::actPasteExecute);
    tvMain = New<TTreeView>(this, pLeft, "tvMain");
    tvMain->SetTag(kTagNone);
    tvMain->SetAlign(alClient);
    tvMain->SetReadOnly(true);
    // OnChanging can refuse to leave a node and OnChange comes after the move, so storing hangs on
    // the first and filling the controls on the second.
    tvMain->OnChanging = [this](TObject* s, TTreeNode* n, bool& allow) { tvMainChanging(s, n, allow); };
    tvMain->OnChange = [this](TObject* s, TTreeNode* n) { tvMainChange(s, n); };
    tvMain->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        tvMainMouseDown(s, b, sh, x, y);
    };
    tvMain->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState sh) { tvMainKeyDown(s, key, sh); };

    spMain = New<TSplitter>(this, this, "spMain");
    spMain->SetTag(kTagNone);
    spMain->SetAlign(alLeft);
    // Controls aligned to the left are ordered by their Left, so the splitter is put at the
    // panel's right edge; at 0 it could land on the panel's left side.
    spMain->SetLeft(pLeft->Width());
    spMain->SetWidth(4);

    pRight = New<TPanel>(this, this, "pRight");
    pRight->SetTag(kTagNone);
    pRight->SetAlign(alClient);
    pRight->SetBevelOuter(bvNone);
    pRight->SetCaption(UString());
    pcMain = New<TPageControl>(this, pRight, "pcMain");
    pcMain->SetTag(kTagNone);
    pcMain->SetAlign(alClient);
    tsCategory = New<TTabSheet>(this, nullptr, "tsCategory");
    tsCategory->SetTag(kTagNone);
    tsCategory->SetPageControl(pcMain);
    // The tabs stay hidden because the kind of the selected node, not the user, decides which page
    // is shown.
    tsCategory->SetTabVisible(false);
    tsEntry = New<TTabSheet>(this, nullptr, "tsEntry");
    tsEntry->SetTag(kTagNone);
    tsEntry->SetPageControl(pcMain);
    tsEntry->SetTabVisible(false);
    // The pages take their design size before their controls are anchored to it.
    for (TTabSheet* sheet : {tsCategory, tsEntry}) sheet->SetBounds(0, 0, 362, 372);

    // The category page.
    gbCategory = New<TGroupBox>(this, tsCategory, "gbCategory");
    gbCategory->SetTag(kTagCategoryGroup);
    gbCategory->SetBounds(0, 0, 362, 372);
    gbCategory->SetAlign(alClient);
    lCategory = NewLabel(this, gbCategory, "lCategory", kTagName, 8, 20);
    eCatName = New<TEdit>(this, gbCategory, "eCatName");
    eCatName->SetTag(kTagNone);
    eCatName->SetBounds(8, 36, 250, 21);
    eCatName->SetAnchors(akLeft | akTop | akRight);
    bCatEdit = New<TButton>(this, gbCategory, "bCatEdit");
    bCatEdit->SetTag(kTagEditButton);
    bCatEdit->SetBounds(264, 35, 82, 23);
    bCatEdit->SetAnchors(akTop | akRight);
    lTag = NewLabel(this, gbCategory, "lTag", kTagTagLabel, 8, 64);
    eTag = New<TEdit>(this, gbCategory, "eTag");
    eTag->SetTag(kTagTagEdit);
    eTag->SetBounds(8, 80, 250, 21);
    eTag->SetAnchors(akLeft | akTop | akRight);
    eTag->SetMaxLength(static_cast<int>(kTagLimit));
    lPriority = NewLabel(this, gbCategory, "lPriority", kTagPriority, 8, 108);
    cbPriority = New<TComboBox>(this, gbCategory, "cbPriority");
    cbPriority->SetTag(kTagNone);
    cbPriority->SetBounds(8, 124, 160, 21);
    cbPriority->SetStyle(csDropDownList);
    lXP = NewLabel(this, gbCategory, "lXP", kTagXP, 180, 108);
    eXP = New<TEdit>(this, gbCategory, "eXP");
    eXP->SetTag(kTagNone);
    eXP->SetBounds(180, 124, 78, 21);
    lCatComments = NewLabel(this, gbCategory, "lCatComments", kTagComments, 8, 152);
    mCatComments = New<TMemo>(this, gbCategory, "mCatComments");
    mCatComments->SetTag(kTagNone);
    mCatComments->SetBounds(8, 168, 338, 160);
    mCatComments->SetAnchors(akLeft | akTop | akRight | akBottom);

    // The entry page.
    gbEntry = New<TGroupBox>(this, tsEntry, "gbEntry");
    gbEntry->SetTag(kTagEntryGroup);
    gbEntry->SetBounds(0, 0, 362, 372);
    gbEntry->SetAlign(alClient);
    lEntryID = NewLabel(this, gbEntry, "lEntryID", kTagEntryID, 8, 20);
    eEntryID = New<TEdit>(this, gbEntry, "eEntryID");
    eEntryID->SetTag(kTagNone);
    eEntryID->SetBounds(8, 36, 100, 21);
    xbEntryFinish = New<TCheckBox>(this, gbEntry, "xbEntryFinish");
    xbEntryFinish->SetTag(kTagFinish);
    xbEntryFinish->SetBounds(120, 38, 226, 17);
    xbEntryFinish->OnClick = [this](TObject* s) { xbEntryFinishClick(s); };
    lEntryText = NewLabel(this, gbEntry, "lEntryText", kTagEntryText, 8, 64);
    mEntryText = New<TMemo>(this, gbEntry, "mEntryText");
    mEntryText->SetTag(kTagNone);
    mEntryText->SetBounds(8, 80, 338, 220);
    mEntryText->SetAnchors(akLeft | akTop | akRight | akBottom);
    bEntryTextEdit = New<TButton>(this, gbEntry, "bEntryTextEdit");
    bEntryTextEdit->SetTag(kTagEditButton);
    bEntryTextEdit->SetBounds(264, 306, 82, 23);
    bEntryTextEdit->SetAnchors(akRight | akBottom);

    // Needs the finished control tree, since it finds each control's strings by Tag. It also runs
    // before the change handlers below are attached.
    LocalizeControls(this, kLocalization);
    SetConstraints({.MinWidth = 385, .MinHeight = 375});
    SetBorderStyle(bsSizeable);

    // These three boxes are stored when the focus leaves them, provided the user changed them; the
    // other controls are stored when their node is left or the journal is applied.
    for (TCustomEdit* edit : {static_cast<TCustomEdit*>(eTag), static_cast<TCustomEdit*>(eXP),
                              static_cast<TCustomEdit*>(eEntryID)}) {
        edit->OnChange = [this](TObject* s) { actSaveFromControlsExecute(s); };
        edit->OnExit = [this](TObject* s) { eExit(s); };
    }
    mCatComments->OnChange = [this](TObject* s) { actSaveFromControlsExecute(s); };
    cbPriority->OnChange = [this](TObject* s) { actSaveFromControlsExecute(s); };
    // A priority picked with the mouse sends no key press, so the click is what marks the journal
    // modified.
    cbPriority->OnClick = [this](TObject* s) { actSetModifiedExecute(s); };
    for (TWinControl* control : std::initializer_list<TWinControl*>{eCatName, eTag, eXP, eEntryID, mCatComments,
                                                                    mEntryText, cbPriority})
        control->OnKeyPress = [this](TObject* s, char16_t& key) { eKeyPress(s, key); };
    eCatName->OnChange = [this](TObject* s) { actSaveFromControlsExecute(s); };
    mEntryText->OnChange = [this](TObject* s) { actSaveFromControlsExecute(s); };

    // Bound after the controls' own handlers, which then run after the bindings'.
    categoryName_ = std::make_unique<TKRTLocEdit>(eCatName);
    categoryName_->SetLanguageButton(bCatEdit);
    categoryName_->OnEdited = [this](TObject* s) { actSetModifiedExecute(s); };
    entryText_ = std::make_unique<TKRTLocEdit>(mEntryText);
    entryText_->SetLanguageButton(bEntryTextEdit);
    entryText_->OnEdited = [this](TObject* s) { actSetModifiedExecute(s); };

    for (uint32_t strRef : kPriorities) cbPriority->Items().Add(ToU(FormatTlkString(strRef)));
    // From here on StoreNode and xbEntryFinishClick act on what the controls hold.
    filling_ = true;
    modified_ = false;
}

TdlgJournalEditor::~TdlgJournalEditor() {
    // Placement is saved first, while the window still has its bounds.
    StorePlacement();
    // Removing nodes moves the selection; with this set, tvMainChanging neither checks nor stores
    // a node on its way out.
    deleting_ = true;
    // The categories hang on the nodes as raw pointers, so they are freed one by one through
    // DeleteCategoryNode rather than left to the tree. Taking item 0 until none is left avoids
    // indexes that shift.
    if (TTreeNode* root = Root())
        while (root->Count() > 0) DeleteCategoryNode(root->Item(0));
    // The bindings are released while the edit controls they were made for still exist.
    categoryName_.reset();
    entryText_.reset();
}

// The tree has one top node, the root label; categories are its children. The result is null until
// LoadJournal has run.
TdlgJournalEditor::TTreeNode* TdlgJournalEditor::Root() const { return tvMain->Items().GetFirstNode(); }

// Data() is untyped, so the cast is right only after IsCategory has confirmed the kind of node.
// Other nodes give null, which lets callers pass whatever is selected and test the result. EntryOf
// works the same way.
TJournalCategory* TdlgJournalEditor::CategoryOf(const TTreeNode* node) {
    return IsCategory(node) ? static_cast<TJournalCategory*>(node->Data()) : nullptr;
}

TJournalEntry* TdlgJournalEditor::EntryOf(const TTreeNode* node) {
    return IsEntry(node) ? static_cast<TJournalEntry*>(node->Data()) : nullptr;
}

// The ID is padded to four digits so that sorting by caption gives numeric order: 7 becomes [0007]
// and 12 becomes [0012], which holds up to 9999. The largest positive ID has ten digits and makes
// 15 characters, which with the terminator just fills the buffer. The caption is cut at
// kEntryLabelLimit; the entry's text is not touched.
CExoString TdlgJournalEditor::EntryLabel(const TJournalEntry& entry) {
    char id[16];
    std::snprintf(id, sizeof id, "[%04d] - ", entry.ID);
    const CExoString text = TextOf(entry.Text);
    std::string label = std::string(id) + (text.Text() ? text.Text() : "");
    if (label.size() > static_cast<size_t>(kEntryLabelLimit)) label.resize(kEntryLabelLimit);
    return CExoString(label.c_str());
}

// Sorts the direct children only, by caption, so a node's caption must be up to date before the
// call. A null node is ignored.
void TdlgJournalEditor::SortChildren(TTreeNode* node) {
    if (node) node->AlphaSort(false);
}

// A rename or a new ID moves a node among its sorted siblings. The node the designer goes on with
// stays on the row of the tree where it was drawn, as far as the rows above and below allow, so
// that neither the eye nor the next click loses it; in view in any case.
void TdlgJournalEditor::SortKeepingRow(TTreeNode* parent, TTreeNode* kept) {
    // The row has to be measured before the sort, as afterwards the old position is lost.
    const TRect before = kept ? tvMain->NodeRect(kept) : TRect{};
    SortChildren(parent);
    if (!kept) return;
    // Opens the parents as well, so the node is sure to be found among the visible rows collected
    // below.
    kept->MakeVisible();
    // A node that was not drawn, or was cut off at an edge, has no row worth keeping; being in
    // view is enough.
    if (before.Height() <= 0 || before.Top < 0 || before.Bottom > tvMain->ClientHeight()) return;
    std::vector<TTreeNode*> rows;
    for (TTreeNode* n = tvMain->Items().GetFirstNode(); n; n = n->GetNextVisible()) rows.push_back(n);
    const int at = static_cast<int>(std::find(rows.begin(), rows.end(), kept) - rows.begin());
    const int page = std::max(1, tvMain->ClientHeight() / tvMain->ItemHeight());
    // The new first row is the node's new index less the rows that were above it on screen. With
    // rows 16 high, a node drawn at 48 had 3 above it; if it is now at index 12, row 9 goes to the
    // top. With 30 rows and 10 to a page the limit is 20, so index 28 gives 25, cut to 20.
    const int top = std::clamp(at - before.Top / tvMain->ItemHeight(), 0,
                               std::max(0, static_cast<int>(rows.size()) - page));
    if (top < static_cast<int>(rows.size())) tvMain->SetTopItem(rows[static_cast<size_t>(top)]);
}

void TdlgJournalEditor::LoadJournal() {
    TJournalFile journal;
    journal.Load();
    // A reload starts by freeing the old categories, because clearing the tree would drop the
    // pointers without freeing what they point to.
    deleting_ = true;
    if (TTreeNode* root = Root())
        while (root->Count() > 0) DeleteCategoryNode(root->Item(0));
    tvMain->Items().Clear();
    deleting_ = false;
    TTreeNode* root = tvMain->Items().AddChild(nullptr, ToU(FormatTlkString(kRootLabel)));
    for (int32_t i = 0; i < journal.GetCategoryCount(); ++i) {
        auto copy = std::make_unique<TJournalCategory>();
        // The node gets its own copy because the journal object ends with this method. Edits
        // therefore reach the file through SaveJournal and not before.
        copy->Assign(journal.GetCategory(i));
        TJournalCategory* category = copy.release();  // owned by its node from here on
        TTreeNode* node = tvMain->Items().AddChildObject(root, ToU(TextOf(category->Name)), category);
        for (int32_t e = 0; e < category->GetEntryCount(); ++e) {
            TJournalEntry* entry = category->GetEntry(e);
            // The pointer is borrowed from the category, so the entry's node has to be gone before
            // the category is freed.
            tvMain->Items().AddChildObject(node, ToU(EntryLabel(*entry)), entry);
        }
    }
    // Recursive, unlike SortChildren: it orders the categories and the entries below each of them.
    tvMain->AlphaSort(true);
}

int TdlgJournalEditor::ShowModal() {
    // The language is set before the load, because tvMainChange hands the bindings their strings
    // further down.
    categoryName_->Language = EditingLanguage;
    entryText_->Language = EditingLanguage;
    LoadJournal();
    TTreeNode* root = Root();
    tvMain->SetSelected(root);
    // Called directly so that the controls are filled for the root even if selecting it raised no
    // change event.
    tvMainChange(tvMain, root);
    root->Expand(false);
    RestorePlacement();
    // The designer starts in the tree: its arrows, its keys and its context menu work at once.
    SetActiveControl(tvMain);
    return TForm::ShowModal();
}

void TdlgJournalEditor::StorePlacement() {
    try {
        plat::rtl::TIniFile ini(SettingsPath());
        // For a maximized window only the flag is written. The last normal bounds stay in the
        // file, so a later session can still restore the window to them.
        if (WindowState() == wsMaximized) {
            ini.WriteBool(kSection, "Maximized", true);
            return;
        }
        ini.WriteBool(kSection, "Maximized", false);
        ini.WriteInteger(kSection, "X", Left());
        ini.WriteInteger(kSection, "Y", Top());
        ini.WriteInteger(kSection, "Width", Width());
        ini.WriteInteger(kSection, "Height", Height());
    } catch (...) {
        // The placement is a convenience; a settings file that cannot be written is not an error here.
    }
}

void TdlgJournalEditor::RestorePlacement() {
    // Defaults for the first use, centred on the owner: an owner at 100 that is 1000 wide and a
    // form 640 wide give 100 + 360 / 2 = 280. Without a window as owner the present position
    // serves.
    int x = Left(), y = Top();
    if (auto* owner = dynamic_cast<TWinControl*>(Owner())) {
        x = owner->Left() + (owner->Width() - Width()) / 2;
        y = owner->Top() + (owner->Height() - Height()) / 2;
    }
    const plat::rtl::TIniFile ini(SettingsPath());
    const int width = ini.ReadInteger(kSection, "Width", Width());
    const int height = ini.ReadInteger(kSection, "Height", Height());
    // The constructor asked for centring on the owner, which would override the stored position
    // when the form is shown.
    SetPosition(poDesigned);
    SetBounds(ini.ReadInteger(kSection, "X", x), ini.ReadInteger(kSection, "Y", y), width, height);
    // Comes after the bounds, so that they become the size the window returns to from maximized.
    if (ini.ReadBool(kSection, "Maximized", false)) SetWindowState(wsMaximized);
}

// Reports the first problem found, in the order empty name, empty tag, tag used by another
// category, and puts the focus on the box to correct. A node that is no category passes.
bool TdlgJournalEditor::CheckCategory(TTreeNode* node) {
    TJournalCategory* category = CategoryOf(node);
    if (!category) return true;
    uint32_t text = 0;
    TWinControl* focus = nullptr;
    if (TextOf(category->Name).IsEmpty()) {
        text = kEmptyName;
        focus = eCatName;
    } else if (category->Tag.IsEmpty()) {
        text = kEmptyTag;
        focus = eTag;
    } else {
        for (int i = 0; i < Root()->Count() && !text; ++i) {
            const TJournalCategory* other = CategoryOf(Root()->Item(i));
            if (other && other != category && other->Tag == category->Tag) {
                text = kDuplicateTag;
                focus = eTag;
            }
        }
    }
    if (!text) return true;
    ShowAppMessageBox(GetTlkString(text).Text(), FormatTlkString(kCheckCaption).Text(), MB_OK | MB_ICONWARNING,
                      nullptr);
    // Focusing a control that is hidden or disabled raises an exception, hence the test.
    if (focus && focus->CanFocus()) focus->SetFocus();
    return false;
}

// Copies the controls into the node's data and renews its caption. It returns false in one case,
// when the typed entry ID belongs to another entry of the category. inView is the node to hold on
// its row while sorting, by default the stored node itself.
bool TdlgJournalEditor::StoreNode(TTreeNode* node, TTreeNode* inView) {
    // While code is filling the controls they may not match the node, so nothing is taken from
    // them and the caller may go on.
    if (!filling_) return true;
    if (!inView) inView = node;
    if (TJournalCategory* category = CategoryOf(node)) {
        category->Name = categoryName_->LocString;
        category->Tag = FromU(eTag->Text());
        // A priority read from a file outside the list shows no item and is kept.
        if (cbPriority->ItemIndex() >= 0) category->Priority = cbPriority->ItemIndex();
        // A text that is not accepted as a number leaves the old XP, and the box is then rewritten
        // with the value really held.
        int32_t xp = category->XP;
        if (ReadWholeNumber(eXP->Text(), xp)) category->XP = xp;
        filling_ = false;
        eXP->SetText(plat::rtl::ToUString(std::to_string(category->XP)));
        filling_ = true;
        category->Comment = FromU(mCatComments->Text());
        // Clearing the flags keeps eExit from storing the same values again.
        eTag->SetModified(false);
        eXP->SetModified(false);
        node->SetText(ToU(TextOf(category->Name)));
        SortKeepingRow(Root(), inView);
        return true;
    }
    TJournalEntry* entry = EntryOf(node);
    if (!entry) return true;
    TJournalCategory* category = CategoryOf(node->Parent());
    int32_t id = entry->ID;
    // The ID is put back explicitly when the text is refused, so a partly read number cannot get
    // through.
    if (!ReadWholeNumber(eEntryID->Text(), id)) id = entry->ID;
    bool taken = false;
    for (int32_t i = 0; category && i < category->GetEntryCount(); ++i)
        if (category->GetEntry(i) != entry && category->GetEntry(i)->ID == id) taken = true;
    // Off while the ID box is rewritten, and across the message box too, so a store started in the
    // meantime does nothing.
    filling_ = false;
    // A clash leaves the whole entry as it was, its text and finish mark included. With entries 1,
    // 2 and 3, typing 2 for the third brings the warning, shows 3 again and returns false, so the
    // selection does not move.
    if (taken) {
        ShowAppMessageBox("Bad ID", "Error", MB_OK | MB_ICONWARNING, nullptr);
        pcMain->SetActivePage(tsEntry);
        eEntryID->SetText(plat::rtl::ToUString(std::to_string(entry->ID)));
        filling_ = true;
        if (eEntryID->CanFocus()) eEntryID->SetFocus();
        return false;
    }
    const int32_t oldId = entry->ID;
    entry->Text = entryText_->LocString;
    entry->SetID(id);
    entry->End = xbEntryFinish->Checked();
    // The ID the entry really has: 0 and negative numbers leave it unchanged.
    eEntryID->SetText(plat::rtl::ToUString(std::to_string(entry->ID)));
    filling_ = true;
    eEntryID->SetModified(false);
    node->SetText(ToU(EntryLabel(*entry)));
    // The caption begins with the ID, so a new text alone does not call for a sort.
    if (entry->ID != oldId) SortKeepingRow(node->Parent(), inView);
    return true;
}

void TdlgJournalEditor::tvMainChanging(TObject*, TTreeNode* entering, bool& allowChange) {
    if (deleting_) {
        allowChange = true;
        return;
    }
    // The selection has not moved yet, so this is still the node whose values the controls show.
    TTreeNode* leaving = tvMain->Selected();
    // The check comes before the store; if either fails, the change is refused and the node stays
    // selected.
    if (IsCategory(leaving) && !CheckCategory(leaving)) {
        allowChange = false;
        return;
    }
    // The node clicked stays under the pointer when the stored one moves.
    allowChange = StoreNode(leaving, entering);
}

void TdlgJournalEditor::tvMainChange(TObject*, TTreeNode* node) {
    // Setting the controls raises their events; with this off they neither store into the node nor
    // mark the journal modified.
    filling_ = false;
    const bool category = IsCategory(node);
    if (TJournalEntry* entry = EntryOf(node)) {
        pcMain->SetActivePage(tsEntry);
        entryText_->SetLocString(entry->Text);
        eEntryID->SetText(plat::rtl::ToUString(std::to_string(entry->ID)));
        xbEntryFinish->SetChecked(entry->End);
    } else {
        pcMain->SetActivePage(tsCategory);
        if (TJournalCategory* data = CategoryOf(node)) {
            categoryName_->SetLocString(data->Name);
            eTag->SetText(ToU(data->Tag));
            // A value outside 0 to 4 selects nothing, and StoreNode takes that as a sign to keep
            // the stored priority.
            cbPriority->SetItemIndex(data->Priority >= 0 && data->Priority <= 4 ? data->Priority : -1);
            eXP->SetText(plat::rtl::ToUString(std::to_string(data->XP)));
            mCatComments->SetText(ToU(data->Comment));
        } else {
            // The root, or no node at all, blanks both pages, so nothing of the node before it
            // stays in the controls.
            categoryName_->SetLocString(CExoLocString());
            eTag->SetText(UString());
            cbPriority->SetItemIndex(-1);
            eXP->SetText(UString());
            mCatComments->SetText(UString());
            entryText_->SetLocString(CExoLocString());
            eEntryID->SetText(UString());
            xbEntryFinish->SetChecked(false);
        }
    }
    // The texts now match the data, so leaving a box without typing must not count as an edit.
    eTag->SetModified(false);
    eXP->SetModified(false);
    eEntryID->SetModified(false);
    filling_ = true;
    // With the root selected the category page is shown but has nothing to edit, so its controls
    // are disabled.
    for (TControl* control : std::initializer_list<TControl*>{lCategory, eCatName, bCatEdit, lTag, eTag, lPriority,
                                                              cbPriority, lXP, eXP, lCatComments, mCatComments})
        control->SetEnabled(category);
    UpdateActions();
}

// A copied category can be pasted on the root and a copied entry on a category. The keyboard
// shortcuts do not look at these enabled states, which is why the actions test the selection again
// themselves.
void TdlgJournalEditor::UpdateActions() {
    TTreeNode* node = tvMain->Selected();
    const bool category = IsCategory(node), entry = IsEntry(node);
    const bool canAdd = node == nullptr || node == Root() || category;
    const bool canCopy = category || entry;
    const bool canPaste = (node && node == Root() && clipCategory_) || (category && clipEntry_);
    bAdd->SetEnabled(canAdd);
    miAdd->SetEnabled(canAdd);
    tbCopy->SetEnabled(canCopy);
    miCopy->SetEnabled(canCopy);
    tbCut->SetEnabled(canCopy);
    miCut->SetEnabled(canCopy);
    tbPaste->SetEnabled(canPaste);
    miPaste->SetEnabled(canPaste);
}

void TdlgJournalEditor::tvMainMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (button != mbRight) return;
    TTreeNode* node = tvMain->GetNodeAt(x, y);
    if (!node) return;
    // Selecting the node that is already selected raises no OnChanging, so its check and store are
    // done here before a menu command works on its data.
    if (node == tvMain->Selected()) {
        if (IsCategory(node)) CheckCategory(node);
        StoreNode(node);
    }
    tvMain->SetSelected(node);
    // The selection may have been refused in tvMainChanging; the controls are refilled only if the
    // clicked node really has it.
    if (tvMain->Selected() == node) tvMainChange(tvMain, node);
    const TPoint at = tvMain->ClientToScreen({x, y});
    pmMain->Popup(at.X, at.Y);
}

// Letter keys arrive as virtual key codes, equal to the capital letters whatever the state of
// Shift. Ctrl+S passes the tree as sender, so it saves without closing the dialog.
void TdlgJournalEditor::tvMainKeyDown(TObject*, uint16_t& key, TShiftState shift) {
    if (key == VK_DELETE) {
        actDeleteExecute(tvMain);
        return;
    }
    if ((shift & ssCtrl) == 0) return;
    switch (key) {
    case 'A': actAddExecute(tvMain); break;
    case 'S': actApplyExecute(tvMain); break;
    case 'C': actCopyExecute(tvMain); break;
    case 'X': actCutExecute(tvMain); break;
    case 'V': actPasteExecute(tvMain); break;
    default: return;
    }
    // A zero key marks the shortcut as handled, so the tree does not act on it as well. Other Ctrl
    // combinations return earlier and keep their usual effect.
    key = 0;
}

TdlgJournalEditor::TTreeNode* TdlgJournalEditor::AddNewCategory() {
    const CExoString base = FormatTlkString(kCategoryBase);
    TTreeNode* root = Root();
    CExoString name;
    // Tries 000, 001 and so on until no category has the name, ignoring case. If the base were New
    // and New000 existed, the result would be New001.
    for (int n = 0;; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", n);
        name = base + CExoString(number);
        bool taken = false;
        for (int i = 0; i < root->Count() && !taken; ++i)
            if (const TJournalCategory* other = CategoryOf(root->Item(i)))
                taken = plat::rtl::AnsiCompareText(ToU(TextOf(other->Name)), ToU(name)) == 0;
        if (!taken) break;
    }
    auto category = std::make_unique<TJournalCategory>();
    category->Name.AddString(EditingLanguage, name, 0);
    // The tag is the name without characters outside ASCII letters and digits, cut at 32: My
    // Plot001 would give MyPlot001.
    std::string tag;
    for (const char* c = name.Text(); c && *c && tag.size() < kTagLimit; ++c)
        if (IsAsciiAlphanumeric(*c)) tag += *c;
    category->Tag = CExoString(tag.c_str());
    // From here the node owns the category, to be freed by DeleteCategoryNode.
    TTreeNode* node = tvMain->Items().AddChildObject(root, ToU(name), category.release());
    SortChildren(root);
    return node;
}

// The category creates the entry, gives it its ID and keeps owning it. The result is null if the
// node is no category.
TdlgJournalEditor::TTreeNode* TdlgJournalEditor::AddNewEntry(TTreeNode* categoryNode) {
    TJournalCategory* category = CategoryOf(categoryNode);
    if (!category) return nullptr;
    TJournalEntry* entry = category->AddEntry();
    char number[16];
    std::snprintf(number, sizeof number, "%03d", entry->ID);
    entry->Text.AddString(EditingLanguage, FormatTlkString(kEntryBase) + CExoString(number), 0);
    TTreeNode* node = tvMain->Items().AddChildObject(categoryNode, ToU(EntryLabel(*entry)), entry);
    SortChildren(categoryNode);
    return node;
}

// Appends a counter to the original tag, not to the last attempt, so suffixes do not pile up. With
// plot and plot_0 in use, a pasted plot becomes plot_0, which is taken, then plot_1. A tag that is
// already unique is left alone.
void TdlgJournalEditor::MakeTagUnique(TTreeNode* categoryNode) {
    TJournalCategory* category = CategoryOf(categoryNode);
    if (!category) return;
    const CExoString base = category->Tag;
    auto taken = [&] {
        for (int i = 0; i < Root()->Count(); ++i) {
            const TJournalCategory* other = CategoryOf(Root()->Item(i));
            if (other && other != category && other->Tag == category->Tag) return true;
        }
        return false;
    };
    for (int n = 0; taken(); ++n) {
        const std::string tag = std::string(base.Text() ? base.Text() : "") + "_" + std::to_string(n);
        category->Tag = CExoString(tag.c_str());
    }
}

void TdlgJournalEditor::actAddExecute(TObject*) {
    TTreeNode* selected = tvMain->Selected();
    TTreeNode* added = nullptr;
    if (IsCategory(selected)) added = AddNewEntry(selected);
    else if (selected == nullptr || selected == Root()) added = AddNewCategory();
    else return;
    // With nothing selected the new category becomes the selection. Otherwise the selection stays
    // on the parent, so repeated adds go on under the same node.
    if (!selected) {
        tvMain->SetSelected(added);
        selected = added;
    }
    selected->Expand(false);
    UpdateActions();
    actSetModifiedExecute(nullptr);
}

void TdlgJournalEditor::actCopyExecute(TObject*) {
    TTreeNode* selected = tvMain->Selected();
    if (!IsCategory(selected) && !IsEntry(selected)) return;
    // Both are emptied first, so at most one of them is filled and the kind of the last copy
    // decides where it can be pasted.
    clipCategory_.reset();
    clipEntry_.reset();
    if (TJournalCategory* category = CategoryOf(selected)) {
        clipCategory_ = std::make_unique<TJournalCategory>();
        // A separate copy, so later edits or the deletion in a cut do not reach what will be
        // pasted.
        clipCategory_->Assign(category);
    } else if (TJournalEntry* entry = EntryOf(selected)) {
        clipEntry_ = std::make_unique<TJournalEntry>();
        clipEntry_->Assign(entry);
    }
    UpdateActions();
}

void TdlgJournalEditor::actCutExecute(TObject* sender) {
    TTreeNode* selected = tvMain->Selected();
    if (!IsCategory(selected) && !IsEntry(selected)) return;
    // The copy has to come first, since deleting frees the data it is made from.
    actCopyExecute(sender);
    actDeleteExecute(sender);
    actSetModifiedExecute(sender);
}

void TdlgJournalEditor::actPasteExecute(TObject*) {
    TTreeNode* selected = tvMain->Selected();
    if (selected && selected == Root() && clipCategory_) {
        TTreeNode* node = AddNewCategory();
        TJournalCategory* category = CategoryOf(node);
        // Replaces the generated name and tag with the copied ones, so the tag has to be made
        // unique again afterwards.
        category->Assign(clipCategory_.get());
        MakeTagUnique(node);
        // The copied entries came in with the category and have no nodes yet.
        for (int32_t e = 0; e < category->GetEntryCount(); ++e) {
            TJournalEntry* entry = category->GetEntry(e);
            tvMain->Items().AddChildObject(node, ToU(EntryLabel(*entry)), entry);
        }
        node->SetText(ToU(TextOf(category->Name)));
        actSetModifiedExecute(nullptr);
    } else if (IsCategory(selected) && clipEntry_) {
        TTreeNode* node = AddNewEntry(selected);
        TJournalCategory* category = CategoryOf(selected);
        TJournalEntry* entry = EntryOf(node);
        // The ID given to the new entry is remembered, because Assign overwrites it with the
        // copied one. If the copied 5 is already in the category and the new entry had been given
        // 6, it goes back to 6 and the message names both.
        const int32_t newId = entry->ID;
        entry->Assign(clipEntry_.get());
        bool taken = false;
        for (int32_t i = 0; i < category->GetEntryCount(); ++i)
            if (category->GetEntry(i) != entry && category->GetEntry(i)->ID == entry->ID) taken = true;
        if (taken) {
            const int32_t copiedId = entry->ID;
            entry->SetID(newId);
            const CExoString text = FormatTlkString(kPastedEntryMoved, copiedId, newId);
            ShowAppMessageBox(text.Text(), nullptr, MB_OK, nullptr);
        }
        node->SetText(ToU(EntryLabel(*entry)));
        selected->Expand(false);
        actSetModifiedExecute(nullptr);
    } else {
        return;
    }
    // The new node was sorted under its generated caption; the pasted one may belong elsewhere.
    SortChildren(selected);
}

void TdlgJournalEditor::DeleteCategoryNode(TTreeNode* node) {
    // Takes over the category and frees it on return, after the nodes that point to it and its
    // entries are gone.
    std::unique_ptr<TJournalCategory> category(CategoryOf(node));
    // Cleared first, so an event raised during the deletion finds no category on this node.
    node->SetData(nullptr);
    node->DeleteChildren();
    node->Delete();
}

void TdlgJournalEditor::DeleteSelectedNode(TTreeNode* node) {
    // The node about to go must not be checked or stored: an empty or duplicate tag would
    // otherwise keep its category from being deleted.
    deleting_ = true;
    // Moving to the parent first refills the controls from a node that stays.
    tvMain->SetSelected(node->Parent());
    if (IsCategory(node)) {
        DeleteCategoryNode(node);
    } else if (TJournalEntry* entry = EntryOf(node)) {
        // The entry is taken from its category while the node still leads to its parent.
        if (TJournalCategory* category = CategoryOf(node->Parent())) category->RemoveEntry(entry);
        node->Delete();
    }
    deleting_ = false;
    UpdateActions();
}

void TdlgJournalEditor::actDeleteExecute(TObject*) {
    TTreeNode* selected = tvMain->Selected();
    CExoString question;
    if (TJournalCategory* category = CategoryOf(selected)) question = FormatTlkString(kDeleteCategory, TextOf(category->Name));
    else if (IsEntry(selected)) question = GetTlkString(kDeleteEntry);
    else return;
    // Caption and question are kept in variables so that the pointers from Text() stay valid while
    // the message box is open.
    const CExoString caption = GetTlkString(kDeleteCaption);
    if (ShowAppMessageBox(question.Text(), caption.Text(), MB_YESNO | MB_ICONQUESTION, nullptr) != IDYES) return;
    DeleteSelectedNode(selected);
    actSetModifiedExecute(nullptr);
}

bool TdlgJournalEditor::SaveJournal() {
    // Cleared before the attempt, together with the star in the caption; a failed save sets both
    // again.
    modified_ = false;
    SetCaption(ToU(GetTlkString(kCaption)));
    TJournalFile journal;
    TTreeNode* root = Root();
    // The categories are written in the order of the tree, so the sorted order is also the order
    // in the file.
    for (int i = 0; root && i < root->Count(); ++i)
        if (const TJournalCategory* category = CategoryOf(root->Item(i))) journal.AddCategory()->Assign(category);
    if (journal.Save()) return true;
    // Nothing was written: the edits are still only in the tree.
    actSetModifiedExecute(nullptr);
    return false;
}

void TdlgJournalEditor::actApplyExecute(TObject* sender) {
    TTreeNode* selected = tvMain->Selected();
    // A category that fails the check stops the method before anything is stored or written.
    if (IsCategory(selected) && !CheckCategory(selected)) return;
    StoreNode(selected);
    // After a failure the dialog stays open, even for OK, so the edits in the tree are not lost.
    if (!SaveJournal()) {
        WarnResourceFileProblem(this, CResRef(TJournalFile::kJournalFileName), TJournalFile::kJournalFileType, true);
        return;
    }
    plothost::SetModified();
    if (sender == bOk) SetModalResult(mrOk);
}

void TdlgJournalEditor::bCancelClick(TObject*) {
    // Asks only if there are unsaved edits. Closing drops those, which live in the tree's copies;
    // what Apply has already saved stays in the file.
    if (modified_ && ShowAppMessageBox(GetTlkString(kCancelQuestion).Text(), GetTlkString(kCancelCaption).Text(),
                                       MB_YESNO | MB_ICONQUESTION, nullptr) != IDYES)
        return;
    SetModalResult(mrCancel);
}

// Reduces the XP box to digits, so 12a4 becomes 124 with the caret at the end. The storing is left
// to StoreNode. It also serves as change handler for the other controls, where it finds the XP
// text unchanged and returns.
void TdlgJournalEditor::actSaveFromControlsExecute(TObject*) {
    const UString text = eXP->Text();
    UString digits;
    for (char16_t c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    if (digits == text) return;
    // Raises OnChange again; that second call finds digits only and returns, which ends the
    // recursion.
    eXP->SetText(digits);
    eXP->SetSelStart(static_cast<int>(digits.size()));
}

void TdlgJournalEditor::actSetModifiedExecute(TObject*) {
    modified_ = true;
    // The caption is built anew from its string, so repeated calls do not add more stars.
    SetCaption(ToU(GetTlkString(kCaption) + CExoString(" *")));
}

void TdlgJournalEditor::eExit(TObject* sender) {
    auto* edit = dynamic_cast<TCustomEdit*>(sender);
    // Modified() tells typing from mere passing through. It is cleared when the values are stored
    // or another node is shown.
    if (edit && edit->Modified()) StoreNode(tvMain->Selected());
}

// Goes by the key press and not by the resulting text, so a character the XP filter then removes
// also marks the journal modified.
void TdlgJournalEditor::eKeyPress(TObject*, char16_t&) { actSetModifiedExecute(nullptr); }

void TdlgJournalEditor::xbEntryFinishClick(TObject*) {
    // Setting the check box from code raises OnClick too; without this test, merely selecting an
    // entry could mark the journal modified.
    if (!filling_) return;
    actSetModifiedExecute(nullptr);
    actSaveFromControlsExecute(nullptr);
}
