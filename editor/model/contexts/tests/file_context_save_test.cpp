// Saving a document to its file: the file holds what the writer writes into memory, in the
// page's code page, and a save that fails part way leaves the old file and no other.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "editor/model/contexts/file_context.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/fonts/script_system.h"
#include "testing/scratch_folder.h"

namespace {

std::string Labelled(const char* charsetName, const std::string& body) {
    return std::string("<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=") + charsetName +
           "\"><TITLE>t</TITLE></HEAD><BODY>" + body + "</BODY></HTML>\n";
}

// Writes above the file size limit fail (EFBIG) while the limit holds, instead of ending the
// program.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        fOldHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &fOld);
        rlimit limited = fOld;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &fOld);
        signal(SIGXFSZ, fOldHandler);
    }

private:
    rlimit fOld{};
    sighandler_t fOldHandler;
};

size_t CountFiles(const std::string& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

}  // namespace

TEST(FileContextSave, TheSavedFileHoldsWhatTheWriterWritesInThePagesCodePage) {
    struct TCase {
        const char* name;
        std::string page;
        int32_t charset;
    };
    const TCase cases[] = {
        {"latin", "<P>caf\xE9 <A HREF=\"a.html#x\">a <I>link</I> here</A><HR><!-- note -->", kLatinCharset},
        {"utf-8", Labelled("UTF-8", "<P>caf\xC3\xA9 \xE2\x80\x94 <A HREF=\"b.html\">\xE6\x97\xA5\xE6\x9C\xAC</A>"),
         kUTF8Charset},
        {"shift_jis", Labelled("Shift_JIS", "<P>\x93\xFA\x96\x7B\x8C\xEA <B>\x82\xA0</B>"), kShiftJISCharset},
    };
    for (const TCase& c : cases) {
        ScratchFolder folder;
        TReadPage read(c.page, TURLHandle(("file://" + folder.Path("page.html")).c_str(), nullptr));
        ASSERT_EQ(GetCurrentCharset(), c.charset) << c.name;
        const std::string written = read.WriteBack(c.charset);
        // UTF-8 goes out once: the writer's own bytes are not encoded again.
        if (c.charset == kUTF8Charset)
            EXPECT_NE(written.find("caf&eacute; \xE2\x80\x94 <A HREF=\"b.html\">\xE6\x97\xA5"), std::string::npos) << written;
        const std::string path = folder.Path("page.html");
        ScratchFolder::Put(path, "old");
        ASSERT_EQ(read.file.SaveDocument(path.c_str(), c.charset, kLineEndLF, read.body.get(), read.bodyBundle.get()),
                  0)
            << c.name;
        EXPECT_EQ(ScratchFolder::Contents(path), written) << c.name;
        EXPECT_NE(written.find("</HTML>"), std::string::npos) << c.name;
        EXPECT_EQ(CountFiles(folder.Path()), 1u) << c.name;
    }
}

TEST(FileContextSave, ASaveThatFailsPartWayLeavesTheOldFileAndNoOther) {
    std::string body;
    while (body.size() < 64 << 10)
        body += "<P>words of a paragraph <A HREF=\"next.html\">and a link</A>\n";
    ScratchFolder folder;
    const std::string path = folder.Path("page.html");
    TReadPage read(body, TURLHandle(("file://" + path).c_str(), nullptr));
    const std::string written = read.WriteBack();
    ASSERT_GT(written.size(), size_t(32 << 10));
    const std::string old = "<P>the page as it was saved before\n";
    ScratchFolder::Put(path, old);
    int error = 0;
    {
        // The new page is cut off a third of the way in.
        TFileSizeLimit limit(written.size() / 3);
        error = read.file.SaveDocument(path.c_str(), kLatinCharset, kLineEndLF, read.body.get(), read.bodyBundle.get());
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ScratchFolder::Contents(path), old);
    EXPECT_EQ(CountFiles(folder.Path()), 1u);
    // With room again, the same save goes through.
    EXPECT_EQ(read.file.SaveDocument(path.c_str(), kLatinCharset, kLineEndLF, read.body.get(), read.bodyBundle.get()), 0);
    EXPECT_EQ(ScratchFolder::Contents(path), written);
}
