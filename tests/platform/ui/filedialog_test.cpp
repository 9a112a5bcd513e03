// The Qt file dialog set up from the dialog components: the folder it opens in, the file it
// proposes and the filters it shows.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>

#include "plat/sys/directory.h"
#include "plat/sys/paths.h"
#include "plat/testkit/uitest.h"
#include "plat/ui/dialogs.h"
#include "ui_internal.h"

namespace {

using namespace plat::ui;
using plat::testkit::UiTest;

class FileDialogTest : public UiTest {};

// A default name without a folder is proposed in the initial folder, wherever the program runs.
TEST_F(FileDialogTest, ABareFileNameOpensInTheInitialFolder) {
    const std::string initial = plat::sys::FromHost(::testing::TempDir());
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {{"no name", ""}, {"a bare name", "kr_package"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaveDialog save(nullptr);
        save.SetInitialDir(initial);
        save.SetFileName(c.file);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        PrepareFileDialog(dialog, save);
        EXPECT_EQ(QFileInfo(dialog.directory().absolutePath()).canonicalFilePath().toStdString(),
                  QFileInfo(QString::fromStdString(::testing::TempDir())).canonicalFilePath().toStdString());
    }
}

TEST_F(FileDialogTest, FiltersShowTheirMasksOnce) {
    struct Case {
        const char16_t* filter;
        QStringList shown;
    };
    const Case cases[] = {
        {u"(*.erf)|*.erf", {"(*.erf)"}},
        {u"Text Files (*.TXT)|*.txt|All Files (*.*)|*.*", {"Text Files (*.TXT)", "All Files (*.*)"}},
        {u"Conversations|*.dlg;*.bak", {"Conversations (*.dlg *.bak)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(QtFilters(c.filter).join(";;").toStdString(), c.shown.join(";;").toStdString());
}

}  // namespace
