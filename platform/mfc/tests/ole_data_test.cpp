/*
 * Tests the clipboard and drag-and-drop data classes: COleDataSource holds formats as global
 * memory blocks, and COleDataObject reads them either as the same process or as another process
 * would. Data cached as an address is readable only in-process, while data cached as bytes crosses
 * through the desktop's text, HTML, image and URL forms and comes back in the narrow Windows-style
 * forms. The helpers build blocks from strings, read and free them, and make small DIBs to compare
 * as images.
 */
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/ole_data.h"
#include "platform/mfc/tests/qt_app.h"
#include "platform/win32/bitmap_types.h"

namespace {

HGLOBAL Block(const std::string& bytes) {
    // Copies the string's bytes into a new global block, with no terminator added.
    return GlobalAllocCopy(bytes.data(), bytes.size());
}

// The bytes of a block, which is freed.
std::string Bytes(HGLOBAL block) {
    std::string bytes;
    // A null block reads as empty, so a missing format compares equal to an empty string.
    if (block) {
        bytes.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
        GlobalUnlock(block);
        // The block is freed after copying, so callers must pass blocks they own and not use them
        // again.
        GlobalFree(block);
    }
    return bytes;
}

// A packed 24-bit DIB of the size whose pixel (x, y) is (x * 40, y * 60, 200).
std::string SmallDib(int width, int height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // Rows are padded to a multiple of 4 bytes: width 3 gives 9 bytes, rounded up to 12.
    int stride = (width * 3 + 3) & ~3;
    std::string dib(reinterpret_cast<const char*>(&header), sizeof header);
    // With a positive height DIB rows are stored bottom-up, so the last row is written first.
    for (int row = height - 1; row >= 0; --row) {
        std::string line(size_t(stride), '\0');
        for (int x = 0; x < width; ++x) {
            // Each pixel is stored blue, green, red.
            line[size_t(x * 3)] = char(200);
            line[size_t(x * 3 + 1)] = char(row * 60);
            line[size_t(x * 3 + 2)] = char(x * 40);
        }
        dib += line;
    }
    return dib;
}

QImage ImageOfDib(const std::string& dib) {
    QByteArray file("BM", 2);
    // Makes room for the 14-byte BMP file header: "BM", the total size at offset 2 and the pixel
    // offset at offset 10.
    file.append(QByteArray(12, '\0'));
    // Pixels start after the 14-byte file header and the 40-byte info header; a 24-bit DIB has no
    // color table.
    uint32_t total = uint32_t(14 + dib.size()), offset = 14 + 40;
    std::memcpy(file.data() + 2, &total, 4);
    std::memcpy(file.data() + 10, &offset, 4);
    file.append(dib.data(), qsizetype(dib.size()));
    return QImage::fromData(file, "BMP");
}

class OleDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        // The formats are registered before each test so their IDs are known; names that differ
        // only in case share one ID.
        local = CLIPFORMAT(RegisterClipboardFormat("Tessary-local HTML"));
        html = CLIPFORMAT(RegisterClipboardFormat("HTML"));
        fileName = CLIPFORMAT(RegisterClipboardFormat("FileName"));
    }
    CLIPFORMAT local = 0, html = 0, fileName = 0;
};

TEST_F(OleDataTest, FormatNamesAreOneWhateverTheirCase) {
    UINT first = RegisterClipboardFormat("Quorvel QZ3");
    // Registered formats are numbered from 0xC000 up.
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("QUORVEL QZ3"), first);
    EXPECT_NE(RegisterClipboardFormat("Quorvel QZ4"), first);
    char name[8];
    // The name is cut to fit: 8 bytes hold 7 characters and a zero, and 7 is returned.
    EXPECT_EQ(GetClipboardFormatName(first, name, sizeof name), 7);
    EXPECT_STREQ(name, "Quorvel");
    // An empty name and a 256-character name are both refused with 0.
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(RegisterClipboardFormat(std::string(256, 'a').c_str()), 0u);
    // Predefined formats have no registered name.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
}

TEST_F(OleDataTest, AddressesStayInTheProcessAndOnlyBytesLeaveIt) {
    COleDataSource source;
    int element = 0;
    const void* address = &element;
    // The local block holds the address itself; the second block is the byte form that other
    // processes get.
    source.CacheLocalData(local, Block(std::string(reinterpret_cast<const char*>(&address), sizeof address)),
                          Block("<b>bold</b>"));
    // nullptr as the global block offers this format only as an address.
    source.CacheLocalData(CLIPFORMAT(RegisterClipboardFormat("Tessary-local Color")), Block("addr"), nullptr);

    COleDataObject inside;
    // Attach reads the source as the same process.
    inside.Attach(source);
    ASSERT_TRUE(inside.IsLocal());
    std::string word = Bytes(inside.GetLocalData(local));
    ASSERT_EQ(word.size(), sizeof address);
    const void* read = nullptr;
    std::memcpy(&read, word.data(), sizeof read);
    EXPECT_EQ(read, address);
    EXPECT_EQ(Bytes(inside.GetGlobalData(local)), "<b>bold</b>");

    COleDataObject outside;
    outside.AttachAsOtherProcess(source);
    EXPECT_FALSE(outside.IsLocal());
    // Another process cannot get the address, only the bytes.
    EXPECT_EQ(outside.GetLocalData(local), nullptr);
    EXPECT_EQ(Bytes(outside.GetGlobalData(local)), "<b>bold</b>");
    // A format offered only as an address is not there at all for another process.
    EXPECT_FALSE(outside.IsDataAvailable(CLIPFORMAT(RegisterClipboardFormat("Tessary-local Color"))));
    std::vector<CLIPFORMAT> formats;
    CLIPFORMAT format = 0;
    for (outside.BeginEnumFormats(); outside.GetNextFormat(&format);)
        formats.push_back(format);
    // Only the format that has a byte form is listed.
    EXPECT_EQ(formats, std::vector<CLIPFORMAT>{local});
}

TEST_F(OleDataTest, TextHTMLAndImagesTravelInTheDesktopsForms) {
    COleDataSource source;
    // The const char* constructor stops at the first zero, so 13 bytes go out without a
    // terminator; they come back with one added, 14 bytes.
    source.CacheGlobalData(CF_TEXT, Block("caf\xE9 \x80 1\r\n2\r\n\0"));
    // The length 13 takes the literal's two trailing zeros, and the same 13 bytes come back.
    source.CacheGlobalData(html, Block(std::string("<p>caf\xE9</p>\0", 13)));
    std::string dib = SmallDib(3, 2);
    source.CacheGlobalData(CF_DIB, Block(dib));
    COleDataObject outside;
    outside.AttachAsOtherProcess(source);
    // The text comes back in the narrow form, with the line ends it went out with.
    EXPECT_EQ(Bytes(outside.GetGlobalData(CF_TEXT)), std::string("caf\xE9 \x80 1\r\n2\r\n\0", 14));
    EXPECT_EQ(Bytes(outside.GetGlobalData(html)), std::string("<p>caf\xE9</p>\0", 13));
    std::string back = Bytes(outside.GetGlobalData(CF_DIB));
    QImage sent = ImageOfDib(dib), received = ImageOfDib(back);
    ASSERT_FALSE(received.isNull());
    EXPECT_EQ(received.size(), QSize(3, 2));
    // The images are compared after conversion to one pixel format, so only pixel values count,
    // not the DIB's byte layout.
    EXPECT_EQ(received.convertToFormat(QImage::Format_RGB32), sent.convertToFormat(QImage::Format_RGB32));
}

TEST_F(OleDataTest, TheClipboardHoldsTheSourceUntilAnotherProgramsDataComes) {
    // Made with new and not deleted by the test, since it remains the clipboard owner after
    // SetClipboard.
    auto* source = new COleDataSource;
    source->CacheGlobalData(CF_TEXT, Block(std::string("one\r\ntwo\0", 9)));
    source->SetClipboard();
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), source);
    // The desktop sees plain text with \n line ends and no trailing zero.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "one\ntwo");
    COleDataObject own;
    ASSERT_TRUE(own.AttachClipboard());
    EXPECT_TRUE(own.IsLocal());

    auto* foreign = new QMimeData;
    foreign->setHtml(QString::fromUtf8("<p>\xE2\x82\xAC \xE6\x97\xA5</p>"));
    foreign->setText("a\tb\nc");
    foreign->setUrls({QUrl::fromLocalFile("/srv/office/a.htm"), QUrl("https://example.org/"),
                      QUrl::fromLocalFile("/srv/office/b c.gif")});
    // Data set by another owner ends this source's ownership.
    QGuiApplication::clipboard()->setMimeData(foreign);
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);
    // What was read before stays as it was.
    EXPECT_EQ(Bytes(own.GetGlobalData(CF_TEXT)), std::string("one\r\ntwo\0", 9));

    COleDataObject other;
    ASSERT_TRUE(other.AttachClipboard());
    EXPECT_FALSE(other.IsLocal());
    // Characters outside the narrow code page come back as decimal character references, with a
    // zero added: 24 bytes.
    EXPECT_EQ(Bytes(other.GetGlobalData(html)), std::string("<p>&#8364; &#26085;</p>\0", 24));
    // \n becomes \r\n and a zero is appended.
    EXPECT_EQ(Bytes(other.GetGlobalData(CF_TEXT)), std::string("a\tb\r\nc\0", 7));
    // FileName gives the first local file only; the non-file URL is left out.
    EXPECT_EQ(Bytes(other.GetGlobalData(fileName)), std::string("/srv/office/a.htm\0", 18));
    std::string drop = Bytes(other.GetGlobalData(CF_HDROP));
    ASSERT_GT(drop.size(), 20u);
    // The first 20 bytes are the DROPFILES header; after it come the local paths, each ending in a
    // zero, and one more zero ends the list.
    EXPECT_EQ(drop.substr(20), std::string("/srv/office/a.htm\0/srv/office/b c.gif\0\0", 39));
    COleDataSource::FlushClipboard();
}

TEST_F(OleDataTest, AnInstalledDragLoopSeesTheSourceAsADropInsideTheProcess) {
    // The installed loop is handed the dragged data as a data object and returns the effect a drop
    // target would.
    COleDataSource::SetDragLoop([](COleDataObject& dropped, DROPEFFECT) -> DROPEFFECT {
        return dropped.IsLocal() && dropped.IsDataAvailable(CF_TEXT) ? DROPEFFECT_MOVE | DROPEFFECT_LINK
                                                                     : DROPEFFECT_NONE;
    });
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, Block(std::string("x\0", 2)));
    // Only effects the source allowed are kept: MOVE|LINK returned against COPY|MOVE allowed
    // leaves MOVE.
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
    // Removing the loop keeps it out of later tests.
    COleDataSource::SetDragLoop(nullptr);
}

TEST(GlobalMemoryTest, AFreedBlockIsNeverReadAgain) {
    // GHND zero-fills the block, so its last byte reads 0.
    HGLOBAL block = GlobalAlloc(GHND, 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 4u);
    EXPECT_EQ(static_cast<const char*>(GlobalLock(block))[3], 0);
    // A successful free returns nullptr; after it the handle locks to nullptr and sizes to 0.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    // A second free fails and returns the handle.
    EXPECT_EQ(GlobalFree(block), block);
}

}  // namespace
