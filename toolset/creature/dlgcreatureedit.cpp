/*
 * Lets a designer edit one creature, either a blueprint or an instance, in a modal dialog of
 * tabbed pages beside an animated preview. The model in Form holds the values and works out the
 * derived ones: a control's handler stores its value there, has the model recompute, then calls
 * ShowForm to redraw from the model. Free text takes a slower route, written by ShowTexts and
 * collected by ReadTexts just before the model is checked or saved. The shared Showing flag stops
 * handlers from taking the dialog's own updates for user input. The constructor builds the
 * controls before Setup binds them, FormShow loads the data and starts the animation, and bOKClick
 * checks and saves.
 */
#include "creature/dlgcreatureedit.h"

#include <algorithm>
#include <string>

#include "creature/creatureeditlocalize.h"
#include "dialogs/dlgsoundsetselect.h"
#include "dialogs/dlgvartable.h"
#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "palette/dlgpalettechooser.h"
#include "module/scriptvariables.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/instancelinks.h"
#include "objects/portraits.h"
#include "panels/veyrapanel.h"
#include "plat/gl/context.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/helpwindow.h"
#include "services/locedit.h"
#include "services/messageboxes.h"
#include "moduleservices/uniquetags.h"
#include "services/numberentry.h"
#include "services/pictures.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "veyra/render/frameclock.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

constexpr int kCreaturePalette = 11;
constexpr uint16_t kPortraitImageType = 3;

// A null Text() becomes an empty string, so strings that were never filled can go straight to a
// control.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
// The way back goes through the ANSI code page, so a character which that page lacks does not
// survive the trip from control to model.
CExoString Narrow(const UString& text) { return CExoString(plat::rtl::ToAnsi(text).c_str()); }

// The order here is the index order of Form.Abilities, and the words also go into the control
// names and the row captions. Reordering them would put a score beside the wrong label.
const char* const kAbilityNames[TCreatureForm::kAbilityCount] = {"Strength", "Dexterity", "Constitution",
                                                                   "Intelligence", "Wisdom", "Charisma"};
const char* const kAbilityShort[TCreatureForm::kAbilityCount] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};
const char* const kSaveNames[TCreatureForm::kSaveCount] = {"Fortitude", "Reflex", "Will"};
// These names are listed in full because they don't follow the ControlName pattern:
// "eFortModifier" cannot be put together from "Fortitude".
const char* const kSaveModifierNames[TCreatureForm::kSaveCount] = {"eFortModifier", "eReflexModifier",
                                                                     "eWillModifier"};
// The script boxes in the creature's script order.
const char* const kScriptBoxes[TCreatureForm::kScriptCount] = {
    "OnHeartbeat", "OnPerception", "OnSpellCast", "OnMeleeAttacked", "OnDamaged", "OnDisturbed", "OnEndCombatRound",
    "OnDialogue",  "OnSpawnIn",    "OnRested",    "OnDeath",         "UserDefine", "OnBlocked"};

// Joins prefix, stem and suffix, so that "eRacial", "Str" and "Mod" give "eRacialStrMod". The
// result becomes the component's name, from which BuildControls later derives its tag, so a
// changed stem changes the tag lookup too.
std::string ControlName(const char* prefix, const char* stem, const char* suffix = "") {
    return std::string(prefix) + stem + suffix;
}

}  // namespace

// The order matters: controls first, then the localized-text bindings and the prompts, then Setup,
// which uses them all. The instance is kept as a plain pointer and written back on OK, so it has
// to outlive the dialog.
TdlgCreatureEdit::TdlgCreatureEdit(plat::rtl::TComponent* owner, bool instanceMode, bool resRefEditable,
                                   plat::gl::Context* shareContext, TKRCreatureInstance* instance)
    : TForm(owner), Form(instanceMode, resRefEditable) {
    SetName("dlgCreatureEdit");
    SetCaption(u"Creature Editor");
    SetPosition(poOwnerFormCenter);
    // The preview takes 320 of the 920 pixels, which leaves 600 for the pages. The button panel
    // takes 40 of the 560 in height.
    SetClientWidth(920);  // the preview beside pages wide enough for all their tabs
    SetClientHeight(560);
    BuildControls();
    BuildFeatSpellPages();
    // These must exist before Setup, which binds them to their edits and buttons without a null
    // check.
    FirstNameEdit = std::make_unique<TKRTLocEdit>();
    LastNameEdit = std::make_unique<TKRTLocEdit>();
    DescriptionEdit = std::make_unique<TKRTLocEdit>();
    // The model asks its questions through these callbacks and so needs no window of its own. They
    // are in place before Setup because that runs Form.Setup(). Those that capture this tie the
    // model to this dialog object. Any answer but Yes, including a closed box, counts as no.
    Form.Prompts.AskMakeSafe = [this] { return Ask(kSafeNameText, MB_YESNO) == IDYES; };
    Form.Prompts.TellNameTaken = [this] { Ask(kNameTakenText, MB_OK); };
    Form.Prompts.CheckReserved = [](const CResRef& name) {
        // isFree only satisfies the out parameter; the model gets the return value alone.
        bool isFree = true;
        return CheckReservedResRef(name, isFree, false);
    };
    Form.Prompts.WarnWriteFailed = [this](const CResRef& name) {
        WarnResourceFileProblem(this, name, TCreatureForm::kBlueprintType, false);
    };
    Form.Prompts.TellInvalidClassName = [this](const CExoString& label) {
        const std::string text = std::string("TdlgCreatureEdit::LoadClasses: Invalid Strref found in Name field of "
                                             "Classes.2DA.  Please fix the Strref for ") +
                                 (label.Text() ? label.Text() : "") + " and try again. (Save and quit the toolset)";
        ShowMessageBox(this, text.c_str(), GetTlkString(kRefusalCaption).Text(), MB_OK, nullptr);
    };
    Setup(instanceMode, resRefEditable);
    FInstance = instance;
    // Sharing lets the preview use display lists and textures of the caller's context. It is done
    // here, ahead of the BuildPreviewModel calls in EditObject and FormShow, because OpenGL
    // contexts should be joined before the second one has objects of its own. Without a context on
    // either side the preview keeps to itself.
    if (shareContext != nullptr && vpCreature->Context() != nullptr)
        plat::gl::ShareLists(shareContext, vpCreature->Context());
}

TdlgCreatureEdit::~TdlgCreatureEdit() {
    // The preview goes first, while the controls and the template are still there. A template that
    // belongs to the caller is then released from the smart pointer, which would otherwise delete
    // it along with the dialog.
    DestroyPreview();
    if (!FLoadedTemplateOwned) (void)FLoadedTemplate.release();
}

int TdlgCreatureEdit::Ask(uint32_t text, unsigned flags) {
    // Both the text and the caption are looked up by string number; the return value is the button
    // pressed, such as IDYES.
    return ShowMessageBox(this, GetTlkString(text).Text(), GetTlkString(kRefusalCaption).Text(), flags, nullptr);
}

// --- construction ----------------------------------------------------------------------------------

void TdlgCreatureEdit::BuildControls() {
    // Alignment shares out the client area: the panel takes the bottom edge, the preview the right
    // side, and the page control, aligned to the client, whatever is left. The buttons sit at
    // fixed positions on the panel.
    Panel1 = New<TPanel>(this, this, "Panel1");
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(40);
    Panel1->SetCaption(u"");
    Panel1->SetBevelOuter(bvNone);
    bInventory = New<TButton>(this, Panel1, "bInventory");
    bInventory->SetBounds(8, 8, 90, 25);
    bInventory->SetCaption(u"Inventory");
    bOK = New<TButton>(this, Panel1, "bOK");
    bOK->SetBounds(732, 8, 85, 25);
    bOK->SetCaption(u"OK");
    // Enter presses OK and Escape presses Cancel, wherever the focus is, unless the focused
    // control takes the key itself.
    bOK->SetDefault(true);
    bCancel = New<TButton>(this, Panel1, "bCancel");
    bCancel->SetBounds(825, 8, 85, 25);
    bCancel->SetCaption(u"Cancel");
    bCancel->SetCancel(true);

    vpCreature = New<TVeyraPanel>(this, this, "vpCreature");
    vpCreature->SetAlign(alRight);
    vpCreature->SetWidth(320);

    pcProperties = New<TPageControl>(this, this, "pcProperties");
    pcProperties->SetAlign(alClient);
    // Creates a page and attaches it to the page control. Tabs appear in the order of these calls,
    // so moving a line below moves its tab.
    const auto sheet = [&](const char* name, const char16_t* caption) {
        auto* page = New<TTabSheet>(this, pcProperties, name);
        page->SetPageControl(pcProperties);
        page->SetCaption(caption);
        return page;
    };
    tsBasic = sheet("tsBasic", u"Basic");
    tsStatistics = sheet("tsStatistics", u"Statistics");
    tsAppearance = sheet("tsAppearance", u"Appearance");
    tsClasses = sheet("tsClasses", u"Classes");
    tsSkills = sheet("tsSkills", u"Skills");
    tsScripts = sheet("tsScripts", u"Scripts");
    tsAdvanced = sheet("tsAdvanced", u"Advanced");
    tsFeats1 = sheet("tsFeats1", u"Feats");
    tsSpells2 = sheet("tsSpells2", u"Spells2");
    tsSpecialAbilities2 = sheet("tsSpecialAbilities2", u"Special Abilities");
    tsTemplate = sheet("tsTemplate", u"Template");
    // The page exists under its name but offers no tab to click.
    tsTemplate->SetTabVisible(false);
    tsComments = sheet("tsComments", u"Comments");

    const auto label = [&](TWinControl* parent, const std::string& name, int x, int y, const char16_t* caption) {
        auto* l = New<TLabel>(this, parent, name);
        // A label 15 high placed 3 below the row's top has 3 pixels left beneath it in a row of
        // 21, which centres it against the edits and buttons built by the helpers below.
        l->SetBounds(x, y + 3, 90, 15);
        l->SetCaption(caption);
        return l;
    };
    const auto edit = [&](TWinControl* parent, const std::string& name, int x, int y, int w, bool readOnly = false) {
        auto* e = New<TEdit>(this, parent, name);
        e->SetBounds(x, y, w, 21);
        // Read-only boxes take the button-face colour, so a displayed value can be told from one
        // that can be typed.
        if (readOnly) {
            e->SetReadOnly(true);
            e->SetColor(clBtnFace);
        }
        return e;
    };
    const auto combo = [&](TWinControl* parent, const std::string& name, int x, int y, int w, bool list = true) {
        auto* c = New<TComboBox>(this, parent, name);
        c->SetBounds(x, y, w, 21);
        // With list set the user can only choose an entry. The conversation and script boxes pass
        // false because a name that isn't in the list may be typed there.
        if (list) c->SetStyle(csDropDownList);
        return c;
    };
    const auto button = [&](TWinControl* parent, const std::string& name, int x, int y, int w, const char16_t* caption) {
        auto* b = New<TButton>(this, parent, name);
        b->SetBounds(x, y, w, 21);
        b->SetCaption(caption);
        return b;
    };
    const auto group = [&](TWinControl* parent, const std::string& name, int x, int y, int w, int h,
                           const char16_t* caption) {
        auto* g = New<TGroupBox>(this, parent, name);
        g->SetBounds(x, y, w, h);
        g->SetCaption(caption);
        return g;
    };
    const auto check = [&](TWinControl* parent, const std::string& name, int x, int y, const char16_t* caption) {
        auto* c = New<TCheckBox>(this, parent, name);
        c->SetBounds(x, y, 200, 17);
        c->SetCaption(caption);
        return c;
    };
    const auto upDown = [&](TWinControl* parent, const std::string& name, TEdit* associate, int minimum,
                            int maximum) {
        auto* u = New<TUpDown>(this, parent, name);
        // The range is set before the edit is associated. Callers then give the up-down its
        // bounds, after the association, because associating a control can move it beside its
        // edit.
        u->SetMin(static_cast<int16_t>(minimum));
        u->SetMax(static_cast<int16_t>(maximum));
        u->SetAssociate(associate);
        return u;
    };

    // Basic
    gbProfile = group(tsBasic, "gbProfile", 4, 4, 452, 250, u"Profile");
    lFirstName = label(gbProfile, "lFirstName", 8, 20, u"First Name");
    eFirstName = edit(gbProfile, "eFirstName", 100, 20, 230);
    bLocFirstName = button(gbProfile, "bLocFirstName", 334, 20, 24, u"...");
    bRandomName = button(gbProfile, "bRandomName", 362, 20, 80, u"Random");
    lLastName = label(gbProfile, "lLastName", 8, 46, u"Last Name");
    eLastName = edit(gbProfile, "eLastName", 100, 46, 230);
    bLocLastName = button(gbProfile, "bLocLastName", 334, 46, 24, u"...");
    bRandomLastName = button(gbProfile, "bRandomLastName", 362, 46, 80, u"Random");
    lTag = label(gbProfile, "lTag", 8, 72, u"Tag");
    eTag = edit(gbProfile, "eTag", 100, 72, 230);
    bUniqueTag = button(gbProfile, "bUniqueTag", 334, 72, 108, u"Make Unique");
    lRace = label(gbProfile, "lRace", 8, 98, u"Race");
    // The gender and phenotype labels stand in the gap between the two combo columns.
    cbRace = combo(gbProfile, "cbRace", 100, 98, 160);
    lGender = label(gbProfile, "lGender", 268, 98, u"Gender");
    cbGenders = combo(gbProfile, "cbGenders", 340, 98, 102);
    lAppearance = label(gbProfile, "lAppearance", 8, 124, u"Appearance");
    cbAppearance = combo(gbProfile, "cbAppearance", 100, 124, 160);
    lPhenotype = label(gbProfile, "lPhenotype", 268, 124, u"Phenotype");
    cbPhenotype = combo(gbProfile, "cbPhenotype", 340, 124, 102);
    lDescription = label(gbProfile, "lDescription", 8, 150, u"Description");
    eDescription = New<TMemo>(this, gbProfile, "eDescription");
    eDescription->SetBounds(100, 150, 230, 60);
    bLocDescription = button(gbProfile, "bLocDescription", 334, 150, 24, u"...");
    lPaletteCategory = label(gbProfile, "lPaletteCategory", 8, 218, u"Category");
    ePaletteCategory = edit(gbProfile, "ePaletteCategory", 100, 218, 230, true);
    bPaletteCategory = button(gbProfile, "bPaletteCategory", 334, 218, 24, u"...");
    lCRBasic = label(tsBasic, "lCRBasic", 12, 262, u"Challenge Rating");
    eCRBasic = edit(tsBasic, "eCRBasic", 104, 262, 60, true);
    gbPortrait = group(tsBasic, "gbPortrait", 4, 290, 220, 170, u"Portrait");
    ePortrait = edit(gbPortrait, "ePortrait", 8, 20, 170, true);
    bPortrait = button(gbPortrait, "bPortrait", 182, 20, 24, u"...");
    imgPortrait = New<TImage>(this, gbPortrait, "imgPortrait");
    imgPortrait->SetBounds(8, 46, 64, 100);
    imgPortrait->SetStretch(true);
    gbConversation = group(tsBasic, "gbConversation", 232, 290, 224, 100, u"Conversation");
    cbConversation = combo(gbConversation, "cbConversation", 8, 20, 150, false);
    // Resource names have at most 16 characters, so the box stops the typing there; Setup cuts the
    // listed names to the same length.
    cbConversation->SetMaxLength(16);
    bBrowseConversation = button(gbConversation, "bBrowseConversation", 162, 20, 24, u"...");
    sbEditConversation = button(gbConversation, "sbEditConversation", 8, 46, 60, u"Edit");
    xbNoInterrupt = check(gbConversation, "xbNoInterrupt", 8, 74, u"No Interrupt");

    // Statistics: the ability, armour and save boxes share one grid of columns; each ability
    // column has a header band of its own, centred over it and wrapped rather than run into
    // the next one.
    constexpr int kColumn[4] = {100, 192, 276, 360};
    // The edit is 44 wide, so the up-down gets the remaining 61 - 44 = 17 pixels and starts where
    // the edit ends, at 100 + 44 = 144 in the first column.
    constexpr int kScoreWidth = 61;  // the score's edit with its up-down
    constexpr int kBoxWidth = 44;
    constexpr int kHeaderWidth = 80;
    constexpr int kHeaderTop = 14;
    constexpr int kHeaderHeight = 30;
    // The header band ends at 14 + 30 = 44, just above the first row at 46. The sixth ability then
    // starts at 46 + 5 * 25 = 171 and ends at 192, inside the group's height of 200.
    constexpr int kRowTop = 46;
    constexpr int kRowStep = 25;
    gbAbilityScores = group(tsStatistics, "gbAbilityScores", 4, 4, 452, 200, u"Ability Scores");
    for (int i = 0; i < TCreatureForm::kAbilityCount; ++i) {
        // One row for each ability: the typed score with its up-down, then the racial modifier,
        // the total and the bonus, which are read-only. All are stored under the ability's index,
        // which BindEvents and ShowForm use to pair them with the model.
        const int y = kRowTop + i * kRowStep;
        label(gbAbilityScores, ControlName("l", kAbilityNames[i]), 8, y, Wide(CExoString(kAbilityNames[i])).c_str());
        eAbility[i] = edit(gbAbilityScores, ControlName("e", kAbilityNames[i]), kColumn[0], y, kBoxWidth);
        udAbility[i] = upDown(gbAbilityScores, ControlName("ud", kAbilityNames[i]), eAbility[i], TCreatureForm::kAbilityMin,
                              TCreatureForm::kAbilityMax);
        udAbility[i]->SetBounds(kColumn[0] + kBoxWidth, y, kScoreWidth - kBoxWidth, 21);
        eRacialMod[i] = edit(gbAbilityScores, ControlName("eRacial", kAbilityShort[i], "Mod"), kColumn[1], y, kBoxWidth,
                             true);
        eAbilityTotal[i] = edit(gbAbilityScores, ControlName("e", kAbilityShort[i], "Total"), kColumn[2], y, kBoxWidth,
                                true);
        eAbilityBonus[i] = edit(gbAbilityScores, ControlName("e", kAbilityNames[i], "Bonus"), kColumn[3], y, kBoxWidth,
                                true);
    }
    const auto header = [&](const char* name, int column, int columnWidth, const char16_t* caption) {
        auto* l = New<TLabel>(this, gbAbilityScores, name);
        // Automatic sizing has to be off, or the label would shrink to its text and lose the fixed
        // band in which it is wrapped, centred and set at the bottom.
        l->SetAutoSize(false);
        l->SetWordWrap(true);
        l->SetAlignment(taCenter);
        l->SetLayout(tlBottom);
        // Puts the middle of the 80-wide band over the middle of the column. The first runs from
        // 100 + 30 - 40 = 90 to 170 and the second from 192 + 22 - 40 = 174, which leaves a gap of
        // 4. A wider band would overlap its neighbour.
        l->SetBounds(column + columnWidth / 2 - kHeaderWidth / 2, kHeaderTop, kHeaderWidth, kHeaderHeight);
        l->SetCaption(caption);
        return l;
    };
    header("lAbilityScore", kColumn[0], kScoreWidth, u"Score");
    header("lRacialModifier", kColumn[1], kBoxWidth, u"Racial");
    header("lTotal", kColumn[2], kBoxWidth, u"Total");
    header("lAbilityBonus", kColumn[3], kBoxWidth, u"Bonus");
    gbAC = group(tsStatistics, "gbAC", 4, 208, 452, 50, u"Armor Class");
    eNaturalAC = edit(gbAC, "eNaturalAC", 8, 20, kBoxWidth);
    udNaturalAC = upDown(gbAC, "udNaturalAC", eNaturalAC, TCreatureForm::kNaturalACMin, TCreatureForm::kNaturalACMax);
    udNaturalAC->SetBounds(8 + kBoxWidth, 20, kScoreWidth - kBoxWidth, 21);
    eACBase = edit(gbAC, "eACBase", kColumn[0], 20, kBoxWidth, true);
    eACBonus = edit(gbAC, "eACBonus", kColumn[1], 20, kBoxWidth, true);
    eACSize = edit(gbAC, "eACSize", kColumn[2], 20, kBoxWidth, true);
    eACTotal = edit(gbAC, "eACTotal", kColumn[3], 20, kBoxWidth, true);
    gbSaves = group(tsStatistics, "gbSaves", 4, 262, 452, 106, u"Saves");
    for (int s = 0; s < TCreatureForm::kSaveCount; ++s) {
        const int y = 20 + s * 26;
        label(gbSaves, ControlName("lSave", kSaveNames[s]), 8, y, Wide(CExoString(kSaveNames[s])).c_str());
        eSaveBase[s] = edit(gbSaves, ControlName("eSave", kSaveNames[s]), kColumn[0], y, kBoxWidth, true);
        eSaveModifier[s] = edit(gbSaves, kSaveModifierNames[s], kColumn[1], y, kBoxWidth, true);
        // In this group the typed box stands in the third column, between the modifier and the
        // total, so the up-down goes beside kColumn[2] and not beside the first column.
        eSaveBonus[s] = edit(gbSaves, ControlName("eSave", kSaveNames[s], "Bonus"), kColumn[2], y, kBoxWidth);
        udSaveBonus[s] = upDown(gbSaves, ControlName("udSave", kSaveNames[s], "Bonus"), eSaveBonus[s],
                                TCreatureForm::kSaveBonusMin, TCreatureForm::kSaveBonusMax);
        udSaveBonus[s]->SetBounds(kColumn[2] + kBoxWidth, y, kScoreWidth - kBoxWidth, 21);
        eSaveTotal[s] = edit(gbSaves, ControlName("eSave", kSaveNames[s], "Total"), kColumn[3], y, kBoxWidth, true);
    }
    gbHP = group(tsStatistics, "gbHP", 4, 372, 300, 50, u"Hit Points");
    eHitPoints = edit(gbHP, "eHitPoints", 8, 20, 50);
    udHitPoints = upDown(gbHP, "udHitPoints", eHitPoints, TCreatureForm::kHitPointsMin, TCreatureForm::kHitPointsMax);
    udHitPoints->SetBounds(58, 20, 17, 21);
    eHPBonus = edit(gbHP, "eHPBonus", 100, 20, 50, true);
    eHPTotal = edit(gbHP, "eHPTotal", 180, 20, 60, true);
    // The totals and bonuses the page works out are displays: Tab passes them by on its way
    // between the boxes the designer enters.
    for (int i = 0; i < TCreatureForm::kAbilityCount; ++i)
        for (TEdit* shown : {eRacialMod[i], eAbilityTotal[i], eAbilityBonus[i]}) shown->SetTabStop(false);
    for (int s = 0; s < TCreatureForm::kSaveCount; ++s)
        for (TEdit* shown : {eSaveBase[s], eSaveModifier[s], eSaveTotal[s]}) shown->SetTabStop(false);
    for (TEdit* shown : {eACBase, eACBonus, eACSize, eACTotal, eHPBonus, eHPTotal}) shown->SetTabStop(false);
    gbMovementRate = group(tsStatistics, "gbMovementRate", 4, 426, 300, 50, u"Movement");
    cbMovementRate = combo(gbMovementRate, "cbMovementRate", 8, 20, 180);

    // Classes
    gbClasses = group(tsClasses, "gbClasses", 4, 4, 452, 140, u"Classes");
    for (int slot = 0; slot < TCreatureForm::kClassSlots; ++slot) {
        // Control names count from 1 while the arrays count from 0: slot 0 is "cbClass1" with
        // "eClass1Level".
        const std::string number = std::to_string(slot + 1);
        const int y = 20 + slot * 28;
        cbClass[slot] = combo(gbClasses, "cbClass" + number, 8, y, 200);
        eClassLevel[slot] = edit(gbClasses, "eClass" + number + "Level", 220, y, 40);
        udClassLevel[slot] = upDown(gbClasses, "udClass" + number + "Level", eClassLevel[slot], TCreatureForm::kLevelMin,
                                    TCreatureForm::kLevelMax);
        udClassLevel[slot]->SetBounds(260, y, 17, 21);
    }
    lStartingPackage = label(gbClasses, "lStartingPackage", 8, 108, u"Package");
    cbStartingPackage = combo(gbClasses, "cbStartingPackage", 100, 108, 200);
    bCreatureLevelupWizard = button(tsClasses, "bCreatureLevelupWizard", 8, 152, 160, u"Level Up");
    gbAlignment = group(tsClasses, "gbAlignment", 4, 184, 452, 50, u"Alignment");
    lAlignment = label(gbAlignment, "lAlignment", 8, 20, u"Alignment");
    cbAlignment = combo(gbAlignment, "cbAlignment", 100, 20, 200);

    // Skills
    sgSkills = New<TStringGrid>(this, tsSkills, "sgSkills");
    sgSkills->SetAlign(alClient);
    sgSkills->SetColCount(2);
    sgSkills->SetFixedCols(0);
    sgSkills->SetFixedRows(1);
    sgSkills->SetColWidths(0, 179);
    sgSkills->SetColWidths(1, 63);
    // Editing is added to the options the grid already has; assigning goEditing alone would drop
    // them.
    sgSkills->SetOptions(sgSkills->Options() | goEditing);
    // The current cell on the ranks, the one column whose cells are chosen: from the names'
    // column no arrow could move.
    sgSkills->SetCol(1);

    // Scripts
    gbScripts = group(tsScripts, "gbScripts", 4, 4, 452, 13 * 26 + 60, u"Scripts");
    for (int i = 0; i < TCreatureForm::kScriptCount; ++i) {
        const int y = 20 + i * 26;
        label(gbScripts, ControlName("l", kScriptBoxes[i]), 8, y, Wide(CExoString(kScriptBoxes[i])).c_str());
        cbScript[i] = combo(gbScripts, ControlName("cb", kScriptBoxes[i]), 140, y, 180, false);
        // Same limit as the conversation box: a script is a resource name of up to 16 characters.
        cbScript[i]->SetMaxLength(16);
        sbBrowse[i] = button(gbScripts, ControlName("sbBrowse", kScriptBoxes[i]), 324, y, 24, u"...");
        sbEdit[i] = button(gbScripts, ControlName("sbEdit", kScriptBoxes[i]), 352, y, 50, u"Edit");
    }
    bLoadScriptSet = button(gbScripts, "bLoadScriptSet", 8, 20 + 13 * 26 + 4, 120, u"Load Script Set");
    bSaveScriptSet = button(gbScripts, "bSaveScriptSet", 140, 20 + 13 * 26 + 4, 120, u"Save Script Set");

    // Advanced
    lResRef = label(tsAdvanced, "lResRef", 12, 8, u"ResRef");
    eResRef = edit(tsAdvanced, "eResRef", 104, 8, 160);
    gbInterface = group(tsAdvanced, "gbInterface", 4, 34, 452, 130, u"Interface");
    lTreasurePile = label(gbInterface, "lTreasurePile", 8, 20, u"Treasure Model");
    cbTreasurePile = combo(gbInterface, "cbTreasurePile", 120, 20, 180);
    lDecayTime = label(gbInterface, "lDecayTime", 8, 46, u"Decay Time");
    eDecayTime = edit(gbInterface, "eDecayTime", 120, 46, 60);
    udDecayTime = upDown(gbInterface, "udDecayTime", eDecayTime, TCreatureForm::kDecayMin, TCreatureForm::kDecayMax);
    udDecayTime->SetBounds(180, 46, 17, 21);
    xbLootable = check(gbInterface, "xbLootable", 8, 74, u"Leaves Lootable Corpse");
    cbDisarmable = check(gbInterface, "cbDisarmable", 230, 74, u"Disarmable");
    // Three boxes in a row: each ends where the next begins, so a click lands on one only.
    xbPlot = check(gbInterface, "xbPlot", 8, 96, u"Plot");
    // The check helper makes boxes 200 wide. Narrowed, Plot covers 8 to 116 and Immortal 120 to
    // 226, clear of the box that starts at 230.
    xbPlot->SetWidth(108);
    xbImmortal = check(gbInterface, "xbImmortal", 120, 96, u"Immortal");
    xbImmortal->SetWidth(106);
    xbNoPermanentDeath = check(gbInterface, "xbNoPermanentDeath", 230, 96, u"No Permanent Death");
    gbFaction = group(tsAdvanced, "gbFaction", 4, 168, 224, 50, u"Faction");
    cbFaction = combo(gbFaction, "cbFaction", 8, 20, 112);
    sbFactionEditor = button(gbFaction, "sbFactionEditor", 124, 20, 92, u"Edit");
    gbPerception = group(tsAdvanced, "gbPerception", 232, 168, 224, 50, u"Perception");
    cbPerceptionRange = combo(gbPerception, "cbPerceptionRange", 8, 20, 150);
    gbCR = group(tsAdvanced, "gbCR", 4, 222, 452, 50, u"Challenge Rating");
    eCRAdjustment = edit(gbCR, "eCRAdjustment", 8, 20, 50);
    udCRAdjustment = upDown(gbCR, "udCRAdjustment", eCRAdjustment, TCreatureForm::kCRAdjustMin,
                            TCreatureForm::kCRAdjustMax);
    udCRAdjustment->SetBounds(58, 20, 17, 21);
    eCRCalculated = edit(gbCR, "eCRCalculated", 120, 20, 60, true);
    eChallengeRating = edit(gbCR, "eChallengeRating", 220, 20, 60, true);
    gbSpecial = group(tsAdvanced, "gbSpecial", 4, 276, 452, 80, u"Special");
    label(gbSpecial, "lSubRace", 8, 20, u"Subrace");
    eSubRace = edit(gbSpecial, "eSubRace", 100, 20, 160);
    label(gbSpecial, "lDeity", 8, 46, u"Deity");
    eDeity = edit(gbSpecial, "eDeity", 100, 46, 160);
    bChooseTemplates = button(gbSpecial, "bChooseTemplates", 280, 20, 150, u"Apply Template");
    gbSound = group(tsAdvanced, "gbSound", 4, 360, 452, 50, u"Sound Set");
    eSoundSet = edit(gbSound, "eSoundSet", 8, 20, 220, true);
    bEditSoundSet = button(gbSound, "bEditSoundSet", 232, 20, 24, u"...");
    bUpdateInstancesInArea = button(tsAdvanced, "bUpdateInstancesInArea", 8, 418, 220, u"Update instances in current area");
    bVariables = button(tsAdvanced, "bVariables", 240, 418, 100, u"Variables");

    // Comments
    mComments = New<TMemo>(this, tsComments, "mComments");
    mComments->SetAlign(alClient);

    // These builders add further controls to the form, so they run before the loop that hands out
    // the tags.
    BuildAppearancePage();
    BuildServiceControls();

    // Gives each component the form owns at this moment the tag that belongs to its name. A
    // control created after this loop is not reached by it, and a renamed one gets the tag of its
    // new name.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* component = Components(i);
        component->SetTag(CreatureEditTagOf(component->Name().c_str()));
    }
    SetTag(CreatureEditTagOf("dlgCreatureEdit"));
}

void TdlgCreatureEdit::LocalizeDialog() { LocalizeControls(this, CreatureEditLocalizationTable()); }

void TdlgCreatureEdit::BindEvents() {
    // The handlers capture this and sit on controls that the dialog owns, so they live no longer
    // than the dialog. Setup calls this before it fills the controls, which is why many of the
    // handlers check Showing first.
    OnShow = [this](TObject* s) { FormShow(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };
    eResRef->OnChange = [this](TObject* s) { eResRefChange(s); };
    eResRef->OnExit = [this](TObject* s) { eResRefExit(s); };
    eTag->OnChange = [this](TObject* s) { eTagChange(s); };
    bRandomName->OnClick = [this](TObject* s) { bRandomNameClick(s); };
    bRandomLastName->OnClick = [this](TObject* s) { bRandomLastNameClick(s); };
    bUniqueTag->OnClick = [this](TObject* s) { bUniqueTagClick(s); };
    bPaletteCategory->OnClick = [this](TObject* s) { bPaletteCategoryClick(s); };
    bEditSoundSet->OnClick = [this](TObject* s) { bEditSoundSetClick(s); };
    bVariables->OnClick = [this](TObject* s) { bVariablesClick(s); };
    bUpdateInstancesInArea->OnClick = [this](TObject* s) { bUpdateInstancesInAreaClick(s); };
    xbLootable->OnClick = [this](TObject* s) { xbLootableClick(s); };
    cbFaction->OnChange = [this](TObject* s) { cbFactionChange(s); };
    pcProperties->OnChange = [this](TObject* s) { pcPropertiesChange(s); };
    sgSkills->OnSelectCell = [this](TObject* s, int c, int r, bool& ok) { sgSkillsSelectCell(s, c, r, ok); };
    sgSkills->OnSetEditText = [this](TObject* s, int c, int r, const UString& v) { sgSkillsSetEditText(s, c, r, v); };
    sgSkills->OnGetEditMask = [this](TObject* s, int c, int r, UString& v) { sgSkillsGetEditMask(s, c, r, v); };
    sgSkills->OnExit = [this](TObject* s) { sgSkillsExit(s); };
    cbConversation->OnChange = [](TObject* s) { FilterComboResRefText(s); };

    // Numeric edits: remember on entering, digits and '-' while typing, Enter leaves.
    const auto numeric = [](TEdit* edit, std::function<void(TObject*)> exit) {
        edit->OnEnter = [](TObject* s) { GetMaskEditInteger(s); };
        edit->OnChange = [](TObject* s) { FilterEditIntegerText(s); };
        edit->OnKeyDown = [](TObject* s, uint16_t& key, TShiftState shift) { EditEnterKeyDown(s, key, shift); };
        edit->OnExit = std::move(exit);
    };
    // Saves are refreshed after the abilities because they build on the ability bonuses. The
    // lambda is copied into the handlers below, as the local one is gone once BindEvents returns.
    const auto refreshStatistics = [this] {
        Form.RefreshAbilities();
        Form.RefreshSaves();
        ShowForm();
    };
    for (int i = 0; i < TCreatureForm::kAbilityCount; ++i) {
        numeric(eAbility[i], [this, i, refreshStatistics](TObject* s) {
            // Without this check an exit during ShowForm would store a half-updated control and
            // start another refresh.
            if (Showing) return;
            Form.Abilities[i] = ClampEditInteger(s, TCreatureForm::kAbilityMin, TCreatureForm::kAbilityMax);
            refreshStatistics();
        });
        // The arrows take effect at once, without waiting for the edit to be left. Position()
        // already lies within the up-down's range, so no clamping is needed.
        udAbility[i]->OnClick = [this, i, refreshStatistics](TObject*, TUDBtnType) {
            Form.Abilities[i] = udAbility[i]->Position();
            refreshStatistics();
        };
    }
    numeric(eHitPoints, [this](TObject* s) {
        if (Showing) return;
        Form.HitPoints = ClampEditInteger(s, TCreatureForm::kHitPointsMin, TCreatureForm::kHitPointsMax);
        Form.RefreshHitPoints();
        ShowForm();
    });
    udHitPoints->OnClick = [this](TObject*, TUDBtnType) {
        Form.HitPoints = udHitPoints->Position();
        Form.RefreshHitPoints();
        ShowForm();
    };
    numeric(eNaturalAC, [this](TObject* s) {
        if (Showing) return;
        Form.NaturalAC = ClampEditInteger(s, TCreatureForm::kNaturalACMin, TCreatureForm::kNaturalACMax);
        // Armor class has no refresh of its own; it is worked out together with the abilities.
        Form.RefreshAbilities();
        ShowForm();
    });
    udNaturalAC->OnClick = [this](TObject*, TUDBtnType) {
        Form.NaturalAC = udNaturalAC->Position();
        Form.RefreshAbilities();
        ShowForm();
    };
    for (int save = 0; save < TCreatureForm::kSaveCount; ++save) {
        numeric(eSaveBonus[save], [this, save](TObject* s) {
            if (Showing) return;
            Form.SaveBonus[save] = ClampEditInteger(s, TCreatureForm::kSaveBonusMin, TCreatureForm::kSaveBonusMax);
            Form.ShowSaveTotals();
            ShowForm();
        });
        udSaveBonus[save]->OnClick = [this, save](TObject*, TUDBtnType) {
            Form.SaveBonus[save] = udSaveBonus[save]->Position();
            Form.RefreshSaves();
            ShowForm();
        };
    }
    for (int slot = 0; slot < TCreatureForm::kClassSlots; ++slot) {
        numeric(eClassLevel[slot], [this, slot](TObject* s) {
            if (Showing) return;
            Form.ClassLevels[slot] = ClampEditInteger(s, TCreatureForm::kLevelMin, TCreatureForm::kLevelMax);
            // A level counts towards both saves and hit points, so both are refreshed before the
            // form is shown.
            Form.RefreshSaves();
            Form.RefreshHitPoints();
            ShowForm();
        });
        udClassLevel[slot]->OnClick = [this, slot](TObject*, TUDBtnType) {
            Form.ClassLevels[slot] = udClassLevel[slot]->Position();
            Form.RefreshHitPoints();
            Form.RefreshSaves();
            ShowForm();
        };
        cbClass[slot]->OnChange = [this, slot](TObject*) {
            if (Showing) return;
            Form.Classes[slot].Index = cbClass[slot]->ItemIndex();
            // The model is told which slot changed after the new index is stored, since it works
            // from that index. ShowForm then redraws all slots, including which class and level
            // boxes are enabled.
            Form.ClassChanged(slot);
            ShowForm();
        };
    }
    numeric(eCRAdjustment, [this](TObject* s) {
        if (Showing) return;
        Form.CRAdjustment = ClampEditInteger(s, TCreatureForm::kCRAdjustMin, TCreatureForm::kCRAdjustMax);
        Form.RefreshChallengeRating();
        ShowForm();
    });
    udCRAdjustment->OnClick = [this](TObject*, TUDBtnType) {
        Form.CRAdjustment = udCRAdjustment->Position();
        Form.RefreshChallengeRating();
        ShowForm();
    };
    numeric(eDecayTime, [this](TObject* s) { eDecayTimeExit(s); });
    udDecayTime->OnClick = [this](TObject*, TUDBtnType) { Form.DecayTime = udDecayTime->Position(); };

    // Ties a combo box to its list in the model. The list is captured by reference, so it must be
    // a member of Form and not a local. The step in then runs after the index is stored and before
    // the redraw, so what it works out is shown; lists without such a step pass nullptr.
    const auto pick = [this](TComboBox* box, CreatureFormList& list, std::function<void()> then) {
        box->OnChange = [this, box, &list, then](TObject*) {
            if (Showing) return;
            // This works because ShowList fills the box in the list's own order, so both use the
            // same index.
            list.Index = box->ItemIndex();
            if (then) then();
            ShowForm();
        };
    };
    pick(cbRace, Form.Race, [this] { Form.RaceChanged(); });
    pick(cbGenders, Form.Gender, [this] { Form.GenderChanged(); });
    pick(cbAppearance, Form.Appearance, [this] { Form.AppearanceChanged(); });
    pick(cbPhenotype, Form.Phenotype, nullptr);
    pick(cbMovementRate, Form.MovementRate, nullptr);
    pick(cbStartingPackage, Form.Package, nullptr);
    // The Showing check in pick keeps redraws out, so the flag marks a choice made by the user.
    pick(cbAlignment, Form.Alignment, [this] { Form.AlignmentChanged = true; });
    pick(cbTreasurePile, Form.Treasure, nullptr);
    pick(cbPerceptionRange, Form.Perception, nullptr);
    BindPreviewEvents();
    BindServiceEvents();
}

void TdlgCreatureEdit::Setup(bool instanceMode, bool resRefEditable) {
    Form.FInstanceMode = instanceMode;
    Form.FResRefEditable = resRefEditable;
    // The category belongs to a blueprint, so an instance hides it. AllowResRefEdit and FormShow
    // bring the controls back when the instance is to be saved as one.
    if (instanceMode) {
        lPaletteCategory->SetVisible(false);
        ePaletteCategory->SetVisible(false);
        bPaletteCategory->SetVisible(false);
    }
    FirstNameEdit->BindEdit(eFirstName);
    FirstNameEdit->SetLanguageButton(bLocFirstName);
    LastNameEdit->BindEdit(eLastName);
    LastNameEdit->SetLanguageButton(bLocLastName);
    DescriptionEdit->BindMemo(eDescription);
    DescriptionEdit->SetLanguageButton(bLocDescription);
    // The colour follows the read-only state, as in the edit helper of BuildControls; whoever
    // changes one has to change the other.
    eResRef->SetReadOnly(!resRefEditable);
    eResRef->SetColor(resRefEditable ? clWindow : clBtnFace);
    LocalizeDialog();
    BindEvents();
    // The model's lists are filled here, so the skill count below is known only after this call.
    // The grid needs one row more for its captions: 28 skills would take 29 rows.
    Form.Setup();
    sgSkills->SetRowCount(Form.SkillRowCount() + 1);
    sgSkills->SetCells(0, 0, Wide(GetTlkString(3788)));
    sgSkills->SetCells(1, 0, Wide(GetTlkString(2316)));
    // The module's conversations, as the box offers them from the start.
    if (g_pExoResMan) {
        // The returned list is owned here and freed at the end of the block. A null list or a null
        // entry is passed over.
        const std::unique_ptr<CExoStringList> names(g_pExoResMan->GetResOfType(2029));
        for (int32_t i = 0; names && i < names->GetCount(); ++i)
            if (const CExoString* name = names->GetString(i)) cbConversation->Items().Add(Wide(name->Left(16)));
    }
    // The form owns the chooser and keeps it for later clicks. It has to exist before ShowForm and
    // SetPaletteCategory can turn a category number into a name.
    PaletteChooser = new TdlgPaletteChooser(this);
    PaletteChooser->LoadPalette(kCreaturePalette);
    Form.FPaletteCategory = 255;
    pcProperties->SetActivePage(tsBasic);
    // These calls show the model's starting values. The creature itself arrives later, through
    // EditObject or FormShow.
    ShowTexts();
    ShowForm();
    ShowFeatSpellPages();
}

// --- set-up by the callers -------------------------------------------------------------------------

void TdlgCreatureEdit::SetInstanceMode(bool instanceMode) { Form.FInstanceMode = instanceMode; }

bool TdlgCreatureEdit::CheckResRef(const CResRef& resRef, bool existing) {
    // The box is rewritten whatever the result, because it has to show the text the model holds
    // after the check.
    const bool result = Form.CheckResRef(resRef, existing);
    eResRef->SetText(Wide(Form.FResRefText));
    return result;
}

void TdlgCreatureEdit::AllowResRefEdit(bool allow) {
    // Turns an instance edit into one that saves a new blueprint: bOKClick and FormShow both
    // branch on this flag. Passing false clears the flag but leaves the controls as they are. The
    // caller has to do this before the dialog is shown for FormShow to act on it.
    Form.FSaveAsBlueprint = allow;
    if (!allow) return;
    eResRef->SetReadOnly(false);
    eResRef->SetColor(clWindow);
    lPaletteCategory->SetVisible(true);
    ePaletteCategory->SetVisible(true);
    bPaletteCategory->SetVisible(true);
    Form.FPaletteCategory = 255;
}

void TdlgCreatureEdit::SetFolder(const CExoString& folder) { Form.SetFolder(folder); }

void TdlgCreatureEdit::SetPaletteCategory(uint8_t id) {
    // Model and box are set together, so the name on show matches the number that will be saved.
    // PaletteChooser must exist, which holds once Setup has run.
    Form.FPaletteCategory = id;
    ePaletteCategory->SetText(Wide(PaletteChooser->GetCategoryName(id)));
}

void TdlgCreatureEdit::EditObject(TKRCreatureTemplate* blueprint) {
    if (blueprint == nullptr) {
        // The caller keeps the blueprint it handed in.
        if (FLoadedTemplate) (void)FLoadedTemplate.release();
        FLoadedTemplateOwned = true;
        return;
    }
    // The first blueprint stays: a second one is ignored until the first has been let go with
    // null.
    if (FLoadedTemplate) return;
    FLoadedTemplate.reset(blueprint);
    // Tells FormShow that the data is already here, so it doesn't load a template by resref and
    // overwrite the form.
    FObjectSupplied = true;
    LoadForm(*blueprint);
    bUpdateInstancesInArea->SetVisible(false);
    BuildPreviewModel(true);
}

void TdlgCreatureEdit::LoadForm(const TKRCreature& data) {
    // The model is filled first, since the calls below just copy from it. Texts and values are
    // shown separately: ShowForm runs after nearly every change and leaves alone what the designer
    // has typed, while a new object has to replace both.
    Form.LoadObject(data);
    ShowTexts();
    ShowForm();
    ShowPortrait();
    ShowAppearancePage();
    ShowFeatSpellPages();
}

// --- showing the form ------------------------------------------------------------------------------

void TdlgCreatureEdit::ShowList(TComboBox* box, const CreatureFormList& list) {
    // Compares the box with the list and refills it only when they differ, because this runs for
    // every list on every ShowForm. Equal counts are checked first, so the loop can't read past
    // the shorter one. The selection is set even when the items match, as the index may have
    // changed alone.
    plat::rtl::TStrings& items = box->Items();
    bool same = items.Count() == list.Count();
    for (int i = 0; same && i < list.Count(); ++i) same = items[i] == Wide(list.Items[static_cast<size_t>(i)].Text);
    if (!same) {
        items.BeginUpdate();
        items.Clear();
        for (const CreatureFormItem& item : list.Items) items.Add(Wide(item.Text));
        items.EndUpdate();
    }
    box->SetItemIndex(list.Index);
}

void TdlgCreatureEdit::ShowNumber(TEdit* edit, TUpDown* upDown, int value) {
    if (upDown != nullptr)
        upDown->SetPosition(static_cast<int16_t>(std::clamp<int>(value, upDown->Min(), upDown->Max())));
    edit->SetText(Wide(CExoString(std::to_string(value).c_str())));
}

void TdlgCreatureEdit::ShowForm() {
    // Setting the controls can fire their handlers, and those end in ShowForm again. This check
    // ends such a chain at the first step.
    if (Showing) return;
    Showing = true;
    ShowList(cbRace, Form.Race);
    ShowList(cbAppearance, Form.Appearance);
    ShowList(cbPhenotype, Form.Phenotype);
    // The list is filled even while the box is disabled, so its selection still shows what the
    // model holds.
    cbPhenotype->SetEnabled(Form.PhenotypeEnabled);
    ShowList(cbGenders, Form.Gender);
    ShowList(cbMovementRate, Form.MovementRate);
    ShowList(cbStartingPackage, Form.Package);
    ShowList(cbAlignment, Form.Alignment);
    ShowList(cbTreasurePile, Form.Treasure);
    ShowList(cbPerceptionRange, Form.Perception);
    ShowList(cbFaction, Form.Faction);
    cbTreasurePile->SetEnabled(Form.TreasureEnabled);
    lTreasurePile->SetEnabled(Form.TreasureEnabled);
    bRandomName->SetEnabled(Form.RandomNamesEnabled);
    bRandomLastName->SetEnabled(Form.RandomNamesEnabled);
    for (int slot = 0; slot < TCreatureForm::kClassSlots; ++slot) {
        ShowList(cbClass[slot], Form.Classes[slot]);
        cbClass[slot]->SetEnabled(Form.ClassBoxEnabled[slot]);
        ShowNumber(eClassLevel[slot], udClassLevel[slot], Form.ClassLevels[slot]);
        // A level that may not be changed loses its arrows, but its edit is made read-only and not
        // disabled, so the number stays readable.
        udClassLevel[slot]->SetEnabled(Form.ClassLevelEnabled[slot]);
        eClassLevel[slot]->SetReadOnly(!Form.ClassLevelEnabled[slot]);
    }
    for (int i = 0; i < TCreatureForm::kAbilityCount; ++i) {
        ShowNumber(eAbility[i], udAbility[i], Form.Abilities[i]);
        eRacialMod[i]->SetText(Wide(Form.RacialModifier[i]));
        eAbilityTotal[i]->SetText(Wide(Form.AbilityTotal[i]));
        eAbilityBonus[i]->SetText(Wide(Form.AbilityBonus[i]));
    }
    for (int save = 0; save < TCreatureForm::kSaveCount; ++save) {
        ShowNumber(eSaveBonus[save], udSaveBonus[save], Form.SaveBonus[save]);
        eSaveBase[save]->SetText(Wide(Form.SaveBase[save]));
        eSaveModifier[save]->SetText(Wide(Form.SaveModifier[save]));
        eSaveTotal[save]->SetText(Wide(Form.SaveTotal[save]));
    }
    ShowNumber(eNaturalAC, udNaturalAC, Form.NaturalAC);
    eACBase->SetText(Wide(Form.ACBase));
    eACBonus->SetText(Wide(Form.ACBonus));
    eACSize->SetText(Wide(Form.ACSize));
    eACTotal->SetText(Wide(Form.ACTotal));
    // The lowest value depends on the creature, so it is set before ShowNumber clamps against it.
    // Capping it at the maximum keeps the range from turning over, which std::clamp doesn't allow.
    // With a minimum of 12 and 8 hit points the arrows stand at 12 while the box still reads 8.
    udHitPoints->SetMin(static_cast<int16_t>(std::min(Form.HitPointsMinimum, TCreatureForm::kHitPointsMax)));
    ShowNumber(eHitPoints, udHitPoints, Form.HitPoints);
    eHPBonus->SetText(Wide(Form.HPBonus));
    eHPTotal->SetText(Wide(Form.HPTotal));
    ShowNumber(eCRAdjustment, udCRAdjustment, Form.CRAdjustment);
    ShowNumber(eDecayTime, udDecayTime, Form.DecayTime);
    eCRCalculated->SetText(Wide(Form.CRCalculated));
    eChallengeRating->SetText(Wide(Form.ChallengeRating));
    // The Basic page repeats the final rating from the Advanced page, so both boxes get the same
    // string.
    eCRBasic->SetText(Wide(Form.ChallengeRating));
    ePortrait->SetText(Wide(Form.Portrait));
    xbNoInterrupt->SetChecked(Form.NoInterrupt);
    cbDisarmable->SetChecked(Form.Disarmable);
    xbPlot->SetChecked(Form.Plot);
    xbImmortal->SetChecked(Form.Immortal);
    xbNoPermanentDeath->SetChecked(Form.NoPermanentDeath);
    xbLootable->SetChecked(Form.Lootable);
    if (PaletteChooser) ePaletteCategory->SetText(Wide(PaletteChooser->GetCategoryName(Form.FPaletteCategory)));
    // Row 0 holds the captions, so grid row 1 is element 0 of the model's arrays.
    for (int row = 1; row <= Form.SkillRowCount(); ++row) {
        sgSkills->SetCells(0, row, Wide(Form.SkillNames[static_cast<size_t>(row - 1)]));
        sgSkills->SetCells(1, row, Wide(Form.SkillCells[static_cast<size_t>(row - 1)]));
    }
    ShowClassRadios();
    Showing = false;
}

namespace {

// The binding's string with the box's text, as leaving the box stores it.
CExoLocString EditedString(TKRTLocEdit& binding) {
    // Works on a copy, so the binding's own string stays as it was until the caller stores the
    // result. If the box still shows what the string gives for its language, nothing is replaced:
    // "Guard" left alone returns the string untouched, while "Guard Captain" swaps that language's
    // entry and keeps the others.
    CExoLocString string = binding.LocString;
    CExoString shown;
    string.GetText(binding.Language, shown, 0, true);
    const CExoString text = binding.GetText();
    if (text != shown) {
        string.RemoveString(binding.Language);
        string.AddString(binding.Language, text, 0);
    }
    return string;
}

}  // namespace

void TdlgCreatureEdit::ShowTexts() {
    // The old state is kept and restored, so this can also run inside another update without
    // ending its protection early. While the flag is set, eTagChange and eResRefChange leave these
    // texts alone.
    const bool showing = Showing;
    Showing = true;
    FirstNameEdit->SetLocString(Form.FirstName);
    LastNameEdit->SetLocString(Form.LastName);
    DescriptionEdit->SetLocString(Form.Description);
    eSubRace->SetText(Wide(Form.SubRace));
    eDeity->SetText(Wide(Form.Deity));
    eTag->SetText(Wide(Form.Tag));
    cbConversation->SetText(Wide(Form.Conversation));
    for (int i = 0; i < TCreatureForm::kScriptCount; ++i) cbScript[i]->SetText(Wide(Form.Scripts[i]));
    mComments->SetText(Wide(Form.Comments));
    eSoundSet->SetText(Wide(Form.SoundSet));
    eResRef->SetText(Wide(Form.FResRefText));
    Showing = showing;
}

// Texts the designer types go into the model before it is read.
void TdlgCreatureEdit::ReadTexts() {
    // The counterpart of ShowTexts, for texts and check boxes. Whatever reads the model as a
    // whole, such as the OK check, a save or the challenge rating, calls this first, or it would
    // see old texts. The resref isn't collected here; eResRefChange and eResRefExit hand it to the
    // model.
    Form.FirstName = EditedString(*FirstNameEdit);
    Form.LastName = EditedString(*LastNameEdit);
    Form.Description = EditedString(*DescriptionEdit);
    Form.SubRace = Narrow(eSubRace->Text());
    Form.Deity = Narrow(eDeity->Text());
    Form.Tag = Narrow(eTag->Text());
    Form.Conversation = Narrow(cbConversation->Text());
    for (int i = 0; i < TCreatureForm::kScriptCount; ++i) Form.Scripts[i] = Narrow(cbScript[i]->Text());
    Form.Comments = Narrow(mComments->Text());
    Form.SoundSet = Narrow(eSoundSet->Text());
    Form.NoInterrupt = xbNoInterrupt->Checked();
    Form.Disarmable = cbDisarmable->Checked();
    Form.Plot = xbPlot->Checked();
    Form.Immortal = xbImmortal->Checked();
    Form.NoPermanentDeath = xbNoPermanentDeath->Checked();
    Form.Lootable = xbLootable->Checked();
    // Edits still holding the focus count as left.
    for (int i = 0; i < TCreatureForm::kAbilityCount; ++i)
        Form.Abilities[i] = TCreatureForm::ClampTyped(Narrow(eAbility[i]->Text()), Form.Abilities[i],
                                                      TCreatureForm::kAbilityMin, TCreatureForm::kAbilityMax);
}

void TdlgCreatureEdit::ShowPortrait() {
    // Portrait number 0 leaves the picture as it is, and so does an image that can't be loaded.
    if (Form.FPortraitId == 0) return;
    CExoString name = GetPortraitResRef(Form.FPortraitId, 0) + CExoString("m");
    // The "m" image is tried first. If it isn't among the resources, the last letter is exchanged,
    // so that "abcm" becomes "abcl".
    if (g_pExoResMan && !g_pExoResMan->Exists(CResRef(name.Text() ? name.Text() : ""), kPortraitImageType))
        name = name.Left(name.GetLength() - 1) + CExoString("l");
    std::unique_ptr<TBitmap> bitmap = LoadTGAToBitmap(0, 0, name);
    if (bitmap) imgPortrait->Picture().Assign(*bitmap);
}

// --- show, paint, close ----------------------------------------------------------------------------

void TdlgCreatureEdit::FormShow(TObject*) {
    RecreateHelpWindow();
    // Done on every show, so the script boxes offer the names that exist now and not those from
    // when the dialog was built.
    RelistScripts();
    // When EditObject has already supplied a blueprint, the loading is skipped and just the
    // animation below is started.
    if (!FObjectSupplied) {
        FLoadedTemplate = std::make_unique<TKRCreatureTemplate>();
        // Room for a resref of 16 characters and the closing null.
        char name[17];
        Form.FResRef.CopyToBuffer(name);
        FLoadedTemplate->Load(name, -1);
        // Three cases: an instance saved as a blueprint keeps the category chosen so far, a plain
        // instance gets 255, the value Setup starts with, and a blueprint takes the category from
        // its file.
        Form.FPaletteCategory = Form.FInstanceMode ? (Form.FSaveAsBlueprint ? Form.FPaletteCategory : 255)
                                                   : FLoadedTemplate->PaletteID;
        bUpdateInstancesInArea->SetVisible(false);
        if (Form.FInstanceMode) {
            const bool saveAs = Form.FSaveAsBlueprint;
            lPaletteCategory->SetVisible(saveAs);
            ePaletteCategory->SetVisible(saveAs);
            bPaletteCategory->SetVisible(saveAs);
            // LoadForm shows the loaded object's own resref, so the name proposed for the new
            // blueprint is put aside and restored afterwards.
            const CExoString typed = Form.FResRefText;
            if (FInstance != nullptr) LoadForm(*FInstance);
            if (saveAs) {
                Form.FResRefText = typed;
                eResRef->SetText(Wide(typed));
                // The page is switched before the focus is set, because a control on a hidden page
                // can't take it.
                pcProperties->SetActivePage(tsAdvanced);
                if (eResRef->CanFocus()) eResRef->SetFocus();
            }
        } else if (g_pExoResMan != nullptr) {
            const CExoString proposed = Form.FResRefText;
            LoadForm(*FLoadedTemplate);
            // An editable resref means a name for a new blueprint, which is restored as above.
            // With a fixed resref the blueprint already exists, and updating its instances is
            // offered.
            if (Form.FResRefEditable) {
                Form.FResRefText = proposed;
                eResRef->SetText(Wide(proposed));
            } else {
                bUpdateInstancesInArea->SetVisible(true);
            }
        }
        ShowForm();
        BuildPreviewModel(true);
    }
    StartIdleAnimation();
    // FormPaint swaps the buffers itself once the frame is drawn, so the panel must not swap as
    // well.
    vpCreature->AutoSwap = false;
}

void TdlgCreatureEdit::StartIdleAnimation() {
    // Draws the preview whenever the application has nothing else to do. Setting done to false
    // asks for the next idle call at once, which keeps the animation running; true lets the
    // application sleep while another one is in front.
    Application->OnIdle = [this](TObject* sender, bool& done) {
        if (!Application->Active()) {
            done = true;
            return;
        }
        done = false;
        FormPaint(sender);
    };
}

void TdlgCreatureEdit::FormPaint(TObject*) {
    // The clock ticks first so that VeyFrameTime holds the time since the last frame when the
    // animation uses it. The swap comes last and brings the finished frame to the screen.
    VeyFrameClockTick();
    vpCreature->VeyraAnimate(VeyFrameTime);
    vpCreature->SwapBuffers();
}

// The idle handler captures this dialog, so it has to be removed before the dialog can be
// destroyed.
void TdlgCreatureEdit::FormClose(TObject*, TCloseAction&) { Application->OnIdle = nullptr; }

// --- OK and Cancel ---------------------------------------------------------------------------------

void TdlgCreatureEdit::bOKClick(TObject*) {
    // The order decides which message the user sees. Texts are collected first so the check judges
    // what is on screen. Setting the modal result to mrNone keeps the dialog open after a refusal.
    ReadTexts();
    bool modelTypeMissing = false;
    const uint32_t refusal = Form.CheckOk(modelTypeMissing);
    // This is a warning alone; it doesn't stop the save.
    if (modelTypeMissing)
        ShowMessageBox(this, "ModelType for appearance not found in 2DA.\nThis should not happen!",
                       "Invalid Appearance", MB_OK, nullptr);
    // Spells are checked when nothing is wrong or just the category is missing, so a spell problem
    // is reported ahead of a missing category. Any other refusal skips the check. The calls stop
    // at the first class that fails, so the user deals with one class at a time.
    if ((refusal == 0 || refusal == kCategoryRefusal) &&
        !(CheckClassSpells(1) && CheckClassSpells(2) && CheckClassSpells(3))) {
        SetModalResult(mrNone);
        return;
    }
    if (refusal != 0) {
        Ask(refusal, MB_OK);
        SetModalResult(mrNone);
        return;
    }
    // Brings the hit points up to date with the texts and scores just read, before either way of
    // saving takes them.
    Form.RefreshHitPoints();
    if (Form.FInstanceMode && !Form.FSaveAsBlueprint) {
        SaveInstance();
        SetModalResult(mrOk);
        return;
    }
    // A blueprint that could not be saved keeps the dialog open, so the designer can choose
    // another name and try again.
    SetModalResult(SaveNewBlueprint() ? mrOk : mrNone);
}

void TdlgCreatureEdit::bCancelClick(TObject*) { SetModalResult(mrCancel); }

void TdlgCreatureEdit::SaveInstance() {
    if (FInstance == nullptr) return;
    // The data goes in first: the challenge rating and the model are both worked out from what the
    // instance then holds. Without an instance there is nothing to write, and OK still closes the
    // dialog.
    Form.SaveToInstanceData(*FInstance);
    FInstance->ComputeChallengeRating(nullptr, nullptr, nullptr);
    FInstance->RebuildModel();
}

bool TdlgCreatureEdit::SaveNewBlueprint() {
    // The new template stays with the dialog after the save, and a further attempt replaces it
    // with a fresh one.
    FSavedTemplate = std::make_unique<TKRCreatureTemplate>();
    return SaveBlueprint(FSavedTemplate.get());
}

bool TdlgCreatureEdit::SaveBlueprint(TKRCreatureTemplate* blueprint) {
    if (blueprint == nullptr) return false;
    // bOKClick has read the texts already, but this method can also be called directly, and
    // reading them twice gives the same result.
    ReadTexts();
    const bool saved = Form.SaveBlueprint(*blueprint);
    // Saving can settle on a different resref, so the box is brought in line with the model
    // whether or not the save succeeded.
    eResRef->SetText(Wide(Form.FResRefText));
    return saved;
}

// --- resref, tag, names, category, sound set, variables -------------------------------------------

void TdlgCreatureEdit::eResRefChange(TObject* sender) {
    if (Showing) return;
    // The filter runs before the text is judged, so OK depends on what remains in the box.
    FilterEditResRefText(sender);
    // The resref decides about OK only when a blueprint will be written; a plain instance can be
    // confirmed whatever the box holds.
    if (!Form.FInstanceMode || Form.FSaveAsBlueprint) bOK->SetEnabled(Form.ResRefAcceptable(Narrow(eResRef->Text())));
}

void TdlgCreatureEdit::eResRefExit(TObject*) { eResRef->SetText(Wide(Form.ResRefExit(Narrow(eResRef->Text())))); }

void TdlgCreatureEdit::eTagChange(TObject* sender) {
    if (Showing) return;
    FilterEditTagText(sender);
}

void TdlgCreatureEdit::bRandomNameClick(TObject*) {
    // The typed text is stored first, so the random name is applied to the current string and not
    // to the one last loaded. Only this binding is refreshed, which leaves the other boxes
    // untouched.
    Form.FirstName = EditedString(*FirstNameEdit);
    Form.RandomFirstName();
    FirstNameEdit->SetLocString(Form.FirstName);
}

void TdlgCreatureEdit::bRandomLastNameClick(TObject*) {
    Form.LastName = EditedString(*LastNameEdit);
    Form.RandomLastName();
    LastNameEdit->SetLocString(Form.LastName);
}

// Just the box changes here; the tag reaches the model with the next ReadTexts.
void TdlgCreatureEdit::bUniqueTagClick(TObject*) { eTag->SetText(Wide(MakeUniqueCreatureTag())); }

void TdlgCreatureEdit::bPaletteCategoryClick(TObject*) {
    // The chooser is reused, so the choice of an earlier visit is cleared first. Cancelling keeps
    // the present category.
    PaletteChooser->ClearSelection();
    if (PaletteChooser->ShowModal() != mrOk) return;
    SetPaletteCategory(PaletteChooser->ChosenId);
}

void TdlgCreatureEdit::bEditSoundSetClick(TObject*) {
    auto* chooser = Create<TdlgSoundSetSelect>(this);
    if (chooser->ShowModal() == mrOk) {
        eSoundSet->SetText(Wide(chooser->GetSelected()));
        Form.SoundSet = chooser->GetSelected();
    }
    // The selection is read before this point because it is gone with the chooser. Without the
    // delete, each click would leave another one behind until the form is destroyed.
    delete chooser;
}

void TdlgCreatureEdit::bVariablesClick(TObject*) {
    // The dialog gets the model's own table and not a copy; ownership stays with the model.
    auto* dialog = new TdlgVarTable(this, Form.FVariables.get());
    dialog->ShowModal();
    delete dialog;
}

void TdlgCreatureEdit::xbLootableClick(TObject*) {
    if (Showing) return;
    // Stored at once and not left to ReadTexts, because LootableChanged works from it and ShowForm
    // then shows the outcome.
    Form.Lootable = xbLootable->Checked();
    Form.LootableChanged();
    ShowForm();
}

void TdlgCreatureEdit::eDecayTimeExit(TObject* sender) {
    if (Showing) return;
    // No redraw follows, since the decay time has no derived value on the form.
    Form.DecayTime = ClampEditInteger(sender, TCreatureForm::kDecayMin, TCreatureForm::kDecayMax);
}

void TdlgCreatureEdit::cbFactionChange(TObject*) {
    if (Showing) return;
    Form.Faction.Index = cbFaction->ItemIndex();
    // The position in the list and the faction's number are different things: the number is the
    // object stored with the selected entry. Both are kept, the index for the box and the number
    // for the creature.
    Form.FFactionId = static_cast<uint16_t>(Form.Faction.SelectedObject(Form.FFactionId));
}

void TdlgCreatureEdit::pcPropertiesChange(TObject*) {
    TTabSheet* page = pcProperties->ActivePage();
    // The Basic and Advanced pages show the challenge rating, so it is worked out afresh when one
    // of them opens. The texts are read first, both to feed the calculation and because they
    // belong to the creature being rated.
    if (page == tsBasic || page == tsAdvanced) {
        ReadTexts();
        Form.RefreshChallengeRating();
    } else if (page == tsStatistics) {
        Form.RefreshHitPoints();
    } else if (page == tsSpells2) {
        SpellsPageActivated();
    }
    ShowForm();
}

// --- update instances ------------------------------------------------------------------------------

void TdlgCreatureEdit::bUpdateInstancesInAreaClick(TObject*) {
    ReadTexts();
    // Builds a temporary blueprint from what is on screen, so instances can be updated with
    // changes that haven't been saved. The prototype refers to the blueprint and the updater to
    // the prototype; declared in this order, they are destroyed in reverse and none outlives what
    // it points to.
    TKRCreatureTemplate blueprint;
    Form.SaveToBlueprintData(blueprint);
    blueprint.ComputeChallengeRating(nullptr, nullptr, nullptr);
    TKRCreatureInstance prototype(nullptr, &blueprint);
    // The constructor links the prototype to the blueprint, and this copies the creature data they
    // have in common.
    static_cast<TKRCreature&>(prototype).Assign(blueprint);
    TKRInstanceUpdater updater(this);
    updater.SetCreature(&prototype);
    TGITFile* area = FArea;
    // An area set on the dialog comes first; otherwise the one open in the current viewer is used.
    // With neither, the updater is run with null.
    if (area == nullptr) {
        if (TInstanceViewerLink* viewer = CurrentInstanceViewer()) area = viewer->GetInstanceFile();
    }
    updater.Run(area);
    FInstancesUpdated = true;
}

// --- skills ----------------------------------------------------------------------------------------

void TdlgCreatureEdit::sgSkillsGetEditMask(TObject*, int, int, UString& value) { value = u"09;; "; }

void TdlgCreatureEdit::sgSkillsSelectCell(TObject*, int col, int row, bool& canSelect) {
    // Only rank cells can be chosen; names and the caption row refuse the selection.
    canSelect = col == 1 && row >= 1;
    if (!canSelect) return;
    // The row being left is stored before EditedSkillRow moves on, or its text would be committed
    // to the new row.
    if (sgSkills->EditorMode()) CommitSkillCell();
    sgSkills->SetHelpContext(static_cast<int>(Form.SkillHelpStrRef(row)));
    EditedSkillRow = row;
}

void TdlgCreatureEdit::sgSkillsSetEditText(TObject*, int, int, const UString&) {
    // While the cell editor is open this is called for unfinished text, so the commit waits until
    // the editor has closed.
    if (!sgSkills->EditorMode()) CommitSkillCell();
}

// Leaving the grid moves to no other cell, so sgSkillsSelectCell would not store the last one.
void TdlgCreatureEdit::sgSkillsExit(TObject*) { CommitSkillCell(); }

void TdlgCreatureEdit::CommitSkillCell() {
    // Row 0 is the caption row and rows past the count have no skill, so neither reaches the
    // model.
    if (EditedSkillRow < 1 || EditedSkillRow > Form.SkillRowCount()) return;
    // The model takes the typed text and returns what the cell is to show, so the grid ends up
    // with the model's version and not the raw input.
    const CExoString shown = Form.CommitSkillCell(EditedSkillRow, Narrow(sgSkills->Cells(1, EditedSkillRow)));
    sgSkills->SetCells(1, EditedSkillRow, Wide(shown));
}
