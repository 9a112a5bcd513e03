// Fixture for UI tests: a per-test folder as the current directory, restored
// afterwards; forms left visible fail the test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plat/sys/directory.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/fakes.h"
#include "plat/testkit/modalscript.h"

namespace plat::testkit {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Windows form of the test's own folder.
    const std::string& TestFolder() const { return folder_; }

    Driver driver;

private:
    std::unique_ptr<sys::ScopedCurrentDirectory> savedDirectory_;
    std::string folder_;
};

// Fails the test for each visible form and hides it. Returns how many there were.
int CheckNoFormsLeftOpen();

}  // namespace plat::testkit
