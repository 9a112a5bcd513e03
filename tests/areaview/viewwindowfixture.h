// The area view's windows under the test kit: the area engine fixture (its tables, the
// resource bridge and the fixture models) with the talk-table texts the windows show, and the
// driver; forms left open fail the test.
#pragma once
#include <string>

#include "areafixture.h"
#include "plat/testkit/uitest.h"

namespace krtest {

// Colour of row r of the fixture "lightcolor" table as a swatch shows it: red r / 32, green
// 0.25 and blue 0.75, each times 255 and truncated.
int LightSwatchColor(int row);

class ViewWindowTest : public AreaEngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    plat::testkit::Driver driver;
};

}  // namespace krtest
