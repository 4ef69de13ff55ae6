// Reads the input as a page with the collect parser, and copies it twice: unchanged, when the
// copy must give back every byte, and with every link changed, when the copy must read again.

#include <cstdlib>
#include <string>

#include "site/Kernel/links/collect_url_parser.h"
#include "site/Kernel/links/feedthrough_parser.h"
#include "testing/fuzz_entry.h"

namespace html_links_fuzz {

class TCopy : public TFeedthroughParser {
public:
    explicit TCopy(bool change) : fChange(change) {}
    const char* FilterURL(char* value, const char*, int) override {
        if (!fChange)
            return value;
        if (*value == 0)
            return nullptr;
        fAnswer = std::string("x\"'>") + value;
        return fAnswer.c_str();
    }
    void Write(const char* bytes, size_t length) override { out.append(bytes, length); }
    std::string out;

private:
    bool fChange;
    std::string fAnswer;
};

int FuzzOne(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    try {
        TCollectURLParser collect;
        collect.ParseBytes(bytes, int32_t(size));
    } catch (long) {
        // Pages that end inside a construct end in the read error.
    }
    try {
        TCopy same(false);
        same.CopyBytes(bytes, int32_t(size));
        if (same.out != std::string(bytes, size))
            abort();
    } catch (long) {}
    try {
        TCopy changed(true);
        changed.CopyBytes(bytes, int32_t(size));
        TCollectURLParser again;
        again.ParseBytes(changed.out.data(), int32_t(changed.out.size()));
    } catch (long) {}
    return 0;
}

FUZZ_ENTRY("html_links", FuzzCorpus::kNone);

}  // namespace html_links_fuzz
