// The creature wizard's 3-D preview: whether the chosen appearance can be shown (setting up a
// part-based body on the way), the rebuilt preview object with its idle animation and camera,
// and the painting of the panel from the application's idle loop while the wizard is open.
#include <algorithm>
#include <string>

#include "creature/creaturelistfiles_internal.h"
#include "creature/dlgcreaturewizard.h"
#include "exobase/exoresman.h"
#include "objects/creaturetemplate.h"
#include "panels/veyrapanel.h"
#include "services/helpwindow.h"
#include "plat/ui/dialogs.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/tlkstrings.h"
#include "veymath/angles.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"
#include "cameras/veyrapaneleventhandlerforobject.h"

using namespace plat::ui;
using creaturerules::ReadString;
using plat::rtl::TObject;

namespace {

// Part-based bodies: belt and shoulders off, every other stored part on; the last is never stored.
constexpr uint8_t kPartBasedBody[TKRCreature::kBodyParts] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1,
                                                              1, 1, 1, 1, 0, 0, 1, 1, 0};

// Without a resource manager or a name the model counts as missing, which leads the callers to
// refuse the appearance.
bool ModelExists(const CExoString& name) {
    return g_pExoResMan != nullptr && !name.IsEmpty() &&
           g_pExoResMan->Exists(CResRef(name), TdlgCreatureWizard::kModelType);
}

}  // namespace

// The functor reaches the wizard through a bare pointer, so it must not be called once the wizard
// is gone.
void CreatureWizardIdle::operator()(TObject* sender, bool& done) const { Wizard->IdleRender(sender, done); }

// MODELTYPE decides in a fixed order: a leading 'S', then an 'F' anywhere, then exactly "P". Other
// types pass with an empty PreviewModelName. For "P" this does more than check, since it also
// resets the blueprint's body parts, head and colours.
bool TdlgCreatureWizard::CheckAppearanceModel() {
    // Cleared before anything can fail, so a refusal leaves no model name or body parts from the
    // previous appearance.
    savedBodyParts_.reset();
    PreviewModelName = CExoString();
    const auto refuse = [this] {
        ShowMessageBox(this, GetTlkString(kMissingModelText).Text(), GetTlkString(kRefusalCaption).Text(), MB_OK,
                       nullptr);
        return false;
    };
    const int index = cbAppearance->ItemIndex();
    const int row = index < 0 ? -1 : static_cast<int>(reinterpret_cast<intptr_t>(cbAppearance->Items().Objects(index)));
    CExoString modelType, race;
    if (!ReadString(rules_->AppearanceTable, row, "MODELTYPE", modelType) ||
        !ReadString(rules_->AppearanceTable, row, "RACE", race))
        return refuse();
    WeaponsFlag = false;
    const std::string letters = modelType.Text();
    if (letters[0] == 'S') {
        if (!ModelExists(race)) return refuse();
        PreviewModelName = race;
        return true;
    }
    if (letters.find('F') != std::string::npos) {
        if (!ModelExists(race)) return refuse();
        PreviewModelName = race;
        WeaponsFlag = true;
        return true;
    }
    if (letters != "P") return true;

    TKRCreatureTemplate& b = *blueprint_;
    WeaponsFlag = true;
    const CExoString genderLabel = GenderLabel(b.Gender);
    // The name is "p", the first letters of gender and race, and the first digit of the phenotype,
    // in lower case: gender "M", race "H" and phenotype 0 give "pmh0".
    std::string name = "p";
    if (!genderLabel.IsEmpty()) name += genderLabel.Text()[0];
    name += race.Text()[0];
    name += std::to_string(b.Phenotype)[0];
    PreviewModelName = CExoString(name.c_str()).LowerCase();
    if (!ModelExists(PreviewModelName)) return refuse();
    if (b.HasBodyParts()) {
        // The fixed tables hold kBodyParts values, so a larger count in the blueprint is cut to
        // that; a smaller one leaves the rest of savedBodyParts_ at the zeros filled in below.
        const int count = std::min(b.BodyPartCount, TKRCreature::kBodyParts);
        std::copy_n(kPartBasedBody, count, b.BodyParts.get());
        b.AppearanceHead = 1;
        b.Colors = std::make_unique<uint8_t[]>(TKRCreature::kColorCount);
        std::copy_n(savedColours_, TKRCreature::kColorCount, b.Colors.get());
        savedHead_ = 1;
        savedBodyParts_.emplace();
        savedBodyParts_->fill(0);
        std::copy_n(b.BodyParts.get(), count, savedBodyParts_->begin());
    }
    return true;
}

bool TdlgCreatureWizard::RebuildPreview() {
    if (previewModel_) {
        // The panel lets go of the object before it is destroyed, so it is not left pointing at
        // freed memory.
        preview_->SetObject(nullptr, 0);
        previewModel_.reset();
    }
    // The old object is already gone here, so a false result leaves the panel without a model.
    if (cbAppearance->ItemIndex() < 0 || !CheckAppearanceModel()) return false;
    TMousePtr hourglass;
    TKRCreatureTemplate& b = *blueprint_;
    previewModel_.reset(MakePreviewModel(b, PreviewModelName));
    if (previewModel_ && WeaponsFlag) b.AttachWeapons(previewModel_.get());
    CExoString modelType;
    // This reads the blueprint's appearance, while CheckAppearanceModel reads the combo's selected
    // row, so the two must agree before this is called.
    ReadString(rules_->AppearanceTable, b.Appearance, "MODELTYPE", modelType);
    const bool partBased = modelType == CExoString("P");
    if (previewModel_) {
        preview_->SetObject(previewModel_.get(), 0);
        previewModel_->PlayAnimation(partBased ? "pause1" : "creadyl", 1.0f, 0, 0.0f);
    }
    // A part-based body is viewed from 3 units away at height 1.8, other models from 5 units at
    // height 3. Both views look slightly down at the target.
    const Vector eye = partBased ? Vector{0.0f, 3.0f, 1.8f} : Vector{0.0f, 5.0f, 3.0f};
    const Vector target = partBased ? Vector{0.0f, 0.0f, 1.0f} : Vector{0.0f, 0.0f, 1.5f};
    const Vector direction = (target - eye).Normalized();
    PreviewEye = eye;
    PreviewOrientation = Quaternion::Normalized(
        EulerDegreesToQuaternion(VectorYawDegrees(direction), VectorPitchDegrees(direction) + 90.0f, 0.0f));
    if (Camera* camera = vpAppearance->GetCamera()) {
        camera->SetPosition(eye.x, eye.y, eye.z);
        camera->SetOrientation(PreviewOrientation);
    }
    if (previewModel_) preview_->FitCamera();
    Invalidate();
    return true;
}

void TdlgCreatureWizard::FormShow(TObject*) {
    RecreateHelpWindow();
    // From here on the application's idle event paints the panel through IdleRender.
    Application->OnIdle = CreatureWizardIdle{this};
    vpAppearance->AutoSwap = false;
    FocusPage();
}

void TdlgCreatureWizard::FormPaint(TObject*) { preview_->Render(); }

void TdlgCreatureWizard::IdleRender(TObject*, bool& done) {
    // While the application is in the background, `done` is true and nothing is drawn, so it can
    // wait for messages. In the foreground `done` stays false to ask for further idle calls, which
    // keeps the animation running.
    if (!Application->Active()) {
        done = true;
        return;
    }
    done = false;
    preview_->Render();
}
