// The program's clipboard side in a process of its own, on the display it is given:
//   clipboard_peer copy   puts a page's styled text on the clipboard through the scrap and serves
//                         it for up to 20 seconds
//   clipboard_peer paste  re-reads the clipboard into the scrap and prints what the scrap holds:
//                         "own" or "foreign", a line of its plain text, then its HTML

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/shell/clipboard/clipboard_formats.h"
#include "editor/shell/clipboard/ext_ole_data_src.h"
#include "editor/shell/clipboard/program_scrap.h"
#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"
#include "platform/win32/resources.h"

int main(int argc, char** argv) {
    if (argc < 2 || !EnsureGuiApplication() || !AfxLoadResourceModule() || !RegisterClipboardFormats())
        return 2;
    TProgramScrap scrap;
    if (std::strcmp(argv[1], "copy") == 0) {
        TReadPage read("<HTML><BODY><P>one <B>two</B> three</P></BODY></HTML>");
        auto* element = new TEditTextElement(read.text.release(), 1);
        if (!scrap.SetScrapElement(ClipboardFormats().localHTML, element))
            return 1;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
            AfxPumpMessages(100);
        return 0;
    }
    bool own = scrap.SyncScrapFromClipboard() && COleDataSource::GetClipboardOwner();
    THTMLElement* element = scrap.PeekScrapElement(TDragFormat::kLocalHTML);
    if (!element)
        return 1;
    std::printf("%s\n%s\n%s\n", own ? "own" : "foreign", ElementPlainText(element).c_str(),
                ElementHTML(element).c_str());
    return 0;
}
