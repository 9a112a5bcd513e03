// The editor of several placed doors and placeables at once: the pages of the situated dialog,
// showing what every object shares (a blank box or a grey check box where they differ). OK
// writes into every object only the values the designer changed; Cancel changes nothing. The
// objects stay the caller's.
#pragma once

#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TfraSituatedAdvanced;
class TfraSituatedBasic;
class TfraSituatedComments;
class TfraSituatedDesc;
class TfraSituatedLock;
class TfraSituatedScripts;
class TKRSituated;

class TdlgSituatedMultiEditor : public plat::ui::TForm {
    PLAT_CLASS(TdlgSituatedMultiEditor, plat::ui::TForm)
public:
    explicit TdlgSituatedMultiEditor(plat::rtl::TComponent* owner);

    void Localize();
    // A placeable switches the event rows to the placeable's and the caption to the
    // placeables' one. A null object is ignored.
    void AddObject(TKRSituated* object);
    void bOKClick(plat::rtl::TObject* sender);

    plat::ui::TPageControl* pcMain;
    plat::ui::TTabSheet *tsBasic, *tsAdvanced, *tsScripts, *tsDescription, *tsLock, *tsComments;
    TfraSituatedBasic* fraSituatedBasic1;
    TfraSituatedAdvanced* fraSituatedAdvanced1;
    TfraSituatedScripts* fraSituatedScripts1;
    TfraSituatedDesc* fraSituatedDesc1;
    TfraSituatedLock* fraSituatedLock1;
    TfraSituatedComments* fraSituatedComments1;
    plat::ui::TPanel* pBottomButtons;
    plat::ui::TButton *bOK, *bCancel;
};
