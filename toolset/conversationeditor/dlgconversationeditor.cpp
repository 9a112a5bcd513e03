// The conversation editor window: its design, localisation, construction and destruction, and
// the layout kept in the settings file.
#include "conversationeditor/dlgconversationeditor.h"

#include <algorithm>

#include "build/reseditor.h"
#include "conversationeditor/convoptions.h"
#include "conversationeditor/convtree_internal.h"
#include "conversation/dialogue.h"
#include "conversationeditor/dlgconversationsearch.h"
#include "editor/editscript.h"
#include "conversationeditor/fraconversationtree.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/rtl/inifiles.h"
#include "plot/journal.h"
#include "services/helpwindow.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/tlkstrings.h"
#include "sound/exosound.h"
#include "sound/exosoundsource.h"

using namespace plat::ui;
using namespace conversationtree;
using plat::rtl::TObject;

namespace {

// Rows by Tag: {caption, short hint, long hint}; a single hint serves as both.
const LocalizationEntry kEditorTable[] = {
    {0, 0, 0},              {-1, -1, -1},           {7838, -1, -1},         {-1, 62476, 62476},
    {-1, 61625, 61625},     {-1, 61624, 61624},     {-1, 61626, 61626},     {-1, 7900, 7900},
    {-1, 6657, 6657},       {-1, 10356, 10356},     {-1, 7346, 7346},       {-1, 63266, 63266},
    {-1, 63267, 63267},     {-1, 8265, 8265},       {-1, 8266, 8266},       {-1, 8267, 8267},
    {-1, 8268, 8268},       {-1, 10434, 10434},     {-1, 63268, 63268},     {-1, 10564, 10564},
    {-1, 63269, 63269},     {-1, 63270, 63270},     {-1, 63271, 63271},     {-1, 63272, 63272},
    {-1, 63273, 63273},     {7905, -1, -1},         {63274, -1, -1},        {63275, -1, -1},
    {63276, -1, -1},        {63277, -1, -1},        {7094, -1, -1},         {53063, -1, -1},
    {63278, -1, -1},        {7260, -1, -1},         {7355, -1, -1},         {68651, -1, -1},
    {7304, -1, -1},         {7183, 7276, -1},       {7304, 7118, 7117},     {63279, -1, -1},
    {62478, -1, -1},        {63280, -1, -1},        {63281, -1, -1},        {63282, -1, -1},
    {63283, -1, -1},        {63284, -1, -1},        {7636, -1, -1},         {7183, -1, -1},
    {10562, -1, -1},        {-1, -1, -1},           {63286, -1, -1},        {5545, -1, -1},
    {63638, -1, -1},        {83467, -1, -1},        {63666, -1, -1},        {-1, 63411, 63411},
    {3695, -1, 3696},       {-1, 63666, 63666},
};
// Tags index the table, so 58 rows cover tags 0 to 57, and bInsertToken uses the last one. A
// control with a new tag needs a row at that position and a new count here.
static_assert(sizeof kEditorTable / sizeof kEditorTable[0] == 58);

// Talk-table text and animation number of each item of the animation list.
const struct {
    uint32_t strRef;
    // FillAnimationList keeps this number with the list item, so the handlers need not search the
    // table by text. The items are added in table order.
    int32_t animation;
} kAnimations[] = {
    {63795, 0},  {3559, 88},  {342, 28},   {66502, 29}, {275, 30},   {66504, 33}, {703, 34},
    {699, 35},   {66505, 37}, {66506, 38}, {66507, 39}, {66508, 40}, {66509, 41}, {66510, 44},
    {66511, 45}, {66512, 46}, {66513, 48}, {66514, 70}, {66515, 71},
};

constexpr const char* kLayoutSection = "Conversation";
// The pictures of the five display filters, in the colours of their fields.
constexpr TColor kFilterColours[] = {0x0000C0C0, 0x0000A000, 0x00C06000, 0x00C000C0, 0x00C0C000};
constexpr int kTextMaxLength = 1024;

// The Play button's source over the sound system.
class ExoPreviewSound : public TConversationPreviewSound {
public:
    explicit ExoPreviewSound(const CResRef& resRef) : source_(resRef) {
        source_.SetPriorityGroup(0);
        source_.SetVolume(127);
        source_.SetPositional(0);
    }
    void Stop() override { source_.Stop(); }
    void SetResRef(const CResRef& resRef) override { source_.SetResRef(resRef, 0); }
    void Play() override { source_.Play(); }

private:
    CExoSoundSource source_;
};

}  // namespace

// Creates a control that the window owns and the given parent displays. The tag is set at once
// because LocalizeControls later uses it to pick a row of kEditorTable. Controls without text in
// the table share tag 1, whose row is {-1, -1, -1}.
template <class T>
T* TdlgConversationEditor::Add(TWinControl* parent, const char* name, int tag) {
    T* control = New<T>(this, parent, name);
    control->SetTag(tag);
    return control;
}

// Wraps a pointer to member function in a closure bound to this window, so the action can call an
// ordinary method. With a null handler OnExecute is left unset, and the caller has to supply it.
// The window owns the action.
TAction* TdlgConversationEditor::AddAction(const char* name, int tag, void (TdlgConversationEditor::*handler)(TObject*)) {
    auto* action = new TAction(this);
    action->SetName(name);
    action->SetTag(tag);
    action->SetActionList(MainActionList);
    if (handler != nullptr) action->SetOnExecute([this, handler](TObject* sender) { (this->*handler)(sender); });
    return action;
}

// Has to run before BuildForm, because the tool buttons, menu items and control events made there
// use these action pointers.
void TdlgConversationEditor::BuildActions() {
    MainActionList = new TActionList(this);
    MainActionList->SetName("MainActionList");
    using E = TdlgConversationEditor;
    // An action carries the same tag as the tool button that shows it, such as 13 for actNew and
    // tbNew, so both take the same row of the table.
    actNew = AddAction("actNew", 13, &E::actNewExecute);
    actOpen = AddAction("actOpen", 14, &E::actOpenExecute);
    actClose = AddAction("actClose", 15, &E::actCloseExecute);
    actSave = AddAction("actSave", 16, &E::actSaveExecute);
    actSave->SetShortCut(ShortCut('S', ssCtrl));
    actSaveAs = AddAction("actSaveAs", 17, &E::actSaveAsExecute);
    actSaveAll = AddAction("actSaveAll", 18, &E::actSaveAllExecute);
    actShowOptionsDlg = AddAction("actShowOptionsDlg", 19, &E::actShowOptionsDlgExecute);
    // These four are made without a handler; onActiveFrame supplies it below.
    actConversationAdd = AddAction("actConversationAdd", 3, nullptr);
    actConversationCopy = AddAction("actConversationCopy", 4, nullptr);
    actConversationCut = AddAction("actConversationCut", 5, nullptr);
    actConversationPaste = AddAction("actConversationPaste", 6, nullptr);
    // The four run the frame's own command of the active tab.
    auto onActiveFrame = [this](TAction* action, TAction* TfraConversationTree::*frameAction) {
        // The closure keeps a pointer to a member of the frame class, not to one frame's action.
        // The frame is looked up on each execution, so the command follows a change of tab, and a
        // page without a frame makes it do nothing.
        action->SetOnExecute([this, frameAction](TObject*) {
            if (TfraConversationTree* frame = FrameOf(pcMainText->ActivePage())) (frame->*frameAction)->Execute();
        });
    };
    onActiveFrame(actConversationAdd, &TfraConversationTree::actAdd);
    onActiveFrame(actConversationCopy, &TfraConversationTree::actCopy);
    onActiveFrame(actConversationCut, &TfraConversationTree::actDeleteWithCopy);
    onActiveFrame(actConversationPaste, &TfraConversationTree::actPaste);
    actExpandConvTree = AddAction("actExpandConvTree", 11, nullptr);
    // Expanding and collapsing go to currentFrame_, where the four commands above ask the active
    // page. While currentFrame_ is null, as the constructor leaves it, the command does nothing.
    actExpandConvTree->SetOnExecute([this](TObject*) {
        if (currentFrame_ != nullptr) currentFrame_->actExpandAll->Execute();
    });
    actCollapseConvTree = AddAction("actCollapseConvTree", 12, nullptr);
    actCollapseConvTree->SetOnExecute([this](TObject*) {
        if (currentFrame_ != nullptr) currentFrame_->actCollapseAll->Execute();
    });
    actSetModified = AddAction("actSetModified", 1, &E::actSetModifiedExecute);
    actQuit = AddAction("actQuit", 1, nullptr);
    actQuit->SetCaption(u"Exit");
    actQuit->SetOnExecute([](TObject*) {});
    actRemoveNPCTagFromList = AddAction("actRemoveNPCTagFromList", 1, nullptr);
    actRemoveNPCTagFromList->SetOnExecute([](TObject*) {});
    actTest = AddAction("actTest", 1, nullptr);
    actTest->SetOnExecute([](TObject*) {});
    actUpdateEndConvAbortScript = AddAction("actUpdateEndConvAbortScript", 1, nullptr);
    actUpdateEndConvAbortScript->SetOnExecute([](TObject*) {});
    actFindText = AddAction("actFindText", 7, &E::actFindTextExecute);
    actFindText->SetShortCut(ShortCut('F', ssCtrl));
    actFindNextText = AddAction("actFindNextText", 8, &E::actFindNextTextExecute);
    actFindNextText->SetShortCut(ShortCut(VK_F3, {}));
    actFindInFiles = AddAction("actFindInFiles", 9, &E::actFindInFilesExecute);
    actReplace = AddAction("actReplace", 10, &E::actReplaceExecute);
    actReplace->SetShortCut(ShortCut('R', ssCtrl));
    // Export and import are not offered: neither the exported text nor the effect of an import
    // is settled. (Were export built, the texts would go out as stored: the talk table's fetch
    // substitutes no tokens.)
    actExportDialog = AddAction("actExportDialog", 1, nullptr);
    actImportDialog = AddAction("actImportDialog", 1, nullptr);
    for (TAction* withheld : {actExportDialog, actImportDialog}) {
        withheld->SetEnabled(false);
        withheld->SetVisible(false);
    }
    actCheckSpelling = AddAction("actCheckSpelling", 53, &E::actCheckSpellingExecute);
    actGetToken = AddAction("actGetToken", 1, &E::actGetTokenExecute);
    actLaunchScriptEditor = AddAction("actLaunchScriptEditor", 1, &E::actLaunchScriptEditorExecute);
    actAddNPCTagToList = AddAction("actAddNPCTagToList", 35, &E::actAddNPCTagToListExecute);
    actQuestChange = AddAction("actQuestChange", 1, &E::actQuestChangeExecute);
    actUpdateActionScript = AddAction("actUpdateActionScript", 1, &E::actUpdateScriptExecute);
    actUpdateEndConvScript = AddAction("actUpdateEndConvScript", 1, &E::actUpdateScriptExecute);
    actUpdateCondtionScript = AddAction("actUpdateCondtionScript", 1, &E::actUpdateCondtionScriptExecute);
}

// Builds the window from the outside in, since each control needs its parent first. pClientArea
// holds the bottom panel, the splitter and the tree panel; pTree is aligned to the client and
// takes the height the other two leave. The actions must exist already, and the constructor
// localises the result only after this returns.
void TdlgConversationEditor::BuildForm() {
    pClientArea = Add<TPanel>(this, "pClientArea", 1);
    pClientArea->SetAlign(alClient);
    pClientArea->SetBevelOuter(bvNone);
    pBottom = Add<TPanel>(pClientArea, "pBottom", 1);
    pBottom->SetAlign(alBottom);
    pBottom->SetBevelOuter(bvNone);
    pBottom->SetHeight(kDesignBottomHeight);
    splMain = Add<TSplitter>(pClientArea, "splMain", 1);
    splMain->SetAlign(alBottom);
    splMain->OnCanResize = [this](TObject* s, int& size, bool& accept) { splMainCanResize(s, size, accept); };
    pTree = Add<TPanel>(pClientArea, "pTree", 1);
    pTree->SetAlign(alClient);
    pTree->SetBevelOuter(bvNone);
    TSizeConstraints treeLimits;
    treeLimits.MinHeight = kMinTreeHeight;
    // The same minimum appears in splMainCanResize for dragging and in ReadLayout for a stored
    // height, so the three have to agree when the layout changes.
    pTree->SetConstraints(treeLimits);

    ilFileToolbar = new TImageList(this);
    ilFileToolbar->SetName("ilFileToolbar");
    tlbText = Add<TToolBar>(pTree, "tlbText", 1);
    tlbText->SetAlign(alTop);
    tlbText->SetShowCaptions(true);
    tlbText->SetShowHint(true);
    // Makes a tool button with the window as owner and the bar as parent. The action may be null:
    // the filter buttons pass none and get an OnClick of their own.
    auto button = [this](TToolBar* bar, const char* name, TAction* action, int tag) {
        auto* b = Add<TToolButton>(bar, name, tag);
        if (action != nullptr) b->SetAction(action);
        return b;
    };
    tbNew = button(tlbText, "tbNew", actNew, 13);
    tbOpen = button(tlbText, "tbOpen", actOpen, 14);
    tbClose = button(tlbText, "tbClose", actClose, 15);
    tbSave = button(tlbText, "tbSave", actSave, 16);
    tbSaveAs = button(tlbText, "tbSaveAs", actSaveAs, 17);
    tbSaveAll = button(tlbText, "tbSaveAll", actSaveAll, 18);
    tbOptions = button(tlbText, "tbOptions", actShowOptionsDlg, 19);
    ilFileToolbar->SetWidth(16);
    ilFileToolbar->SetHeight(16);
    // Draws the filter pictures in code, one of 16 by 16 pixels for each colour: a black frame on
    // rows and columns 3 and 12, the colour in the 8 by 8 pixels inside it, and white around it.
    for (TColor colour : kFilterColours) {
        TBitmap picture;
        picture.SetSize(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool edge = x == 3 || x == 12 || y == 3 || y == 12;
                const bool inside = x > 3 && x < 12 && y > 3 && y < 12;
                // The range test cuts the frame lines off at its corners. Pixel (3, 8) is on the
                // edge and in range, so it is black; (3, 1) is on column 3 but above the frame, so
                // it falls through to white.
                picture.SetPixel(x, y, edge && x >= 3 && x <= 12 && y >= 3 && y <= 12 ? clBlack : inside ? colour : clWhite);
            }
        // White is the mask colour, so the area around the frame becomes transparent.
        ilFileToolbar->AddMasked(picture, clWhite);
    }
    tlbText->SetImages(ilFileToolbar);
    // Counts up with each filter made, so the calls below must stay in the order of
    // kFilterColours: tbFilterComment gets picture 0 and tbFilterSound picture 4. The picture
    // number also matters in the constructor, which blanks the caption of a button that has one.
    int filterImage = 0;
    auto filter = [&](const char* name, int tag) {
        TToolButton* b = button(tlbText, name, nullptr, tag);
        b->SetStyle(tbsCheck);
        b->SetImageIndex(filterImage++);
        b->OnClick = [this](TObject*) { ApplyDisplayFilter(); };
        return b;
    };
    tbFilterComment = filter("tbFilterComment", 20);
    tbFilterAction = filter("tbFilterAction", 21);
    tbFilterQuest = filter("tbFilterQuest", 22);
    tbFilterAnimation = filter("tbFilterAnimation", 23);
    tbFilterSound = filter("tbFilterSound", 24);

    tlbTree = Add<TToolBar>(pTree, "tlbTree", 1);
    tlbTree->SetAlign(alTop);
    tlbTree->SetShowCaptions(true);
    tlbTree->SetShowHint(true);
    tbAdd = button(tlbTree, "tbAdd", actConversationAdd, 3);
    tbCopy = button(tlbTree, "tbCopy", actConversationCopy, 4);
    tbCut = button(tlbTree, "tbCut", actConversationCut, 5);
    tbPaste = button(tlbTree, "tbPaste", actConversationPaste, 6);
    tbFind = button(tlbTree, "tbFind", actFindText, 7);
    tbFindNext = button(tlbTree, "tbFindNext", actFindNextText, 8);
    tbFindInFiles = button(tlbTree, "tbFindInFiles", actFindInFiles, 9);
    tbReplace = button(tlbTree, "tbReplace", actReplace, 10);
    tbExpandAll = button(tlbTree, "tbExpandAll", actExpandConvTree, 11);
    tbCompressAll = button(tlbTree, "tbCompressAll", actCollapseConvTree, 12);

    RightViewStatusBar = Add<TStatusBar>(pTree, "RightViewStatusBar", 1);
    RightViewStatusBar->SetAlign(alBottom);
    for (int i = 0; i < 4; ++i) RightViewStatusBar->AddPanel()->SetWidth(150);
    RightViewStatusBar->OnDblClick = [this](TObject*) { Recount(); };
    pcMainText = Add<TPageControl>(pTree, "pcMainText", 1);
    pcMainText->SetAlign(alClient);
    pcMainText->OnChange = [this](TObject*) { SelectTab(pcMainText->ActivePage()); };
    tsScrap = Add<TTabSheet>(this, "tsScrap", 32);
    tsScrap->SetPageControl(pcMainText);
    // Owned by the scrap tab rather than by the window directly, so it lives as long as that tab.
    // The destructor depends on this when it detaches the frame.
    fraConversationTree1 = new TfraConversationTree(tsScrap);
    fraConversationTree1->SetName("fraConversationTree1");
    fraConversationTree1->SetParent(tsScrap);
    fraConversationTree1->SetAlign(alClient);
    pcMainText->SetActivePage(tsScrap);

    pButtonBase = Add<TPanel>(pBottom, "pButtonBase", 1);
    pButtonBase->SetAlign(alBottom);
    pButtonBase->SetBevelOuter(bvNone);
    pButtonBase->SetHeight(33);
    bOK = Add<TButton>(pButtonBase, "bOK", 34);
    bOK->SetModalResult(mrOk);
    // Escape leaves as Done and the close box do, through the question about unsaved files.
    bOK->SetCancel(true);
    bOK->SetBounds(8, 4, 75, 25);
    bOK->OnClick = [](TObject*) {};
    pcBottom = Add<TPageControl>(pBottom, "pcBottom", 1);
    pcBottom->SetAlign(alClient);
    tsData = Add<TTabSheet>(this, "tsData", 26);
    tsData->SetPageControl(pcBottom);
    tsBookmarks = Add<TTabSheet>(this, "tsBookmarks", 25);
    tsBookmarks->SetPageControl(pcBottom);
    lbBookmarks = Add<TListBox>(tsBookmarks, "lbBookmarks", 1);
    lbBookmarks->SetAlign(alClient);
    tsSearch = Add<TTabSheet>(this, "tsSearch", 33);
    tsSearch->SetPageControl(pcBottom);
    lbSearchResults = Add<TListBox>(tsSearch, "lbSearchResults", 1);
    lbSearchResults->SetAlign(alClient);
    // Placed here because it needs tsData and both list boxes, while the context menu below needs
    // the mText it creates.
    BuildNodeControls();

    pmLowerText = new TPopupMenu(this);
    pmLowerText->SetName("pmLowerText");
    miInsertToken = new TMenuItem(this);
    miInsertToken->SetName("miInsertToken");
    miInsertToken->SetTag(54);
    miInsertToken->SetAction(actGetToken);
    pmLowerText->Items()->Add(miInsertToken);
    miSpelling = new TMenuItem(this);
    miSpelling->SetName("miSpelling");
    miSpelling->SetTag(53);
    miSpelling->SetAction(actCheckSpelling);
    pmLowerText->Items()->Add(miSpelling);
    mText->SetPopupMenu(pmLowerText);
    pmConditional = new TPopupMenu(this);
    pmConditional->SetName("pmConditional");
    miUniqueScript = new TMenuItem(this);
    miUniqueScript->SetName("miUniqueScript");
    // The same tag as lUnique, so the menu item and the label take the same row of the table.
    miUniqueScript->SetTag(43);
    miUniqueScript->OnClick = [this](TObject* s) { miUniqueScriptClick(s); };
    pmConditional->Items()->Add(miUniqueScript);
    ExportSaveDialog = new TSaveDialog(this);
    ExportSaveDialog->SetName("ExportSaveDialog");
}

// Builds the lower editing area and connects its events: the speaker and the text on the left,
// five tabs on the right. The handlers for browsing, editing and the lists are attached at the
// end, once the controls they belong to exist. ReadLayout later changes the width of pcData, so
// this has to come first.
void TdlgConversationEditor::BuildNodeControls() {
    pcData = Add<TPageControl>(tsData, "pcData", 1);
    pcData->SetAlign(alRight);
    // Only a starting width: ReadLayout replaces it with the stored RightWidth, and pText takes
    // whatever is left beside it.
    pcData->SetWidth(kDesignRightWidth);
    auto page = [this](const char* name, int tag) {
        auto* sheet = Add<TTabSheet>(this, name, tag);
        sheet->SetPageControl(pcData);
        return sheet;
    };
    // The tabs are attached in the order they are to appear, and their tags 27 to 31 pick
    // consecutive rows for the captions.
    tsDataTab1 = page("tsDataTab1", 27);
    tsDataTab2 = page("tsDataTab2", 28);
    tsDataTab3 = page("tsDataTab3", 29);
    tsDataTab4 = page("tsDataTab4", 30);
    tsDataTab5 = page("tsDataTab5", 31);

    // The text of the line with its speaker.
    pText = Add<TPanel>(tsData, "pText", 1);
    pText->SetAlign(alClient);
    pText->SetBevelOuter(bvNone);
    pSpeaker = Add<TPanel>(pText, "pSpeaker", 1);
    pSpeaker->SetAlign(alTop);
    pSpeaker->SetBevelOuter(bvNone);
    pSpeaker->SetHeight(64);
    imSpeaker = Add<TImage>(pSpeaker, "imSpeaker", 1);
    imSpeaker->SetBounds(4, 2, 38, 60);
    imSpeaker->SetStretch(true);
    imgPlayer = Add<TImage>(pSpeaker, "imgPlayer", 1);
    imgPlayer->SetVisible(false);
    lSpeakerTag = Add<TLabel>(pSpeaker, "lSpeakerTag", 39);
    lSpeakerTag->SetBounds(48, 4, 90, 13);
    cbSpeakers = Add<TComboBox>(pSpeaker, "cbSpeakers", 1);
    cbSpeakers->SetStyle(csDropDownList);
    // In a sorted box an item's index is its place in the alphabet and not the order of adding, so
    // code must not use it as an index into another list. The sound and quest boxes are sorted
    // too.
    cbSpeakers->SetSorted(true);
    cbSpeakers->SetBounds(48, 20, 150, 21);
    cbSpeakers->OnClick = [this](TObject* s) { cbSpeakersClick(s); };
    bAddNPCTag = Add<TButton>(pSpeaker, "bAddNPCTag", 35);
    bAddNPCTag->SetAction(actAddNPCTagToList);
    bAddNPCTag->SetBounds(204, 19, 75, 23);
    lText = Add<TLabel>(pSpeaker, "lText", 40);
    lText->SetBounds(48, 48, 90, 13);
    bEditText = Add<TButton>(pSpeaker, "bEditText", 38);
    bEditText->SetBounds(284, 40, 24, 22);
    bEditText->OnClick = [this](TObject* s) { bEditTextClick(s); };
    lRightConditionTextDelay = Add<TLabel>(pSpeaker, "lRightConditionTextDelay", 1);
    lRightConditionTextDelay->SetVisible(false);
    RightTextDelayEdit = Add<TEdit>(pSpeaker, "RightTextDelayEdit", 1);
    RightTextDelayEdit->SetVisible(false);
    RightTextDelayEdit->OnChange = [this](TObject* s) { RightTextDelayEditChange(s); };
    RightTextDelayEdit->OnKeyPress = [this](TObject*, char16_t&) { actSetModified->Execute(); };
    mText = Add<TMemo>(pText, "mText", 1);
    mText->SetAlign(alClient);
    mText->SetMaxLength(kTextMaxLength);
    mText->SetWantReturns(true);
    mText->OnChange = [this](TObject* s) { mTextChange(s); };
    mText->OnExit = [this](TObject* s) { mTextExit(s); };
    // Setting the text from code sends no key press, so this path marks the file changed only when
    // someone types. The text itself is handled by mTextChange.
    mText->OnKeyPress = [this](TObject*, char16_t&) { actSetModified->Execute(); };

    // Condition.
    pCondition = Add<TPanel>(tsDataTab1, "pCondition", 1);
    pCondition->SetAlign(alClient);
    pCondition->SetBevelOuter(bvNone);
    lConditionScript = Add<TLabel>(pCondition, "lConditionScript", 41);
    lConditionScript->SetBounds(8, 8, 60, 13);
    cbCondition = Add<TComboBox>(pCondition, "cbCondition", 1);
    cbCondition->SetMaxLength(16);
    cbCondition->SetBounds(70, 4, 140, 21);
    cbCondition->OnChange = [this](TObject*) { actUpdateCondtionScript->Execute(); };
    bConditionBrowse = Add<TButton>(pCondition, "bConditionBrowse", 36);
    bConditionBrowse->SetBounds(214, 3, 24, 23);
    bConditionEdit = Add<TButton>(pCondition, "bConditionEdit", 37);
    bConditionEdit->SetBounds(242, 3, 50, 23);
    bConditionWizard = Add<TButton>(pCondition, "bConditionWizard", 55);
    bConditionWizard->SetBounds(296, 3, 24, 23);
    bConditionWizard->SetCaption(u"W");
    lUnique = Add<TLabel>(pCondition, "lUnique", 43);
    lUnique->SetBounds(326, 8, 50, 13);
    lUnique->SetVisible(false);
    cbRightConditionShow = Add<TCheckBox>(pCondition, "cbRightConditionShow", 1);
    cbRightConditionShow->SetVisible(false);
    xbOnceOnly = Add<TCheckBox>(pCondition, "xbOnceOnly", 1);
    xbOnceOnly->SetVisible(false);
    grpConditionPreview = Add<TGroupBox>(pCondition, "grpConditionPreview", 42);
    grpConditionPreview->SetBounds(4, 32, 370, 160);
    mConditionScript = Add<TMemo>(grpConditionPreview, "mConditionScript", 1);
    mConditionScript->SetAlign(alClient);
    // Shows the script only; changing it goes through the editor that bConditionEdit opens.
    mConditionScript->SetReadOnly(true);

    // Action.
    lRunScript = Add<TLabel>(tsDataTab2, "lRunScript", 41);
    lRunScript->SetBounds(8, 8, 60, 13);
    cbActionScript = Add<TComboBox>(tsDataTab2, "cbActionScript", 1);
    cbActionScript->SetMaxLength(16);
    cbActionScript->SetBounds(70, 4, 140, 21);
    // Called directly rather than through an action, so the handler receives the box itself as
    // sender. It is shared with the two end script boxes on the last tab, and the sender is what
    // differs between their calls.
    cbActionScript->OnChange = [this](TObject* s) { actUpdateScriptExecute(s); };
    bBrowseActionScript = Add<TButton>(tsDataTab2, "bBrowseActionScript", 36);
    bBrowseActionScript->SetBounds(214, 3, 24, 23);
    bEditScript = Add<TButton>(tsDataTab2, "bEditScript", 37);
    bEditScript->SetBounds(242, 3, 50, 23);
    bActionWizard = Add<TButton>(tsDataTab2, "bActionWizard", 55);
    bActionWizard->SetBounds(296, 3, 24, 23);
    bActionWizard->SetCaption(u"W");
    grpScriptPreview = Add<TGroupBox>(tsDataTab2, "grpScriptPreview", 42);
    grpScriptPreview->SetBounds(4, 32, 370, 160);
    mActionScriptPreview = Add<TMemo>(grpScriptPreview, "mActionScriptPreview", 1);
    mActionScriptPreview->SetAlign(alClient);
    mActionScriptPreview->SetReadOnly(true);

    // Other actions: animation, sound and quest.
    lPlayAnim = Add<TLabel>(tsDataTab3, "lPlayAnim", 44);
    lPlayAnim->SetBounds(8, 10, 80, 13);
    cbAnimation = Add<TComboBox>(tsDataTab3, "cbAnimation", 1);
    // A choice from the list only, so no free text has to be matched to an animation number. The
    // box is not sorted and therefore keeps the order of kAnimations. The sound and script boxes,
    // in contrast, accept typed names of up to 16 characters.
    cbAnimation->SetStyle(csDropDownList);
    cbAnimation->SetBounds(100, 6, 160, 21);
    cbAnimation->OnClick = [this](TObject* s) { cbAnimationClick(s); };
    xbAnimLoop = Add<TCheckBox>(tsDataTab3, "xbAnimLoop", 52);
    xbAnimLoop->SetBounds(270, 8, 80, 17);
    xbAnimLoop->SetVisible(false);
    xbAnimLoop->OnClick = [this](TObject*) {
        // Without a selected node there is nothing to store the flag in, so the box is disabled
        // and the file is not marked changed. Otherwise the value goes straight into the node's
        // Dialogue, and only then is the change recorded.
        if (currentNode_ == nullptr) {
            xbAnimLoop->SetEnabled(false);
            return;
        }
        currentNode_->Dialogue->AnimLoop = xbAnimLoop->Checked();
        actSetModified->Execute();
    };
    lPlaySound = Add<TLabel>(tsDataTab3, "lPlaySound", 45);
    lPlaySound->SetBounds(8, 40, 80, 13);
    cbSound = Add<TComboBox>(tsDataTab3, "cbSound", 1);
    cbSound->SetSorted(true);
    cbSound->SetMaxLength(16);
    cbSound->SetBounds(100, 36, 160, 21);
    cbSound->OnChange = [this](TObject* s) { cbSoundChange(s); };
    // Attached to both events so that typing a name and picking one are treated alike. One choice
    // may raise both, so cbSoundChange has to give the same result when it runs twice.
    cbSound->OnClick = [this](TObject* s) { cbSoundChange(s); };
    bSoundPlay = Add<TButton>(tsDataTab3, "bSoundPlay", 46);
    bSoundPlay->SetBounds(266, 35, 60, 23);
    bSoundPlay->OnClick = [this](TObject* s) { bSoundPlayClick(s); };
    lQuest = Add<TLabel>(tsDataTab3, "lQuest", 48);
    lQuest->SetBounds(8, 70, 80, 13);
    cbQuest = Add<TComboBox>(tsDataTab3, "cbQuest", 1);
    cbQuest->SetStyle(csDropDownList);
    cbQuest->SetSorted(true);
    cbQuest->SetShowHint(true);
    cbQuest->SetBounds(100, 66, 160, 21);
    cbQuest->OnClick = [this](TObject*) { actQuestChange->Execute(); };
    cbQuestEntry = Add<TComboBox>(tsDataTab3, "cbQuestEntry", 1);
    cbQuestEntry->SetStyle(csDropDownList);
    cbQuestEntry->SetSorted(true);
    cbQuestEntry->SetBounds(266, 66, 60, 21);
    cbQuestEntry->OnClick = [this](TObject* s) { cbQuestEntryClick(s); };
    bJournalEditor = Add<TButton>(tsDataTab3, "bJournalEditor", 47);
    bJournalEditor->SetBounds(100, 94, 75, 23);
    bJournalEditor->OnClick = [this](TObject* s) { bJournalEditorClick(s); };

    // Comment.
    mComment = Add<TMemo>(tsDataTab4, "mComment", 1);
    mComment->SetAlign(alClient);
    mComment->SetWantReturns(true);
    mComment->OnChange = [this](TObject* s) { mCommentChange(s); };
    // Key down also arrives for keys that produce no character, such as Delete, which a key press
    // handler would not see.
    mComment->OnKeyDown = [this](TObject*, uint16_t&, TShiftState) { actSetModified->Execute(); };

    // The file: its end scripts and the camera.
    lEndScriptNormal = Add<TLabel>(tsDataTab5, "lEndScriptNormal", 51);
    lEndScriptNormal->SetBounds(8, 8, 200, 13);
    cbEndConvScript = Add<TComboBox>(tsDataTab5, "cbEndConvScript", 1);
    cbEndConvScript->SetMaxLength(16);
    cbEndConvScript->SetBounds(8, 24, 160, 21);
    cbEndConvScript->OnChange = [this](TObject* s) { actUpdateScriptExecute(s); };
    bBrowseEndConvScript = Add<TButton>(tsDataTab5, "bBrowseEndConvScript", 36);
    bBrowseEndConvScript->SetBounds(172, 23, 24, 23);
    bEditEndConvScript = Add<TButton>(tsDataTab5, "bEditEndConvScript", 37);
    bEditEndConvScript->SetBounds(200, 23, 50, 23);
    lEndScriptAbort = Add<TLabel>(tsDataTab5, "lEndScriptAbort", 50);
    lEndScriptAbort->SetBounds(8, 52, 240, 13);
    cbEndConvAbortScript = Add<TComboBox>(tsDataTab5, "cbEndConvAbortScript", 1);
    cbEndConvAbortScript->SetMaxLength(16);
    cbEndConvAbortScript->SetBounds(8, 68, 160, 21);
    cbEndConvAbortScript->OnChange = [this](TObject* s) { actUpdateScriptExecute(s); };
    bBrowseEndConvAbortScript = Add<TButton>(tsDataTab5, "bBrowseEndConvAbortScript", 36);
    bBrowseEndConvAbortScript->SetBounds(172, 67, 24, 23);
    bEditEndConvAbortScript = Add<TButton>(tsDataTab5, "bEditEndConvAbortScript", 37);
    bEditEndConvAbortScript->SetBounds(200, 67, 50, 23);
    xbFileZoomIn = Add<TCheckBox>(tsDataTab5, "xbFileZoomIn", 56);
    xbFileZoomIn->SetBounds(8, 96, 200, 17);
    xbFileZoomIn->OnClick = [this](TObject* s) { xbFileZoomInClick(s); };
    grpFileScriptPreview = Add<TGroupBox>(tsDataTab5, "grpFileScriptPreview", 42);
    grpFileScriptPreview->SetBounds(4, 118, 370, 90);
    mFileScriptPreview = Add<TMemo>(grpFileScriptPreview, "mFileScriptPreview", 1);
    mFileScriptPreview->SetAlign(alClient);
    mFileScriptPreview->SetReadOnly(true);
    bInsertToken = Add<TButton>(tsDataTab5, "bInsertToken", 57);
    bInsertToken->SetVisible(false);
    bInsertToken->OnClick = [this](TObject*) { actGetToken->Execute(); };
    bConditionEdit->OnClick = [this](TObject* s) { actLaunchScriptEditorExecute(s); };
    bEditScript->OnClick = [this](TObject* s) { actLaunchScriptEditorExecute(s); };
    // The two end scripts have a handler of their own, while the condition and action scripts
    // above share actLaunchScriptEditorExecute.
    bEditEndConvScript->OnClick = [this](TObject* s) { bScriptEditorClick(s); };
    bEditEndConvAbortScript->OnClick = [this](TObject* s) { bScriptEditorClick(s); };
    // One handler serves the four browse buttons, and the sender is the only thing that differs
    // between its calls. A further browse button needs to be added to this list.
    for (TButton* browse : {bConditionBrowse, bBrowseActionScript, bBrowseEndConvScript, bBrowseEndConvAbortScript})
        browse->OnClick = [this](TObject* s) { bBrowseScriptClick(s); };
    bConditionWizard->OnClick = [this](TObject* s) { bWizardClick(s); };
    bActionWizard->OnClick = [this](TObject* s) { bWizardClick(s); };
    cbCondition->OnEnter = [this](TObject* s) { cbOnScriptEnter(s); };
    cbActionScript->OnEnter = [this](TObject* s) { cbOnScriptEnter(s); };
    // This tab has one preview memo for two script boxes. Moving into a box calls the same handler
    // as picking from its list, so the handler learns of a change of box even when no script is
    // chosen.
    for (TComboBox* end : {cbEndConvScript, cbEndConvAbortScript}) {
        end->OnClick = [this](TObject* s) { cbEndConvScriptClick(s); };
        end->OnEnter = [this](TObject* s) { cbEndConvScriptClick(s); };
    }
    // The index is passed on as it is, and it is -1 when nothing is selected, so GoToResult and
    // GoToBookmark also receive that value.
    lbSearchResults->OnDblClick = [this](TObject*) { GoToResult(lbSearchResults->ItemIndex()); };
    lbBookmarks->OnDblClick = [this](TObject*) { GoToBookmark(lbBookmarks->ItemIndex()); };
}

// The order of the steps matters: first the functions the window calls out through, then actions,
// controls and localisation, then the options and the scrap frame, then the stored layout and the
// filled lists. The window's own events come last, so none of them runs on a half-built window.
TdlgConversationEditor::TdlgConversationEditor(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgConversationEditor");
    SetTag(2);
    SetBorderStyle(bsSizeable);
    // Opens over the window it was opened from until the user has given it a place of its own.
    SetPosition(poOwnerFormCenter);
    SetWidth(kDesignWidth);
    SetHeight(kDesignHeight);
    TSizeConstraints limits;
    limits.MinWidth = kMinWidth;
    limits.MinHeight = kMinHeight;
    SetConstraints(limits);
    // Looks at g_pExoSound on every call instead of storing the answer, so a sound system that
    // appears or goes away later is noticed.
    SoundSystemPresent = [] { return g_pExoSound != nullptr; };
    EditScriptFunction = [this](const CExoString& name, bool condition) {
        return EditScript(this, name, false, condition, false);
    };
    RunScriptWizard = [this](int32_t kind, CExoString& name, bool& startEditor) {
        return RunScriptWizardDialog(kind, name, startEditor);
    };
    // Hands out a new sound in a unique_ptr, so whoever asks for it owns it and decides when it
    // ends.
    MakePreviewSound = [](const CResRef& resRef) -> std::unique_ptr<TConversationPreviewSound> {
        return std::make_unique<ExoPreviewSound>(resRef);
    };

    BuildActions();
    BuildForm();
    // Needs the finished controls, since it works by their tags, and must come before the loop
    // below, which makes captions out of the hints set here.
    LocalizeControls(this, kEditorTable);
    // Tool buttons without pictures show the short hint, and so do their actions, whose captions
    // the buttons follow.
    for (TToolBar* bar : {tlbText, tlbTree}) {
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            TToolButton* b = bar->Buttons(i);
            // Only the buttons with a picture, the filters, reach this branch; they show the
            // picture alone and keep their hint.
            if (b->ImageIndex() >= 0) {
                b->SetCaption(u"");
                continue;
            }
            UString caption = b->Hint();
            // A hint can hold a short and a long part with a bar between them, and only the short
            // one fits on a button: "Save|Save the file" becomes "Save". A hint without a bar is
            // used whole.
            const size_t split = caption.find(u'|');
            if (split != UString::npos) caption.resize(split);
            // Fills the action's caption only when it is empty, so an action with text of its own
            // keeps it. The button is set afterwards, because a change to the action can reach the
            // button as well.
            if (auto* action = dynamic_cast<TAction*>(b->Action()); action != nullptr && action->Caption().empty())
                action->SetCaption(caption);
            b->SetCaption(caption);
        }
        // The captions decide how wide the buttons are, so the bar is arranged once they are all
        // set.
        bar->ArrangeButtons();
    }

    options_ = std::make_unique<TConversationOptions>();
    options_->Window = this;
    // The frame gets a plain pointer to an object the window owns. The destructor therefore has to
    // take it back before options_ is released.
    fraConversationTree1->SetOptions(options_.get());
    fraConversationTree1->ResolveExternalLinks = false;
    fraConversationTree1->OnNodeDestroyed = [this](TTreeNode* node) { NodeDestroyed(node); };
    ApplyFrameSettings(fraConversationTree1, false);
    ControlsLive = true;
    currentFrame_ = nullptr;
    currentNode_ = nullptr;
    FirstOpenedName = CExoString();
    FirstNameFlag = true;
    pcData->SetActivePage(tsDataTab1);
    pcBottom->SetActivePage(tsData);
    plat::rtl::TStringList sounds;
    // Collected in a plain list first and then added to the sorted box in one call.
    FillStringsWithResRefs(&sounds, 4, CExoString());
    cbSound->Items().AddStrings(sounds);
    ClearNodeControls();
    {
        // The inner scope ends this reader before ReadLayout opens the same file again. A missing
        // key counts as true.
        const plat::rtl::TIniFile ini(SettingsFilePath());
        setToZero_ = ini.ReadBool("Options", "SetToZero", true);
    }
    // Has to follow BuildForm, since it sizes pcData and pBottom along with the window.
    ReadLayout();
    FillAnimationList();
    RefreshScriptLists();
    actCheckSpelling->SetVisible(Settings().EnableSpellCheck);
    miSpelling->SetVisible(Settings().EnableSpellCheck);
    OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
    // Attached after ReadLayout, so the size changes made there did not call FormResize.
    OnResize = [this](TObject* s) { FormResize(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    UpdateActions();
}

// Takes the window apart in order: the layout is saved while the panels can still be measured,
// then the preview sound ends, then the tabs and the scrap frame let go of the options, and the
// options are released last.
TdlgConversationEditor::~TdlgConversationEditor() {
    WriteLayout();
    previewSound_.reset();
    // The frames go with their tabs; none may reach the options once they are gone.
    while (FileTabCount() > 0) DestroyTab(FileTab(0), false);
    // The scrap frame goes with its tab, after this body has finished and the window's members are
    // gone. Its callback and its options pointer are cleared here so that it cannot reach either
    // by then.
    fraConversationTree1->OnNodeDestroyed = nullptr;
    fraConversationTree1->SetOptions(nullptr);
    currentFrame_ = nullptr;
    currentNode_ = nullptr;
    options_.reset();
}

// Can be called again, since it clears the list first. The animation number is stored in the
// item's object pointer, cast through intptr_t to match the pointer's width, and a reader has to
// reverse the same casts. The first entry has number 0 and is stored as a null pointer, so null
// here means animation 0 and not a missing value.
void TdlgConversationEditor::FillAnimationList() {
    cbAnimation->Items().Clear();
    for (const auto& entry : kAnimations)
        cbAnimation->Items().AddObject(Wide(GetTlkString(entry.strRef)),
                                       reinterpret_cast<void*>(static_cast<intptr_t>(entry.animation)));
}

void TdlgConversationEditor::FormShow(TObject*) {
    RecreateHelpWindow();
    // The designer starts in the tree of the file shown: its arrows, its keys and its context
    // menu work at once, without tabbing past the buttons first.
    if (TfraConversationTree* frame = FrameOf(pcMainText->ActivePage()))
        if (frame->tvMain->CanFocus()) SetActiveControl(frame->tvMain);
}

// Gives pcBottom what the tree, the splitter and the button row leave. With a client height of
// 700, a tree of 400, a splitter of 3 and the row of 33, that is 264. A result of zero or less,
// possible in a very low window, is not applied.
void TdlgConversationEditor::FormResize(TObject*) {
    const int height = ClientHeight() - pTree->Height() - splMain->Height() - pButtonBase->Height();
    if (height > 0) pcBottom->SetHeight(height);
}

// Takes the proposed size, the button row and the splitter from the client height and compares the
// rest with kMinTreeHeight: 600 - 300 - 33 - 3 gives 264. It only ever turns accept to false, so a
// refusal made elsewhere stands.
void TdlgConversationEditor::splMainCanResize(TObject*, int& newSize, bool& accept) {
    if (ClientHeight() - newSize - pButtonBase->Height() - splMain->Height() < kMinTreeHeight) accept = false;
}

// The program's one settings file, which the options keep too.
std::string TdlgConversationEditor::SettingsFilePath() {
    // The leading :: reaches the free function; without it the method would call itself. A null
    // text becomes an empty string, because a std::string must not be built from a null pointer.
    const CExoString path = ::SettingsFilePath();
    return path.Text() ? path.Text() : "";
}

// Reads the stored values, forces them into range and only then applies them. Each key has a
// default, so a settings file without this section gives the design sizes.
void TdlgConversationEditor::ReadLayout() {
    const plat::rtl::TIniFile ini(SettingsFilePath());
    // True when the owner is a control but not a form. The default place is then 0, 0 instead of
    // the window's current Left and Top.
    const bool inControl = dynamic_cast<TWinControl*>(Owner()) != nullptr && !dynamic_cast<TCustomForm*>(Owner());
    int x = ini.ReadInteger(kLayoutSection, "X", inControl ? 0 : Left());
    int y = ini.ReadInteger(kLayoutSection, "Y", inControl ? 0 : Top());
    int width = ini.ReadInteger(kLayoutSection, "Width", kDesignWidth);
    int height = ini.ReadInteger(kLayoutSection, "Height", kDesignHeight);
    int rightWidth = ini.ReadInteger(kLayoutSection, "RightWidth", kDesignRightWidth);
    int bottomHeight = ini.ReadInteger(kLayoutSection, "BottomHeight", kDesignBottomHeight);
    // Damaged values must not put the window out of sight or below its minimum.
    const int screenWidth = Screen != nullptr && Screen->Width() > 0 ? Screen->Width() : 1280;
    const int screenHeight = Screen != nullptr && Screen->Height() > 0 ? Screen->Height() : 1024;
    // The inner max keeps the upper limit from falling below the lower one, for which std::clamp
    // has no defined result. On a screen narrower than kMinWidth the width is therefore kMinWidth.
    width = std::clamp(width, kMinWidth, std::max(kMinWidth, screenWidth));
    height = std::clamp(height, kMinHeight, std::max(kMinHeight, screenHeight));
    // Comes after the size, because the limit depends on it. A width of 800 on a screen of 1280
    // allows x from 0 to 480, so a stored 900 becomes 480 and a negative value becomes 0.
    x = std::clamp(x, 0, std::max(0, screenWidth - width));
    y = std::clamp(y, 0, std::max(0, screenHeight - height));
    // A place kept from an earlier session is where the user left the window; without one it
    // opens centred over its owner, not at the screen's corner.
    if (ini.ValueExists(kLayoutSection, "X") || ini.ValueExists(kLayoutSection, "Y")) {
        // Replaces the centring chosen in the constructor, which would otherwise override the
        // stored place when the window opens. One stored coordinate is enough to get here; the
        // other then has its default.
        SetPosition(poDesigned);
        SetBounds(x, y, width, height);
    } else {
        SetWidth(width);
        SetHeight(height);
    }
    // Leaves 200 pixels for the text beside the tabs where the width allows it: a window of 900
    // lets rightWidth reach 700. The tabs themselves keep at least 100.
    rightWidth = std::clamp(rightWidth, 100, std::max(100, width - 200));
    // Reserves the tree's minimum and 40 pixels more from the window height, but does not let the
    // lower area fall under 120.
    bottomHeight = std::clamp(bottomHeight, 120, std::max(120, height - kMinTreeHeight - 40));
    pcData->SetWidth(rightWidth);
    pBottom->SetHeight(bottomHeight);
    // Applied last, so the normal size is already in place for when the user restores the window.
    if (ini.ReadBool(kLayoutSection, "Maximized", false)) SetWindowState(wsMaximized);
}

// Runs from the destructor, where an exception that got out would end the program; the catch for
// everything is needed for that reason too.
void TdlgConversationEditor::WriteLayout() {
    try {
        plat::rtl::TIniFile ini(SettingsFilePath());
        // A maximised window stores only the flag. Its bounds are those of the full screen, and
        // writing them would overwrite the normal size and place kept from before.
        if (WindowState() == wsMaximized) {
            ini.WriteBool(kLayoutSection, "Maximized", true);
            return;
        }
        ini.WriteInteger(kLayoutSection, "X", Left());
        ini.WriteInteger(kLayoutSection, "Y", Top());
        ini.WriteInteger(kLayoutSection, "Width", Width());
        ini.WriteInteger(kLayoutSection, "Height", Height());
        ini.WriteInteger(kLayoutSection, "RightWidth", pcData->Width());
        ini.WriteInteger(kLayoutSection, "BottomHeight", pBottom->Height());
        // Clears the flag a maximised session may have left, or the next start would maximise the
        // window again.
        ini.WriteBool(kLayoutSection, "Maximized", false);
    } catch (...) {
        // The layout is a convenience; a settings file that cannot be written is no error here.
    }
}
