// The document window's open routine with its caption rule, and the question before a modified
// window closes.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "exobase/tlktable.h"
#include "plat/sys/directory.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "support/samplegamefixture.h"
#include "viewer/viewer.h"

namespace {

using plat::testkit::Match;
using plat::ui::UString;

// A document window whose Open answers what the test says.
class ScriptedViewer : public TfrmViewer {
public:
    // Both the window's caption and CaptionText start as "Area", so the caption cases can tell an
    // untouched title from one extended to "Area - area001".
    explicit ScriptedViewer(plat::rtl::TComponent* owner) : TfrmViewer(owner) {
        SetCaption(u"Area");
        CaptionText = CExoString("Area");
    }
    // Counting the calls lets a test tell that Open was never reached from Open being reached and
    // answering false.
    bool Open() override {
        ++opened;
        return answer;
    }
    bool IsModified() override { return modified; }
    bool answer = true;
    bool modified = false;
    int opened = 0;
};

class ViewerBaseTest : public krtest::SampleGameTest {
protected:
    void SetUp() override {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tlk.OpenFile(CExoString("HD0INSTALL:data\\dialog")));
        // The global points at a member of the fixture, so TearDown clears it before the table is
        // destroyed with the test object.
        g_pTlkTable = &tlk;
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before OpenFile looks for it.
        std::ofstream(folder.HostPath() + "/area001.are") << "area";
        existing = folder.Path() + "\\area001.are";
    }
    void TearDown() override {
        g_pTlkTable = nullptr;
        plat::testkit::CheckNoFormsLeftOpen();
    }
    CTlkTable tlk;
    std::string existing;
};

// The caption changes once the file is found, before Open has answered: the failing open still
// shows "Area - area001", while a cancelled dialog or a missing file leaves "Area" and never calls
// Open.
TEST_F(ViewerBaseTest, OpenFileSetsTheCaptionOnceTheFileExists) {
    struct Case {
        const char* name;
        bool emptyName;         // through the open dialog
        bool cancel;            // the dialog is cancelled
        bool missing;           // the file does not exist
        bool openAnswer;
        bool expected;
        const char16_t* caption;
        int opened;
    };
    const Case cases[] = {
        {"cancelled dialog", true, true, false, true, false, u"Area", 0},
        {"dialog choice", true, false, false, true, true, u"Area - area001", 1},
        {"missing file", false, false, true, true, false, u"Area", 0},
        {"failing open", false, false, false, false, false, u"Area - area001", 1},
        {"opened", false, false, false, true, true, u"Area - area001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new ScriptedViewer(nullptr);
        window->answer = c.openAnswer;
        // A file dialog may change the process's current directory, so it is noted here and must
        // be the same after OpenFile, whichever way the case ends.
        const std::string directory = plat::sys::GetCurrentDirectory();
        const std::string path = c.missing ? folder.Path() + "\\absent.are" : existing;
        bool result = false;
        {
            plat::testkit::ModalScript script;
            // An empty name makes OpenFile ask through the dialog. No path stands for cancelling,
            // and the cases with a name script no dialog.
            if (c.emptyName) script.File(Match::Any(), c.cancel ? std::nullopt : std::optional<std::string>(path));
            result = window->OpenFile(c.emptyName ? CExoString() : CExoString(path.c_str()));
        }
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(window->Caption(), UString(c.caption));
        EXPECT_EQ(window->opened, c.opened);
        EXPECT_EQ(plat::sys::GetCurrentDirectory(), directory);
        if (c.emptyName && c.cancel) {
            EXPECT_TRUE(window->FileName.IsEmpty());
        }
        delete window;
    }
}

TEST_F(ViewerBaseTest, OnlyAModifiedWindowAsksBeforeItCloses) {
    struct Case {
        bool modified;
        std::optional<int> answer;  // none: no question
        bool closes;
    };
    const Case cases[] = {{false, std::nullopt, true}, {true, plat::ui::IDNO, false}, {true, plat::ui::IDYES, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modified);
        auto* window = new ScriptedViewer(nullptr);
        window->FileName = CExoString(existing.c_str());
        window->modified = c.modified;
        // Starting from true means that a false in the second case can only come from
        // FormCloseQuery.
        bool canClose = true;
        {
            plat::testkit::ModalScript script;
            // The question names the bare file, although FileName holds the whole path.
            if (c.answer) script.Box(Match::Exact(u"area001.are"), Match::Exact(u"Question"), *c.answer);
            window->FormCloseQuery(window, canClose);
        }
        EXPECT_EQ(canClose, c.closes);
        delete window;
    }
}

}  // namespace
