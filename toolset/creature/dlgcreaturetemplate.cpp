// The creature dialog's creature templates and level-up wizard: both work on a temporary copy
// of the form's creature and load the form back from it only when they succeeded, so a failure
// or a Cancel leaves the form as it was.
#include <memory>

#include "creature/creaturelistfiles.h"
#include "creature/dlgcreatureedit.h"
#include "creature/frmcreaturelevelupwizard.h"
#include "item/itemdialoghost.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

// The form's creature copied into a new placed creature (instance mode) or blueprint, with the
// typed resref as its template resref. Exactly one of the two is set.
struct CreatureCopy {
    std::unique_ptr<TKRCreatureTemplate> Blueprint;
    std::unique_ptr<TKRCreatureInstance> Instance;
    TKRCreature* Data() const {
        return Instance ? static_cast<TKRCreature*>(Instance.get()) : static_cast<TKRCreature*>(Blueprint.get());
    }
};

CreatureCopy CopyOf(const TCreatureForm& form) {
    CreatureCopy copy;
    if (form.FInstanceMode) {
        copy.Instance = std::make_unique<TKRCreatureInstance>(nullptr, nullptr);
        form.SaveToInstanceData(*copy.Instance);
    } else {
        copy.Blueprint = std::make_unique<TKRCreatureTemplate>();
        form.SaveToBlueprintData(*copy.Blueprint);
    }
    copy.Data()->TemplateResRef = CResRef(form.FResRefText.Text() ? form.FResRefText.Text() : "");
    return copy;
}

}  // namespace

// The form takes the copy back; the resref the dialog saves under stays as the designer left it.
void TdlgCreatureEdit::ReloadForm(const TKRCreature& data) {
    const CResRef resRef = Form.FResRef;
    const CExoString typed = Form.FResRefText;
    LoadForm(data);
    Form.FResRef = resRef;
    Form.FResRefText = typed;
    eResRef->SetText(Wide(typed));
}

// --- templates -------------------------------------------------------------------------------------

void TdlgCreatureEdit::bChooseTemplatesClick(TObject*) {
    TCreatureListFiles lists(nullptr, nullptr);
    lbTemplates->Items().BeginUpdate();
    lbTemplates->Items().Clear();
    for (size_t i = 0; i < lists.CRTemplateDisplayNames.size(); ++i)
        lbTemplates->Items().Add(Wide(lists.CRTemplateDisplayNames[i]));
    lbTemplates->Items().EndUpdate();
    pcProperties->SetActivePage(tsTemplate);
}

void TdlgCreatureEdit::ApplySelectedTemplate() {
    const int index = lbTemplates->ItemIndex();
    if (index < 1) return;
    ReadTexts();
    CreatureCopy copy = CopyOf(Form);
    bool applied = false;
    {
        TCreatureListFiles rules(copy.Blueprint.get(), copy.Instance.get());
        // Natural weapons a template changes are written at once and join the item palette.
        rules.PaletteHook = [](const CResRef& resRef, uint8_t category, int32_t, uint16_t resourceType) {
            if (g_pItemDialogHost) g_pItemDialogHost->UpdatePaletteBlueprint(resRef, category, resourceType);
        };
        if (static_cast<size_t>(index) < rules.CRTemplateNames.size())
            applied = rules.ApplyTemplate(rules.CRTemplateNames[static_cast<size_t>(index)]);
        if (!applied)
            ShowMessageBox(this, GetTlkString(kTemplateFailedText).Text(), "", MB_OK | MB_ICONWARNING, nullptr);
    }
    if (applied) ReloadForm(*copy.Data());
    LeaveTemplatePage();
}

void TdlgCreatureEdit::bApplySelectedTemplatesClick(TObject*) { ApplySelectedTemplate(); }

void TdlgCreatureEdit::lbTemplatesDblClick(TObject*) { ApplySelectedTemplate(); }

void TdlgCreatureEdit::bCancelTemplatesClick(TObject*) { LeaveTemplatePage(); }

void TdlgCreatureEdit::LeaveTemplatePage() {
    tsTemplate->SetTabVisible(false);
    pcProperties->SetActivePage(tsAdvanced);
}

// --- level-up wizard -------------------------------------------------------------------------------

void TdlgCreatureEdit::bCreatureLevelupWizardClick(TObject*) {
    ReadTexts();
    CreatureCopy copy = CopyOf(Form);
    {
        const std::unique_ptr<TfrmCreatureLevelupWizard> wizard(
            new TfrmCreatureLevelupWizard(this, copy.Blueprint.get(), copy.Instance.get()));
        if (wizard->ShowModal() == mrOk) {
            ReloadForm(*copy.Data());
            BuildPreviewModel(false);
        }
    }
    StartIdleAnimation();
}
