/*
 * Tests TTermTable, which maps names to integer identifiers and back. AddTerm answers the
 * identifier it stored. Lookup answers 1 and sets the identifier when the name is found; otherwise
 * it answers 0 and sets 0. GetName answers null for an identifier with no term. A lookup sorts the
 * table again after any addition.
 */
#include "editor/foundation/objects/term_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

TEST(TermTable, NamesAndIdentifiersBothWays) {
    // Seventy names, added in a shuffled order with identifiers 1 to 70.
    std::vector<std::string> names;
    // Multiplying by 7919 and keeping three digits gives distinct names, because 919 and 1000
    // share no factor: i = 1 gives NAME919 and i = 2 gives NAME838.
    for (int i = 1; i <= 70; i++) names.push_back("NAME" + std::to_string(i * 7919 % 1000));
    std::vector<int> order(70);
    for (int i = 0; i < 70; i++) order[i] = i;
    // A fixed seed keeps the insertion order the same from run to run.
    std::shuffle(order.begin(), order.end(), std::mt19937(42));

    TTermTable table(70);
    for (int i : order) EXPECT_EQ(table.AddTerm(names[i].c_str(), i + 1), i + 1);
    for (int i = 0; i < 70; i++) {
        int id = -1;
        EXPECT_EQ(table.Lookup(names[i].c_str(), &id), 1) << names[i];
        EXPECT_EQ(id, i + 1);
        EXPECT_STREQ(table.GetName(i + 1), names[i].c_str());
    }
    EXPECT_EQ(table.GetName(0), nullptr);
    EXPECT_EQ(table.GetName(-1), nullptr);
    EXPECT_EQ(table.GetName(71), nullptr);
    EXPECT_EQ(table.GetName(100000), nullptr);
}

TEST(TermTable, LookupSortsAfterAdditionsAndIsCaseSensitive) {
    TTermTable table(0);
    table.AddTerm("WIDTH", 3);
    table.AddTerm("ALIGN", 1);
    int id = -1;
    EXPECT_EQ(table.Lookup("ALIGN", &id), 1);
    EXPECT_EQ(id, 1);
    table.AddTerm("BORDER", 2);  // added after a lookup: the next lookup sorts again
    EXPECT_EQ(table.Lookup("BORDER", &id), 1);
    EXPECT_EQ(id, 2);
    // Matching is case sensitive, and a miss writes 0 over the -1.
    EXPECT_EQ(table.Lookup("align", &id), 0);
    EXPECT_EQ(id, 0);
    for (const char* absent : {"", "A", "ZZZ", "BORDERS", "AAAAA"}) {
        id = -1;
        EXPECT_EQ(table.Lookup(absent, &id), 0) << absent;
        EXPECT_EQ(id, 0);
    }
    EXPECT_EQ(table.Lookup(nullptr, &id), 0);
}

TEST(TermTable, EmptyTableAndEmptyNames) {
    TTermTable table(0);
    int id = -1;
    EXPECT_EQ(table.Lookup("ANY", &id), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(table.GetName(0), nullptr);

    // A null name is stored as the empty string, which Lookup then finds.
    table.AddTerm(nullptr, 0);
    EXPECT_STREQ(table.GetName(0), "");
    EXPECT_EQ(table.Lookup("", &id), 1);
    EXPECT_EQ(id, 0);
}

TEST(TermTable, EqualNamesFindOneOfThem) {
    TTermTable table(4);
    table.AddTerm("SRC", 5);
    table.AddTerm("SRC", 2);
    int id = 0;
    EXPECT_EQ(table.Lookup("SRC", &id), 1);
    // With two equal names either identifier may come back, while GetName still answers each one.
    EXPECT_TRUE(id == 5 || id == 2);
    EXPECT_STREQ(table.GetName(5), "SRC");
    EXPECT_STREQ(table.GetName(2), "SRC");
}

TEST(TermTable, NegativeIdentifierIsRefusedWithoutLeaking) {
    TTermTable table(4);
    // A negative identifier makes AddTerm throw a long, and the name is not left behind for Lookup
    // to find.
    EXPECT_THROW(table.AddTerm("BAD", -1), long);
    int id = -1;
    EXPECT_EQ(table.Lookup("BAD", &id), 0);
}
