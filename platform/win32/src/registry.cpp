/*
 * Keeps three registry hives as text files in a per-user configuration folder and answers the
 * registry calls from copies held in memory. Each public call takes gLock and resolves its handle
 * to a hive and key path, then works on that hive's key list. A handle naming a hive itself first
 * re-reads the file if it changed on disk, unless changes of ours are pending. Changes only mark
 * the hive dirty; the whole file is written through a temporary file and a rename when a key is
 * flushed or closed. Key and value names compare without regard to ASCII case, and values stay in
 * their encoded text until queried.
 */
#include "platform/win32/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Handles from kFirstHive to kFirstHive plus 2 name the hives in kHiveNames order. Handles of
// opened keys count up from 1 and are kept in gOpenKeys.
constexpr uintptr_t kFirstHive = 0x80000000u;
const char* const kHiveNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
constexpr int kHiveCount = 3;

// Folds ASCII letters only; every other byte compares exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// a names b or a key below it.
bool IsAtOrBelow(const std::string& a, const std::string& b)
{
    if (a.size() < b.size())
        return false;
    if (!SameName(a.substr(0, b.size()), b))
        return false;
    // The match must end at a path separator: "Soft\App" is below "soft", but "Software" is not
    // below "Soft". An empty b is the hive root, which holds every path.
    return a.size() == b.size() || b.empty() || a[b.size()] == '\\';
}

// The entry of a list whose name (member) matches, or NULL.
template <typename T>
T* FindNamed(std::vector<T>& list, std::string T::*member, const std::string& name)
{
    // Linear search where the first match wins. Every insertion in this file searches first, so no
    // list holds two names differing only in case.
    for (T& entry : list)
        if (SameName(entry.*member, name))
            return &entry;
    return nullptr;
}

struct TValue {
    std::string name;
    std::string stored;  // the text after "=", as the file holds it
};

// One section of the file. Path is the full key path below the hive with backslash separators,
// empty for the hive root.
struct TKey {
    std::string path;
    std::vector<TValue> values;

    TValue* Find(const std::string& name) { return FindNamed(values, &TValue::name, name); }
};

// Identifies a file's state by device, inode, size and modification time. A missing file keeps the
// defaults, so two checks of a missing file compare equal.
struct TStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified = {0, 0};

    bool operator==(const TStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct THive {
    std::string file;  // the file the keys were read from
    TStamp stamp;
    // Set by changes in memory; cleared only when the file is written or the hive's file name
    // changes.
    bool dirty = false;
    std::vector<TKey> keys;

    TKey* Find(const std::string& path) { return FindNamed(keys, &TKey::path, path); }
    bool Exists(const std::string& path)
    {
        // The hive root always exists, and a path exists when any key is at or below it. So "A"
        // counts as present when only "A\B" has a section.
        if (path.empty())
            return true;
        for (TKey& k : keys)
            if (IsAtOrBelow(k.path, path))
                return true;
        return false;
    }
};

// What a handle names: a hive index and a key path, empty for the hive root.
struct TOpenKey {
    int hive;
    std::string path;
};

std::mutex gLock;
THive gHives[kHiveCount];
std::map<uintptr_t, TOpenKey> gOpenKeys;
// Handles are never reused; each open or create call takes the next one.
uintptr_t gNextHandle = 1;

std::string ConfigFolder()
{
    // XDG_CONFIG_HOME wins when it is an absolute path, else HOME's .config folder is used. With
    // neither, the result is empty and the hives are neither read nor written.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/tessary";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config/tessary";
    return std::string();
}

std::string HiveFile(int hive)
{
    const std::string folder = ConfigFolder();
    // Empty when there is no folder. Otherwise the file is named after the hive with .ini added.
    return folder.empty() ? folder : folder + "/" + kHiveNames[hive] + ".ini";
}

TStamp StampOf(const std::string& file)
{
    TStamp stamp;
    struct stat st;
    // A failed stat leaves the default stamp.
    if (!file.empty() && stat(file.c_str(), &st) == 0) {
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modified = st.st_mtim;
    }
    return stamp;
}

// Names: "%" escapes what would end the name or mark a comment or a section in the file.
bool NameNeedsEscape(const std::string& name, size_t i)
{
    // Escaped anywhere: control bytes, percent, and the characters that end a name or a section
    // header. Escaped only as the first character: characters that would start a comment, stand
    // for the default value or be trimmed. A trailing blank is escaped too, as the reader would
    // trim it.
    const unsigned char c = name[i];
    if (c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == ':' || c == '[' || c == ']')
        return true;
    if (i == 0 && (c == ';' || c == '#' || c == '@' || c == ' '))
        return true;
    return i + 1 == name.size() && c == ' ';
}

std::string EscapeName(const std::string& name)
{
    if (name.empty())
        return "@";  // the key's default value
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (NameNeedsEscape(name, i)) {
            char hex[4];
            // Each escaped byte becomes "%" and two upper-case hex digits. So "a=b" is written
            // "a%3Db", and a name that is itself "@" becomes "%40", which keeps it apart from the
            // default value.
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(name[i]));
            out += hex;
        } else {
            out += name[i];
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = FoldCase(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string UnescapeName(const std::string& text)
{
    if (text == "@")
        return std::string();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a "%" followed by two hex digits is decoded; any other "%" is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            out += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Texts: a backslash escapes itself, control characters and a blank at either end, which the
// reader of the file would otherwise trim.
std::string EncodeText(const std::string& text)
{
    // The "sz:" prefix tells DecodeValue the text is escaped. A leading or trailing blank is
    // written as \x20, so Trim in ParseHive leaves it in place.
    std::string out = "sz:";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (c == ' ' && (i == 0 || i + 1 == text.size()))) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

bool DecodeText(const std::string& data, std::string& out)
{
    out.clear();
    // Fails on a backslash at the end, an unknown escape, a short or malformed \x, or an encoded
    // zero byte. On failure, out holds the text decoded so far.
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\\') {
            out += data[i];
            continue;
        }
        if (++i == data.size())
            return false;
        switch (data[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (i + 2 >= data.size() || HexDigit(data[i + 1]) < 0 || HexDigit(data[i + 2]) < 0)
                return false;
            const char c = char(HexDigit(data[i + 1]) * 16 + HexDigit(data[i + 2]));
            if (c == '\0')
                return false;
            out += c;
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The kind and bytes of a stored text; FALSE when it is no value.
bool DecodeValue(const std::string& stored, DWORD& type, std::string& bytes)
{
    // Takes one to eight hex digits; the value is kept as four bytes in host byte order.
    if (StartsWith(stored, "dword:")) {
        const std::string digits = stored.substr(6);
        if (digits.empty() || digits.size() > 8)
            return false;
        uint32_t value = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0)
                return false;
            value = value * 16 + uint32_t(d);
        }
        type = REG_DWORD;
        bytes.assign(reinterpret_cast<const char*>(&value), 4);
        return true;
    }
    if (StartsWith(stored, "hex:")) {
        type = REG_BINARY;
        bytes.clear();
        const std::string data = stored.substr(4);
        // Reads pairs of hex digits separated by commas, with blanks allowed around each pair. A
        // trailing comma, a lone digit or any other character fails, and "hex:" alone gives no
        // bytes.
        size_t i = 0;
        while (i < data.size()) {
            while (i < data.size() && data[i] == ' ')
                ++i;
            if (i + 1 >= data.size() || HexDigit(data[i]) < 0 || HexDigit(data[i + 1]) < 0)
                return false;
            bytes += char(HexDigit(data[i]) * 16 + HexDigit(data[i + 1]));
            i += 2;
            while (i < data.size() && data[i] == ' ')
                ++i;
            if (i < data.size()) {
                if (data[i] != ',')
                    return false;
                ++i;
                if (i == data.size())
                    return false;
            }
        }
        return true;
    }
    // Anything without a known prefix is a text value; only "sz:" text is unescaped.
    type = REG_SZ;
    if (StartsWith(stored, "sz:"))
        return DecodeText(stored.substr(3), bytes);
    bytes = stored;  // a text written by hand
    return true;
}

std::string EncodeValue(DWORD type, const BYTE* data, DWORD size)
{
    if (type == REG_DWORD) {
        uint32_t value;
        // Reads the first four bytes; RegSetValueEx refuses a DWORD of fewer.
        std::memcpy(&value, data, 4);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", value);
        return text;
    }
    if (type == REG_SZ) {
        const char* text = reinterpret_cast<const char*>(data);
        // The text ends at the first zero byte or at size, whichever comes first. No data gives an
        // empty text.
        return EncodeText(std::string(text, data ? strnlen(text, size) : 0));
    }
    // Every other type is kept as bytes: the bytes 0x01 and 0xAB become "hex:01,ab".
    std::string out = "hex:";
    for (DWORD i = 0; i < size; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", data[i]);
        out += hex;
    }
    return out;
}

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    // Carriage returns are trimmed too, so files with CRLF line ends read the same.
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

void ParseHive(const std::string& content, THive& hive)
{
    // Rebuilds the key list from scratch. Each line is trimmed before it is examined.
    hive.keys.clear();
    TKey* current = nullptr;
    size_t at = 0;
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        if (end == std::string::npos)
            end = content.size();
        const std::string line = Trim(content.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The last "]" closes the header. Written names escape "]", so files from WriteHive
            // hold just one per header.
            const size_t close = line.rfind(']');
            if (close == std::string::npos || close == 1)
                continue;  // no key name: the values that follow stay with the key before
            const std::string path = UnescapeName(line.substr(1, close - 1));
            // A repeated section, in any letter case, adds to the key already read.
            current = hive.Find(path);
            if (!current) {
                hive.keys.push_back(TKey{path, {}});
                current = &hive.keys.back();
            }
            continue;
        }
        const size_t equals = line.find('=');
        // Lines before the first section and lines without "=" are skipped. The name ends at the
        // first "=", which is why names escape it.
        if (!current || equals == std::string::npos)
            continue;
        const std::string name = UnescapeName(Trim(line.substr(0, equals)));
        const std::string stored = Trim(line.substr(equals + 1));
        // A repeated value name replaces the earlier text, so the last one in the file wins.
        if (TValue* value = current->Find(name))
            value->stored = stored;
        else
            current->values.push_back(TValue{name, stored});
    }
}

bool ReadFile(const std::string& file, std::string& content)
{
    // Reads the whole file in binary; returns false only when it cannot be opened.
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    char buffer[8192];
    size_t n;
    content.clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        content.append(buffer, n);
    std::fclose(f);
    return true;
}

// Brings the hive in step with its file: read again when the folder moved or the file changed
// since, unless it holds changes of ours not yet written.
void Refresh(int index)
{
    THive& hive = gHives[index];
    const std::string file = HiveFile(index);
    // Nothing to do while the file name is the same and either changes are pending or the stamp is
    // unchanged.
    if (file == hive.file && (hive.dirty || StampOf(file) == hive.stamp))
        return;
    // A new file name drops pending changes meant for the old file, so the new file is always
    // read.
    if (file != hive.file)
        hive.dirty = false;
    if (hive.dirty)
        return;
    hive.file = file;
    // The stamp is taken before reading. A missing or unreadable file leaves the hive with no
    // keys.
    hive.stamp = StampOf(file);
    std::string content;
    if (!file.empty() && ReadFile(file, content))
        ParseHive(content, hive);
    else
        hive.keys.clear();
}

bool MakeFolders(const std::string& folder)
{
    // Creates each folder along the path in turn, starting after the leading "/": for "/a/b" it
    // makes "/a" and then "/a/b". Folders that already exist do not count as failure.
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool WriteHive(int index)
{
    THive& hive = gHives[index];
    if (!hive.dirty)
        return true;
    // No config folder means nowhere to write, so the hive stays dirty.
    if (hive.file.empty())
        return false;
    const std::string folder = hive.file.substr(0, hive.file.rfind('/'));
    if (!MakeFolders(folder))
        return false;
    // Sections follow the order of the key list, keys without values included. Values of the hive
    // root go under the section "[@]", which ParseHive reads back as the empty path.
    std::string content = std::string("; Tessary settings: ") + kHiveNames[index] +
                          ". Values: sz:text, dword:8 hex digits, hex:bytes.\n";
    for (const TKey& key : hive.keys) {
        content += "\n[" + EscapeName(key.path) + "]\n";
        for (const TValue& value : key.values)
            content += EscapeName(value.name) + " = " + value.stored + "\n";
    }
    // The temporary file sits next to the target so rename replaces the target in one step.
    // Readers then see either the old file or the whole new one.
    std::string temp = hive.file + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < content.size();) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        // An interrupted write is retried; a write of zero bytes counts as failure.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    // The descriptor is closed even after a failed write.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), hive.file.c_str()) == 0;
    // On any failure the temporary file is removed and the hive stays dirty for a later attempt.
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    hive.dirty = false;
    // Recording the new stamp keeps Refresh from reading our own write back.
    hive.stamp = StampOf(hive.file);
    return true;
}

// The hive and path a handle names; FALSE for a handle that is neither a hive nor open.
bool Resolve(HKEY key, TOpenKey& out)
{
    const uintptr_t handle = reinterpret_cast<uintptr_t>(key);
    // Only a hive handle refreshes from disk. An opened key's handle uses the hive as it is in
    // memory.
    if (handle >= kFirstHive && handle < kFirstHive + kHiveCount) {
        out = TOpenKey{int(handle - kFirstHive), std::string()};
        Refresh(out.hive);
        return true;
    }
    auto it = gOpenKeys.find(handle);
    if (it == gOpenKeys.end())
        return false;
    out = it->second;
    return true;
}

std::string Join(const std::string& path, const char* subKey)
{
    // A null subKey names the base key itself. Separators at either end are dropped, so base "A"
    // and "\B\" give "A\B".
    std::string sub = subKey ? subKey : "";
    while (!sub.empty() && sub.front() == '\\')
        sub.erase(0, 1);
    while (!sub.empty() && sub.back() == '\\')
        sub.pop_back();
    if (path.empty())
        return sub;
    return sub.empty() ? path : path + "\\" + sub;
}

HKEY NewHandle(int hive, const std::string& path)
{
    const uintptr_t handle = gNextHandle++;
    gOpenKeys[handle] = TOpenKey{hive, path};
    return reinterpret_cast<HKEY>(handle);
}

// The hive and full path of the key below key; *result is cleared first.
LONG ResolveSubKey(HKEY key, const char* subKey, HKEY* result, TOpenKey& base, std::string& path)
{
    // Returns zero on success, so callers test the result as a failure code.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!Resolve(key, base))
        return ERROR_INVALID_HANDLE;
    path = Join(base.path, subKey);
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result)
{
    std::lock_guard<std::mutex> hold(gLock);
    TOpenKey base;
    std::string path;
    if (const LONG failed = ResolveSubKey(key, subKey, result, base, path))
        return failed;
    // The key must exist, as a section or as a prefix of one; the hive root always does.
    if (!gHives[base.hive].Exists(path))
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(base.hive, path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, const char* keyClass, DWORD options,
                    REGSAM access, const SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition)
{
    std::lock_guard<std::mutex> hold(gLock);
    TOpenKey base;
    std::string path;
    if (const LONG failed = ResolveSubKey(key, subKey, result, base, path))
        return failed;
    THive& hive = gHives[base.hive];
    // Without a config folder nothing could be saved, so creating fails even for a key that
    // exists.
    if (hive.file.empty())
        return ERROR_WRITE_FAULT;  // no folder to keep it in
    // Only an exact path match or the root counts as existing. A path that is merely a prefix of
    // stored keys gets a section of its own. A new key reaches the file only on flush or close.
    const bool existed = hive.Find(path) != nullptr || path.empty();
    if (!existed) {
        hive.keys.push_back(TKey{path, {}});
        hive.dirty = true;
    }
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewHandle(base.hive, path);
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key)
{
    std::lock_guard<std::mutex> hold(gLock);
    TOpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    // Writes the whole hive, whichever of its keys the handle names.
    return WriteHive(open.hive) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegCloseKey(HKEY key)
{
    std::lock_guard<std::mutex> hold(gLock);
    const uintptr_t handle = reinterpret_cast<uintptr_t>(key);
    // Hive handles are never closed.
    if (handle >= kFirstHive && handle < kFirstHive + kHiveCount)
        return ERROR_SUCCESS;
    auto it = gOpenKeys.find(handle);
    if (it == gOpenKeys.end())
        return ERROR_INVALID_HANDLE;
    const int hive = it->second.hive;
    // The handle is released before the write, so it is gone even when writing fails.
    gOpenKeys.erase(it);
    return WriteHive(hive) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegDeleteKey(HKEY key, const char* subKey)
{
    std::lock_guard<std::mutex> hold(gLock);
    TOpenKey base;
    if (!Resolve(key, base))
        return ERROR_INVALID_HANDLE;
    const std::string path = Join(base.path, subKey);
    THive& hive = gHives[base.hive];
    // The hive root cannot be deleted. A null subKey deletes the key the handle itself names.
    if (path.empty() || !hive.Exists(path))
        return ERROR_FILE_NOT_FOUND;
    std::vector<TKey> kept;
    // Removes the key and every key below it. Handles already open on them stay in gOpenKeys and
    // name keys that no longer exist.
    for (TKey& k : hive.keys)
        if (!IsAtOrBelow(k.path, path))
            kept.push_back(std::move(k));
    hive.keys = std::move(kept);
    hive.dirty = true;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size)
{
    std::lock_guard<std::mutex> hold(gLock);
    TOpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    TKey* k = gHives[open.hive].Find(open.path);
    // A null name asks for the key's default value.
    TValue* value = k ? k->Find(name ? name : "") : nullptr;
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    DWORD kind;
    std::string bytes;
    if (!DecodeValue(value->stored, kind, bytes))
        return ERROR_INVALID_DATA;
    // A text value is returned with its terminating zero counted in the size: "sz:hi" gives three
    // bytes.
    if (kind == REG_SZ)
        bytes += '\0';
    if (type)
        *type = kind;
    // Without size, the call succeeds only when no buffer is given either. With size, the caller
    // always gets the needed length back, even when the buffer is too small and ERROR_MORE_DATA is
    // returned.
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const DWORD room = *size;
    *size = DWORD(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    if (room < bytes.size())
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    std::lock_guard<std::mutex> hold(gLock);
    TOpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    // Accepts only texts, DWORDs of at least four bytes and binary data. No data is allowed only
    // with a size of zero.
    if ((type != REG_SZ && type != REG_DWORD && type != REG_BINARY) ||
        (type == REG_DWORD && (size < 4 || !data)) || (!data && size != 0))
        return ERROR_INVALID_PARAMETER;
    THive& hive = gHives[open.hive];
    TKey* k = hive.Find(open.path);
    // A key that exists only as a prefix, or the hive root, gets its section here.
    if (!k) {
        if (hive.file.empty())
            return ERROR_WRITE_FAULT;
        hive.keys.push_back(TKey{open.path, {}});
        k = &hive.keys.back();
    }
    const std::string stored = EncodeValue(type, data, size);
    const std::string valueName = name ? name : "";
    if (TValue* value = k->Find(valueName)) {
        // Storing the same encoded text does not mark the hive dirty, so no file write follows.
        if (value->stored == stored)
            return ERROR_SUCCESS;
        value->stored = stored;
    } else {
        k->values.push_back(TValue{valueName, stored});
    }
    hive.dirty = true;
    return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, const char* name)
{
    std::lock_guard<std::mutex> hold(gLock);
    TOpenKey open;
    if (!Resolve(key, open))
        return ERROR_INVALID_HANDLE;
    TKey* k = gHives[open.hive].Find(open.path);
    if (!k)
        return ERROR_FILE_NOT_FOUND;
    const std::string valueName = name ? name : "";
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        // Only the first matching value is removed; names match regardless of case.
        if (SameName(it->name, valueName)) {
            k->values.erase(it);
            gHives[open.hive].dirty = true;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

CString AfxGetHiveFilePath(HKEY hive)
{
    const uintptr_t handle = reinterpret_cast<uintptr_t>(hive);
    // Returns an empty path for anything but a hive handle, or when there is no config folder.
    if (handle < kFirstHive || handle >= kFirstHive + kHiveCount)
        return CString();
    return CString(HiveFile(int(handle - kFirstHive)).c_str());
}
