/*
 * Creates a user folder inside the temporary folder and a CExoBase on it, published through
 * g_pExoBase until TearDown clears the pointer and then destroys the object.
 */
#include "support/exobasefixture.h"

#include "exobase/exoaliaslist.h"

namespace krtest {

void ExoBaseTest::SetUp() {
    ASSERT_FALSE(temp.HostPath().empty());
    // The guard is declared after temp and so destroyed before it, which leaves the folder before
    // temp goes.
    ASSERT_TRUE(currentDirectory.Enter(temp.Path()));
    temp.CreateFolder("user");
    base = std::make_unique<CExoBase>(CExoString(UserFolder().c_str()));
    g_pExoBase = base.get();
}

void ExoBaseTest::TearDown() {
    g_pExoBase = nullptr;
    base.reset();
}

std::string ExoBaseTest::UserFolder() const { return temp.PathOf("user"); }

void ExoBaseTest::AddFolderAlias(const std::string& alias, const std::string& relative) {
    temp.CreateFolder(relative);
    base->Aliases->AddAlias(alias.c_str(), temp.PathOf(relative).c_str());
}

}  // namespace krtest
