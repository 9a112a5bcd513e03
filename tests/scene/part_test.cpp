// Render parts: world and local transforms, bounds, sphere merges, skin
// binding and the controller field table.
#include <gtest/gtest.h>

#include "scenetestsupport.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/part.h"

namespace {

using scenetest::SceneTest;

class Parts : public SceneTest {};

TEST_F(Parts, ObjectOfAModelHasItsPartTree) {
    Gob* object = MakeObject("p_box", "node dummy hand\n  parent p_box\nendnode\n");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->rootPart, nullptr);
    EXPECT_STREQ(object->rootPart->GetName(), "p_box");
    ASSERT_EQ(object->rootPart->children.count, 1);
    EXPECT_EQ(object->FindPart("HAND"), object->rootPart->children[0]);
    EXPECT_EQ(object->FindPart("root"), object->rootPart);
    EXPECT_EQ(object->FindPart("none"), nullptr);
}

}  // namespace
