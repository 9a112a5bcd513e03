/*
 * Runs script sources through the resource manager instead of handing them over as plain strings.
 * The fixture fills a scratch folder with .kss files and opens a talk table built on the spot. The
 * tests then load single sources through CScriptSourceFile, look at which texts remain in memory
 * after a release, and finally compile whole scripts with the talk table supplying the messages.
 * New files become visible to the resource manager through a re-scan, so tests add scripts through
 * the fixture's Write.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "compiler/scriptcompiler.h"
#include "compiler/scriptsourcefile.h"
#include "exobase/exoresman.h"
#include "exobase/reshelper.h"
#include "exobase/tlktable.h"
#include "support/scratchfolder.h"
#include "support/scriptworkspace.h"
#include "support/tlkwriter.h"

namespace {

// Scripts served by the resource manager from a folder, messages from a talk table.
class ScriptResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripts = folder.MakeSubfolder("scripts");
        texts = folder.MakeSubfolder("texts");
        ASSERT_TRUE(services.AddResourceFolder("SCRIPTS", scripts));
        Write("krscript", scripttest::kTestSpecification);
        // Each StrRef up to 700 has a text naming it; later ones have none.
        krtest::TlkFileContent spec;
        // An entry's position is its StrRef, so a message reading "text 573" shows that StrRef 573
        // was looked up.
        for (int i = 0; i <= 700; ++i) {
            krtest::TlkEntryContent entry;
            entry.text = "text " + std::to_string(i);
            spec.entries.push_back(entry);
        }
        ASSERT_TRUE(krtest::WriteTlkPair(texts, "dialog", spec, nullptr));
        // The alias has to exist before the table is opened through "TEXTS:" below.
        services.AddFolderAlias("TEXTS", texts);
        services.AddFolderAlias("OVERRIDE", folder.MakeSubfolder("out"));
        ASSERT_TRUE(talkTable.OpenFile(CExoString("TEXTS:dialog")));
    }
    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // re-scan finds a complete file.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(scripts + "/" + name + ".kss", std::ios::binary) << text;
        services.ResMan().RefreshResourceDirectory(CExoString("SCRIPTS:"));
    }

    // services is built from folder, so folder has to be declared first; it is then also destroyed
    // last.
    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    std::string scripts;
    std::string texts;
    CTlkTable talkTable;
};

TEST_F(ScriptResourceTest, ServesSourceTextThroughTheResource) {
    Write("MixedCase", "abc");
    CScriptSourceFile source;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // Found by resource name, without case.
    ASSERT_EQ(source.LoadSource(CExoString("mixedcase"), &data, &size), 0);
    // The text is taken by pointer and size, so the check does not count on a terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "abc");
    ASSERT_NE(source.GetRes(), nullptr);
    EXPECT_EQ(source.GetRes()->GetKSSSize(), 3u);
    EXPECT_EQ(source.GetRes()->m_bServiced, 1);
    source.ReleaseSource();
    EXPECT_EQ(source.LoadSource(CExoString("absent"), &data, &size), -603);
    // A name with path parts gets the same result as an absent one, although it ends in the name
    // of a script that is served.
    EXPECT_EQ(source.LoadSource(CExoString("../scripts/mixedcase"), &data, &size), -603);
}

// Another user of script sources: demands one and holds it.
class OtherSourceUser : public CResHelper<CResKSS, 2009> {
public:
    explicit OtherSourceUser(const char* name) : CResHelper(CResRef(CExoString(name))) {}
};

// Looks at the data pointer without demanding the resource, and hands the object back afterwards.
// An unknown resource and one without data both give false.
bool TextInMemory(const char* name) {
    CRes* res = g_pExoResMan->GetResObject(CResRef(CExoString(name)), 2009);
    const bool inMemory = res != nullptr && res->GetData() != nullptr;
    g_pExoResMan->ReleaseResObject(res);
    return inMemory;
}

// The three names stand for three states before the load: never read, held by another user, and
// released by its user but still in memory. Only the first text may go when the source is
// released.
TEST_F(ScriptResourceTest, DropsOnlyTheTextsItReadIn) {
    Write("fresh", "a");
    Write("held", "b");
    Write("cached", "c");
    OtherSourceUser held("held");
    ASSERT_NE(held.GetRes()->Demand(), nullptr);
    OtherSourceUser cached("cached");
    ASSERT_NE(cached.GetRes()->Demand(), nullptr);
    cached.GetRes()->Release();  // kept in memory on the released list
    CScriptSourceFile source;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    for (const char* name : {"fresh", "held", "cached"}) {
        ASSERT_EQ(source.LoadSource(CExoString(name), &data, &size), 0) << name;
        EXPECT_TRUE(TextInMemory(name)) << name;
        source.ReleaseSource();
    }
    EXPECT_FALSE(TextInMemory("fresh"));
    EXPECT_TRUE(TextInMemory("held"));
    // One demand is left, the holder's own, so the load and release in the loop balanced each
    // other.
    EXPECT_EQ(held.GetRes()->GetDemands(), 1);
    EXPECT_TRUE(TextInMemory("cached"));
    // A dropped text is read again on the next load.
    ASSERT_EQ(source.LoadSource(CExoString("fresh"), &data, &size), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "a");
    source.ReleaseSource();
    held.GetRes()->Release();
    // The last holder's release leaves the text in memory, just as it did for "cached".
    EXPECT_TRUE(TextInMemory("held"));
}

TEST_F(ScriptResourceTest, CompilesWithTheBuiltInServices) {
    Write("lib", "void Lib() {}");
    // The include names the library in capitals, while the file is lib.kss.
    Write("good", "#include \"LIB\"\nvoid main() { Lib(); }");
    Write("bad", "void main() {\n  Speak(\"x\") }");
    Write("badder", "void main() { if (1) ; }");
    CScriptCompiler compiler;
    compiler.SetTalkTable(&talkTable);
    compiler.SetIdentifierSpecification(CExoString("krscript"));
    EXPECT_EQ(compiler.CompileFile(CExoString("good")), 0);
    EXPECT_STREQ(compiler.GetLastErrorText().Text(), "");
    // A script that is found but does not compile gives -1 with a message, whereas a missing
    // script gives -603 below.
    EXPECT_EQ(compiler.CompileFile(CExoString("bad")), -1);
    EXPECT_STREQ(compiler.GetLastErrorText().Text(), "bad.kss(2): text 573\n");
    // A StrRef the talk table lacks gives an empty message, not the previous one.
    EXPECT_EQ(compiler.CompileFile(CExoString("badder")), -1);
    EXPECT_STREQ(compiler.GetLastErrorText().Text(), "badder.kss(1): \n");
    EXPECT_EQ(compiler.CompileFile(CExoString("missing")), -603);
    // An empty source is a source: it parses to an empty program, which lacks "main".
    Write("empty", "");
    EXPECT_EQ(compiler.CompileFile(CExoString("empty")), -623);
}

}  // namespace
