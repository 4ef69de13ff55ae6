/*
 * Tests that AfxLoadResourceModule finds the resource library, and that LoadString returns the
 * string for a known id but, for an unknown id, returns false and empties the CString.
 */
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

#include "platform/win32/cstring.h"

TEST(Resources, StringsLoadByIdAndMissingIdsAreEmpty) {
    ASSERT_TRUE(AfxLoadResourceModule()) << "ZQLocal.so must lie beside the test program";
    CString title;
    EXPECT_TRUE(title.LoadString(57344));
    EXPECT_EQ(title, "Tessary");
    CString missing("stale");
    EXPECT_FALSE(missing.LoadString(4000000000u));
    EXPECT_TRUE(missing.IsEmpty());
}
