// The area view's Area Properties command: the dialog filled from the area, its instance
// file's audio block and variables, and the commits of OK, Apply and the environment preview.
#include "module/area.h"
#include "objects/gitfile.h"
#include "plat/rtl/sysutils.h"
#include "services/krtoptions.h"
#include "veyra/scene/scene.h"
#include "viewer/dlgareaproperties.h"
#include "viewer/viewerarea.h"

using plat::rtl::TObject;

void TfrmViewerArea::AreaPropertiesClick(TObject*) {
    if (!Area || !InstanceFile) return;
    TdlgAreaProperties dialog(this);
    dialog.SetIdentityEditable(false);
    TAreaAudio audio;
    InstanceFile->GetAreaAudio(audio);
    dialog.LoadFromArea(*Area, &audio, InstanceFile->Variables.get());
    if (dialog.ShowModal() == plat::ui::mrOk) ApplyAreaPropertiesAndRename(dialog, &audio);
    MakeContextCurrent();
}

void TfrmViewerArea::ApplyAreaPropertiesAndRename(TdlgAreaProperties& dialog, TAreaAudio* audio) {
    if (!Area || !InstanceFile) return;
    dialog.SaveToArea(*Area, audio, InstanceFile->Variables.get());
    DayNight = Area->IsNight != 0 ? 2 : 1;
    if (audio != nullptr) InstanceFile->SetAreaAudio(*audio);
    if (InstanceFile->CreatePresetSoundInstances(Area->GroundCentre()) && FrameLink != nullptr) FrameLink->RefreshAreaNode(Area->ResRef);
    ApplyAreaSounds();
    SetModified(true);
    if (FrameLink != nullptr) {
        const std::string name = plat::rtl::ToAnsi(dialog.eName->Text());
        FrameLink->RenameAreaNode(dialog.Values.ResRef, CExoString(name.c_str()));
    }
    RelightView();
}

void TfrmViewerArea::ApplyAreaProperties(TdlgAreaProperties& dialog) {
    if (!Area) return;
    dialog.SaveEnvironmentToArea(*Area);
    RelightView();
}

void TfrmViewerArea::RelightView() {
    Area->ApplySunLight();
    // The ground's light is baked into the static geometry: without the rebuild a new sun or
    // moon showed only after a Refresh.
    if (ViewScene != nullptr) ViewScene->RefreshStaticGeometry();
    StaticGeometryFresh = true;
    if (Settings != nullptr && Settings->ShowFog != 0) ApplyFog();
}
