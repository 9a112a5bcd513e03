// The Find Instance command of the Edit menu: the find window shown and hidden, its menu item
// checked while it shows.
#include "frame/dlgfindinstance.h"
#include "frame/frame.h"

void TfrmFrame::miFindInstanceClick(TObject*) {
    if (miFindInstance->Checked()) {
        if (FindDialog) FindDialog->Hide();
        miFindInstance->SetChecked(false);
        return;
    }
    FindDialog = dlgFindInstance;
    if (!FindDialog) return;
    FindDialog->MenuItem = miFindInstance;
    FindDialog->Show();
    miFindInstance->SetChecked(true);
}
