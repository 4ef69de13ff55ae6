/*
 * Checks that CString copies are independent, and that its search, substring, formatting and
 * buffer calls give the expected strings.
 */
#include "platform/win32/cstring.h"

#include <gtest/gtest.h>

TEST(CString, ValueSemanticsAndEditing) {
    CString a("hello");
    CString b = a;
    b += ", world";
    EXPECT_EQ(a, "hello");
    EXPECT_EQ(b, "hello, world");
    EXPECT_EQ(b.GetLength(), 12);
    EXPECT_EQ(b.Find(','), 5);
    EXPECT_EQ(b.Find("world"), 7);
    EXPECT_EQ(b.Left(4), "hell");
    EXPECT_EQ(b.Mid(7), "world");
    EXPECT_EQ(b.Mid(7, 2), "wo");
    EXPECT_EQ(b.Right(3), "rld");
    // Right with more characters than the string holds returns the whole string.
    EXPECT_EQ(b.Right(50), b);
    // Both assigning a pointer into its own buffer and appending the string to itself must read
    // the source before it is replaced.
    b = b.GetString() + 7;  // assigning a piece of itself
    EXPECT_EQ(b, "world");
    b += b;
    EXPECT_EQ(b, "worldworld");
}

TEST(CString, FormatAndBuffers) {
    CString s;
    s.Format("%s[open(\"%s\")]", "_tessary_special_dde_", "/home/a b.html");
    EXPECT_EQ(s, "_tessary_special_dde_[open(\"/home/a b.html\")]");
    // Writing a terminator into the buffer and then calling ReleaseBuffer ends the string at that
    // point.
    char* p = s.GetBuffer(3);
    p[2] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s, "_t");
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_EQ(CString(nullptr), "");
}
