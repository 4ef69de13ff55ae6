/*
 * Builds the text of a blank HTML page from the editor's defaults and writes it to disk so that
 * the target appears only once it is complete. Write assembles a head (generator, an optional
 * charset meta, title) and a BODY tag carrying the colour attributes, escaping each attribute
 * value. It then writes the text to a temporary file in the target's folder and renames that file
 * over the target. WriteAll is the loop that pushes every byte through write.
 */
#include "site/window/commands/new_page_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "editor/model/fonts/script_system.h"
#include "site/window/component/site_session.h"
#include "site/window/component/vandrel_component.h"

namespace {
enum { kTitleString = 479, kGeneratorString = 640 };
enum { kEditorPageDefaults = 22, kEditorCharset = 25 };

// Repeats write after short writes and retries on EINTR. Any other error, or a write of zero
// bytes, fails. For example, 4096 bytes may go out as 3000 and then 1096.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

// Only the suffix is set here. The editor receives the address of textColor, the first of the
// fields it fills in order.
TNewPageDefaults TNewPageDefaults::FromEditor() {
    TNewPageDefaults defaults;
    defaults.suffix = ".html";
    CallEditor(kEditorPageDefaults, reinterpret_cast<intptr_t>(&defaults.textColor));
    return defaults;
}

CString EscapeAttributeValue(const char* text) {
    std::string out;
    // A null text gives an empty value. Only the four characters below change; everything else is
    // copied as it is.
    for (const char* c = text ? text : ""; *c; ++c)
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *c;
        }
    return CString(out.c_str(), static_cast<int>(out.size()));
}

int NewPageWriter::Write() {
    if (fPath.IsEmpty())
        return 0;
    CString generator, title;
    generator.LoadString(kGeneratorString);
    // When string 479 cannot be loaded, a fixed title is used instead. The generator string has no
    // such fallback.
    if (!title.LoadString(kTitleString))
        title = "Untitled Document";
    std::string page = "<HTML>\r\n<HEAD>\r\n  <META NAME=\"GENERATOR\" CONTENT=\"";
    page += EscapeAttributeValue(generator).GetString();
    page += "\">";
    // The charset meta is written only for a nonzero script code. Its name comes from the editor's
    // charset setting, looked up through the charset table row.
    if (GetScriptCode() != 0) {
        const char* charset =
            GetCharsetName(GetCharsetNameRow(static_cast<int32_t>(CallEditor(kEditorCharset))));
        page += "\r\n  <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=";
        page += EscapeAttributeValue(charset).GetString();
        page += "\">";
    }
    page += "\r\n  <TITLE>";
    page += title.GetString();
    page += "</TITLE>\r\n</HEAD>\r\n<BODY";
    const std::pair<const char*, const CString*> attributes[] = {
        {" TEXT=\"", &fDefaults.textColor},         {" BGCOLOR=\"", &fDefaults.backgroundColor},
        {" LINK=\"", &fDefaults.linkColor},         {" ALINK=\"", &fDefaults.activeLinkColor},
        {" VLINK=\"", &fDefaults.visitedLinkColor}, {" BACKGROUND=\"", &fDefaults.backgroundImage}};
    for (const auto& [name, value] : attributes) {
        // Every colour attribute is written even when empty, as in TEXT="". Only BACKGROUND is
        // skipped when empty, and it is picked out by its address.
        if (value == &fDefaults.backgroundImage && value->IsEmpty())
            continue;
        page += name;
        page += EscapeAttributeValue(*value).GetString();
        page += '"';
    }
    page += ">\r\n</BODY>\r\n</HTML>";

    // Written beside the target and renamed into place, so a page that cannot be written in
    // full leaves neither an empty nor a cut file.
    std::string path = fPath.GetString();
    size_t slash = path.rfind('/');
    // The temporary file sits in the target's own folder, or the current folder when the path has
    // no slash, so that rename stays within one file system. mkstemp needs the six trailing X's.
    std::string temp =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".vqlXXXXXX";
    // mkstemp rewrites the X's of temp in place, which is why the string's writable data() is
    // passed.
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return 0;
    // mkstemp creates the file with mode 0600. fchmod sets the usual 0666 less the umask instead.
    // The umask can only be read by setting it, so the lambda sets it to 0 and puts it back. For
    // example, a umask of 022 gives 0644.
    bool written = WriteAll(fd, page) && fchmod(
                                             fd, 0666 & ~[] {
                                                 mode_t m = umask(0);
                                                 umask(m);
                                                 return m;
                                             }()) == 0;
    // close runs even after a failed write, and a failing close also counts as not written.
    written = ::close(fd) == 0 && written;
    // On any failure the temporary file is removed, and the target is left as it was.
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    return 1;
}
