/*
 * Holds the main window pointer and picks who gets the idle handler back; a null owner counts as
 * one without a preview.
 */
#include "item/itemdialoghost.h"

#include "plat/rtl/classes.h"

ItemDialogHost* g_pItemDialogHost = nullptr;

void RestoreOwnerIdleHandler(plat::rtl::TComponent* owner) {
    if (auto* preview = dynamic_cast<PreviewIdleOwner*>(owner)) {
        preview->RestartPreviewIdle();
        return;
    }
    if (g_pItemDialogHost != nullptr) g_pItemDialogHost->RestoreIdleHandler();
}
