// The creature dialog's inventory, colours, portrait and faction: the inventory editor on the
// dialog's working container (with the feats it grants and a preview rebuild), the colour
// picker recolouring the preview live, the portrait picker and the faction editor.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "creature/creaturepreview.h"
#include "creature/dlgcreatureedit.h"
#include "dialogs/dlgportrait.h"
#include "item/colorpicker.h"
#include "item/dlginventory.h"
#include "objects/container.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/ruletables.h"
#include "plat/rtl/sysutils.h"
#include "plotforms/factioneditor.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "veyra/scene/gob.h"

using namespace plat::ui;
using plat::rtl::TObject;
namespace cp = creature_preview;

namespace {

// Runs modal dialogs from the creature dialog and carries their results into Form, the model
// shared with the other pages. The portrait and faction handlers touch Form only after OK. The
// inventory editor is handed Form's container directly, and its OK leads to a refreshed form and a
// rebuilt preview. Colours work the other way round: picks reach Form.FColors and the preview
// while the picker is open, and anything but OK puts the old values back.
constexpr int kChestSlot = TKRCreatureInstance::kArmourSlot;
constexpr int kColorChannels = 4;

UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

bool AppearanceText(int row, const char* column, CExoString& value) {
    return ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, row, CExoString(column), value);
}

// The strchr result is a pointer that turns into true when the letter is found. Null text gives
// false, and the match is case-sensitive.
bool Contains(const CExoString& text, char letter) { return text.Text() && std::strchr(text.Text(), letter); }

// The letter the inventory editor picks armour models by: part-based, full model or large.
char ModelLetter(const CExoString& type) {
    // The order of the tests decides when a type holds several letters: "FL" gives 'F', and a 'P'
    // anywhere wins over both. A type with none of them, or an empty one, gives 0.
    if (Contains(type, 'P')) return 'P';
    if (Contains(type, 'F')) return 'F';
    if (Contains(type, 'L')) return 'L';
    return 0;
}

}  // namespace

// --- inventory -------------------------------------------------------------------------------------

void TdlgCreatureEdit::bInventoryClick(TObject*) {
    ReadTexts();
    // The dialog gets the address of the option itself, so a choice made there can change whether
    // the warning appears next time. Without loaded options there is no warning.
    if (KRTOptions && KRTOptions->Inventory)
        ShowWarningDialog(GetTlkString(kInventoryWarningText).Text(), GetTlkString(kWarningCaption).Text(),
                          &KRTOptions->Inventory, false, nullptr);
    char gender = 'm';
    CExoString genderText;
    // Only the first character of the table entry counts; 'm' stays when the read fails or the
    // entry is empty.
    if (ReadTableString(g_pTwoDimArrays, &TTwoDimArrays::GenderTable, Form.FGender, CExoString("GENDER"),
                        genderText) &&
        !genderText.IsEmpty())
        gender = genderText.Text()[0];
    int32_t size = 0;
    ReadTableInteger(g_pTwoDimArrays, &TTwoDimArrays::AppearanceTable, Form.FAppearance, CExoString("SIZECATEGORY"),
                     size);
    CExoString modelType;
    AppearanceText(Form.FAppearance, "MODELTYPE", modelType);

    // The editor works on this local list through a pointer, so feats it adds come back here. The
    // count taken beforehand is what later reveals an addition: 5 before and 7 after means the
    // page must be updated.
    std::vector<uint16_t> feats;
    Form.FeatPage.StoreFeats(feats);
    const size_t featsBefore = feats.size();
    {
        // The inner block destroys the editor before the idle animation is started below.
        const std::unique_ptr<TdlgInventory> editor(new TdlgInventory(
            this, Form.FInstanceMode, TdlgInventory::kCreature, gender, nullptr, nullptr, Form.FContainer.get()));
        editor->SetSizeCategory(size);
        editor->SetFeatList(&feats);
        editor->SetModelLetter(ModelLetter(modelType));
        if (editor->ShowModal() == mrOk) {
            if (feats.size() > featsBefore) {
                // All feats in the list are selected, not just the new ones. The model is brought
                // up to date first, since ShowFeatTable only copies the page's cells, ticks and
                // summary into the controls.
                for (uint16_t feat : feats) Form.FeatPage.SelectFeat(feat);
                Form.FeatPage.FillFeatTable();
                Form.FeatPage.UpdateFeatSummary();
                ShowFeatTable();
            }
            // Needed after any OK, even when no feat was added, because the editor changes the
            // container and not only the feats.
            Form.RefreshChallengeRating();
            ShowForm();
            BuildPreviewModel(false);
        }
    }
    // Reached after OK and cancel alike.
    StartIdleAnimation();
}

// --- colours ---------------------------------------------------------------------------------------

void TdlgCreatureEdit::bColorClick(TObject*) {
    // A copy of the values, not a pointer: the picker is given Form.FColors itself and
    // SetPartColor overwrites it during the picking.
    uint8_t kept[kColorChannels];
    std::copy(Form.FColors, Form.FColors + kColorChannels, kept);
    const std::unique_ptr<TColorPicker> picker(new TColorPicker(this, TColorPicker::kCreatureOwner, *this));
    picker->SetTarget(FLoadedTemplate.get(), Form.FInstanceMode ? static_cast<TKRBase*>(FInstance) : nullptr,
                      Form.FColors);
    if (picker->ShowModal() == mrOk) return;
    std::copy(kept, kept + kColorChannels, Form.FColors);
    // The preview still wears the last picked colours, so restoring the array alone would leave
    // the picture out of step with the form.
    ApplyPreviewColors();
    FormPaint(this);
}

// The picker lets messages through while the mouse drags, so a pick may arrive while an earlier
// one is being drawn: the later value is stored and drawn by the call already running.
void TdlgCreatureEdit::SetPartColor(int channel, uint8_t value) {
    if (channel < 0 || channel >= kColorChannels) return;
    // An unchanged value is dropped here, which spares a texture rebuild and a repaint for
    // repeated mouse messages.
    if (Form.FColors[channel] == value) return;
    Form.FColors[channel] = value;
    if (FApplyingColors) {
        FColorsPending = true;
        return;
    }
    FApplyingColors = true;
    do {
        // Cleared before drawing, so that a pick arriving during the draw sets it again and earns
        // another pass. If 12 and then 15 arrive while 10 is drawn, one further pass draws 15 and
        // 12 is skipped.
        FColorsPending = false;
        ApplyPreviewColors();
        FormPaint(this);
    } while (FColorsPending);
    FApplyingColors = false;
}

void TdlgCreatureEdit::ApplyPreviewColors() {
    // The metal, cloth and leather colours of the chest item; a blueprint's item is loaded
    // only for this and goes with it.
    const TKRItem* chest = nullptr;
    std::unique_ptr<TKRItemTemplate> loaded;
    const TKRContainer* container = Form.FContainer.get();
    // The equipment list may be missing or shorter than the slot number, so both are tested before
    // indexing.
    if (container && container->Equipment && static_cast<size_t>(kChestSlot) < container->Equipment->size()) {
        if (const KRInventoryObjectRef* entry = (*container->Equipment)[kChestSlot].get()) {
            if (Form.FInstanceMode && entry->Instance) {
                chest = entry->Instance.get();
            } else if (!Form.FInstanceMode && entry->ResRef) {
                char name[17];
                entry->ResRef->CopyToBuffer(name);
                loaded = std::make_unique<TKRItemTemplate>();
                // If the blueprint cannot be loaded, chest stays null and the block is filled from
                // the creature's own colours without an item.
                if (loaded->Load(name, -1)) chest = loaded.get();
            }
        }
    }
    uint16_t block[cp::kColorBlockSize];
    cp::FillColorBlock(Form.FColors, chest, block);
    // Either object may be absent; those present get the same colour block, which keeps robe and
    // body matched.
    for (Gob* object : {FCreatureObject, FRobeObject})
        if (object) object->ReplaceTexture("", "", cp::kColorBlockSize, block);
}

// --- portrait and faction --------------------------------------------------------------------------

void TdlgCreatureEdit::bPortraitClick(TObject*) {
    const std::unique_ptr<TdlgPortrait> picker(new TdlgPortrait(this));
    picker->SetSelectedId(Form.FPortraitId);
    picker->SetMode(true);
    // Race and gender narrow the picker's choice to the values currently held by the form.
    picker->FilterRace = Form.FRace;
    picker->FilterGender = Form.FGender;
    if (picker->ShowModal() != mrOk) return;
    Form.FPortraitId = picker->GetSelectedId();
    Form.Portrait = picker->GetSelectedResRef().Left(CResRef::kMaxLength);
    // The edit box shows the shortened name from Form, so what is displayed is what is kept.
    ePortrait->SetText(Wide(Form.Portrait));
    ShowPortrait();
}

// Refills the model's faction list before ShowForm copies the form to the controls; the reverse
// order would show the old list.
void TdlgCreatureEdit::RefillFactions() {
    Form.FillFactions();
    ShowForm();
}

void TdlgCreatureEdit::sbFactionEditorClick(TObject*) {
    const std::unique_ptr<TdlgFactionEditor> editor(new TdlgFactionEditor(this));
    if (editor->ShowModal() == mrOk) RefillFactions();
}
