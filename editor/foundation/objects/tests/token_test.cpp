/*
 * Tests TToken, which interns text in one process-wide hash table of TTokenRecord entries. Equal
 * texts share one record, and each token holding a record adds one to its refCount. When the last
 * token lets go, the record's text is freed, and the record stays textless until a later insertion
 * removes it. Other tests cover the signed byte-sum hash, comparison with C strings, joining,
 * table growth and DeleteAll, which drops the whole table until the next token makes a new one.
 */
#include "editor/foundation/objects/token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/foundation/urls/url_scheme.h"

namespace {

// The record of the table that holds text, NULL when none does.
const TTokenRecord* RecordOf(const char* text) {
    // Walks every record through GetNextRecord, which advances index as its cursor, and skips
    // records whose text has already been freed.
    const THashTable* table = TToken::GetTable();
    unsigned long index = 0;
    while (void* r = table->GetNextRecord(index)) {
        const TTokenRecord* record = static_cast<const TTokenRecord*>(r);
        if (record->text && strcmp(record->text, text) == 0) return record;
    }
    return nullptr;
}

}  // namespace

TEST(Token, EqualTextsShareOneRecord) {
    std::string text = "shared-text";
    TToken a(text.c_str());
    // b is built from a separate temporary buffer, yet it gets the same record and the same string
    // pointer as a.
    TToken b(std::string("shared-").append("text").c_str());
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.GetString(), b.GetString());
    // The token holds the table's copy of the text, not the caller's buffer.
    EXPECT_NE(a.GetString(), text.c_str());
    const TTokenRecord* record = RecordOf("shared-text");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->refCount, 2);
    {
        TToken c = a;
        TToken d;
        d = b;
        // Copy construction and copy assignment each add one reference: 2 + 2 = 4.
        EXPECT_EQ(record->refCount, 4);
    }
    EXPECT_EQ(record->refCount, 2);
    TToken other("other-text");
    EXPECT_TRUE(a != other);
}

TEST(Token, HashIsTheSignedByteSum) {
    TToken abc("abc");
    // 'a' + 'b' + 'c' = 97 + 98 + 99 = 294.
    EXPECT_EQ(abc.GetHash(), 294u);
    EXPECT_EQ(abc.Length(), 3u);
    TToken high("\x82\xA0" "A");  // -126 - 96 + 65
    EXPECT_EQ(high.GetHash(), (unsigned long)uint32_t(-157));
    TToken empty("");
    EXPECT_EQ(empty.GetHash(), 0u);
    // A token made from "" holds a text and is not empty; only a token with no text is.
    EXPECT_FALSE(empty.IsEmpty());
    EXPECT_EQ(TToken().GetHash(), 0u);
    EXPECT_EQ(TToken().Length(), 0u);
    // Longer texts, high bytes anywhere in them.
    for (std::string text : {"/usr/share/doc/python3/html/library/os.html", "\xFF\x80\x7F 12345678\xC3\xA9t\xC3\xA9"}) {
        int32_t sum = 0;
        // Each byte is added as a signed char, and the sum is compared as a 32-bit unsigned value.
        for (char c : text) sum += static_cast<signed char>(c);
        EXPECT_EQ(TToken(text.c_str()).GetHash(), (unsigned long)uint32_t(sum)) << text;
        EXPECT_EQ(TToken(text.c_str()).Length(), text.size());
    }
}

TEST(Token, LastReleaseFreesTheTextAndANewTokenGetsAFreshRecord) {
    unsigned long before;
    {
        TToken a("transient-text");
        TToken b = a;
        // Counted while the record is still alive.
        before = TToken::GetTable()->GetRecordCount();
        ASSERT_NE(RecordOf("transient-text"), nullptr);
    }
    EXPECT_EQ(RecordOf("transient-text"), nullptr);  // textless, waiting for the table
    TToken again("transient-text");
    const TTokenRecord* record = RecordOf("transient-text");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->refCount, 1);
    // Inserting the new token removed the textless record, so the count matches the one taken
    // while the first record was alive.
    EXPECT_EQ(TToken::GetTable()->GetRecordCount(), before);  // the dead one was removed
}

TEST(Token, ManyTokensSurviveTableGrowth) {
    std::vector<TToken> tokens;
    for (int i = 0; i < 500; i++) tokens.emplace_back(("grow-" + std::to_string(i)).c_str());
    for (int i = 0; i < 500; i++) {
        TToken again(("grow-" + std::to_string(i)).c_str());
        EXPECT_TRUE(again == tokens[i]) << i;
        EXPECT_TRUE(tokens[i] == ("grow-" + std::to_string(i)).c_str());
    }
    // Five hundred distinct texts leave the table at least 500 slots large, and each token still
    // equals a fresh token of the same text.
    EXPECT_GE(TToken::GetTable()->GetTableSize(), 500u);
}

TEST(Token, CompareWithText) {
    TToken empty;
    TToken a("a");
    // A token with no text equals a null pointer; one with text does not.
    EXPECT_TRUE(empty == (const char*)nullptr);
    EXPECT_FALSE(a == (const char*)nullptr);
    EXPECT_FALSE(empty == "a");
    EXPECT_TRUE(a == "a");
    EXPECT_TRUE(a != "b");
    EXPECT_TRUE(TToken((const char*)nullptr).IsEmpty());
}

TEST(Token, Joining) {
    TToken a("a");
    // Joining an empty or null text answers a token equal to the original.
    EXPECT_TRUE(a + "" == a);
    EXPECT_TRUE(a + (const char*)nullptr == a);
    EXPECT_TRUE(TToken() + "b" == TToken("b"));
    EXPECT_TRUE(a + TToken("bc") == "abc");
    EXPECT_TRUE(TToken() + TToken() == TToken());

    std::string x(200, 'x'), y(200, 'y');
    TToken joined = TToken(x.c_str()) + y.c_str();
    EXPECT_EQ(joined.Length(), 400u);
    EXPECT_TRUE(joined == (x + y).c_str());
    // 254 bytes plus NUL fit the stack buffer; 255 do not.
    std::string edge(127, 'e');
    EXPECT_EQ((TToken(edge.c_str()) + edge.c_str()).Length(), 254u);
    // 127 + 128 = 255 bytes, one past what the stack buffer takes, so this join goes the other way
    // and still keeps all 255.
    EXPECT_EQ((TToken(edge.c_str()) + (edge + "f").c_str()).Length(), 255u);
}

TEST(Token, SelfAssignmentKeepsTheRecord) {
    TToken a("self-assigned");
    const TTokenRecord* record = RecordOf("self-assigned");
    TToken& same = a;
    // Self-assignment keeps the same record, with its count still at 1.
    a = same;
    EXPECT_EQ(RecordOf("self-assigned"), record);
    EXPECT_EQ(record->refCount, 1);
    TToken b("self-assigned");
    // a and b already share the record, so after the assignment it is held twice.
    a = b;
    EXPECT_EQ(record->refCount, 2);
}

TEST(Token, DeleteAllFreesTheTable) {
    { TToken a("before-delete-all"); }
    // As at exit, the holders of process-wide tokens let them go before the table does.
    TURLHandle::NukeTable();
    TURL::Done();
    FreeServiceNames();
    TToken::DeleteAll();
    // The table is gone, and the next token creates a fresh one holding only its own record.
    EXPECT_EQ(TToken::GetTable(), nullptr);
    TToken b("after-delete-all");
    ASSERT_NE(TToken::GetTable(), nullptr);
    EXPECT_EQ(TToken::GetTable()->GetRecordCount(), 1u);
}
