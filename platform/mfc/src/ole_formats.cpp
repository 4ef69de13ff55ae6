// Clipboard format names, and the desktop's forms of the formats: what other programs see of
// the offers and what their data is taken as.

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QList>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/mfc/src/ole_data_private.h"
#include "platform/win32/bitmap_types.h"
#include "platform/win32/src/code_page.h"

namespace {

// Format numbers from here up are registered names; lower numbers are the standard formats.
constexpr UINT kOleFirstNamed = 0xC000;
// Longest name RegisterClipboardFormat accepts, and the longest read back here.
constexpr size_t kOleLongestName = 255;
const char kOlePrivatePrefix[] = "application/x-tessary-";
const char kOleHTMLName[] = "HTML";
const char kOleFileName[] = "FileName";

struct OleFormatNames {
    std::mutex lock;
    std::vector<std::string> names;  // as first registered; index + kOleFirstNamed is the number
};

OleFormatNames& OleNames() {
    // Allocated once and never freed.
    static auto* names = new OleFormatNames;
    return *names;
}

// Only ASCII letters are lowered, so names match case-insensitively only for ASCII.
std::string OleLower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

std::string OleFormatName(CLIPFORMAT format) {
    char name[kOleLongestName + 1];
    return GetClipboardFormatName(format, name, sizeof name) ? std::string(name) : std::string();
}

// True only for a registered format whose name matches, ignoring ASCII case.
bool OleIsNamed(CLIPFORMAT format, const char* name) {
    return format >= kOleFirstNamed && OleLower(OleFormatName(format)) == OleLower(name);
}

// Unregistered numbers give an empty type. Name bytes other than lowercase letters, digits, '-'
// and '.' become %XX in uppercase hex, so "Rich Text" gives the prefix followed by "rich%20text".
QString OlePrivateType(CLIPFORMAT format) {
    std::string name = OleFormatName(format);
    if (name.empty())
        return QString();
    std::string type = kOlePrivatePrefix;
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : OleLower(name)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.') {
            type += char(c);
        } else {
            type += '%';
            type += hex[c >> 4];
            type += hex[c & 15];
        }
    }
    return QString::fromLatin1(type);
}

// Code page 1252, the narrow text of the formats, both ways.
QString OleNarrowToText(const uint8_t* bytes, size_t count) {
    // The whole count is decoded, NUL bytes included, so callers cut the bytes at the text's end
    // first.
    QString text;
    for (const DecodedChar& c : DecodeText(1252, reinterpret_cast<const char*>(bytes), int32_t(count)))
        text += QString::fromUcs4(&c.code, 1);
    return text;
}

const std::unordered_map<char32_t, uint8_t>& OleNarrowBytes() {
    // Built once by decoding each byte from 0x80 to 0xFF. A byte that does not decode to a single
    // character, or that decodes to the replacement character, gets no entry.
    static const auto* table = [] {
        auto* map = new std::unordered_map<char32_t, uint8_t>;
        for (int b = 0x80; b < 0x100; ++b) {
            char byte = char(b);
            std::vector<DecodedChar> decoded = DecodeText(1252, &byte, 1);
            if (decoded.size() == 1 && decoded[0].code != 0xFFFD)
                map->emplace(decoded[0].code, uint8_t(b));
        }
        return map;
    }();
    return *table;
}

// A character the code page lacks becomes '?'; in HTML every character beyond ASCII becomes a
// numeric character reference.
std::vector<uint8_t> OleTextToNarrow(const QString& text, bool html) {
    std::vector<uint8_t> bytes;
    for (char32_t code : text.toUcs4()) {
        // ASCII passes through unchanged in both modes.
        if (code < 0x80) {
            bytes.push_back(uint8_t(code));
            continue;
        }
        auto found = OleNarrowBytes().find(code);
        // In HTML, "é" becomes the six bytes "&#233;" even though the code page has it; in plain
        // text it becomes its code-page byte.
        if (html) {
            // Plain ASCII, whatever charset the markup itself declares.
            std::string reference = "&#" + std::to_string(uint32_t(code)) + ";";
            bytes.insert(bytes.end(), reference.begin(), reference.end());
        } else {
            bytes.push_back(found != OleNarrowBytes().end() ? found->second : uint8_t('?'));
        }
    }
    return bytes;
}

// The length stops at the first NUL, or covers the whole vector when there is none.
size_t OleTextLength(const std::vector<uint8_t>& bytes) {
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    return nul ? size_t(static_cast<const uint8_t*>(nul) - bytes.data()) : bytes.size();
}

// CR LF and lone CR are the desktop's LF.
QString OleTextFromNarrow(const std::vector<uint8_t>& bytes) {
    // Example: the bytes "a\r\nb\rc" give "a\nb\nc".
    QString text = OleNarrowToText(bytes.data(), OleTextLength(bytes));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

// Other programs' HTML: UTF-16 when it has the mark, else UTF-8 when it decodes, else Latin-1.
QString OleDecodeForeignHTML(const QByteArray& data) {
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder(data);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    // Invalid UTF-8 falls back to Latin-1, which decodes any byte sequence.
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
}

// Puts a 14-byte file header in front of a packed DIB so Qt can read it as a BMP file; a header
// shorter than its own size field says gives an empty result.
QByteArray OleBmpFile(const std::vector<uint8_t>& dib) {
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return QByteArray();
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    if (header.biSize < sizeof header || header.biSize > dib.size())
        return QByteArray();
    // Palette size is biClrUsed, or 2 to the power of the bit count for 8 bits or fewer.
    size_t colors = header.biClrUsed;
    if (!colors && header.biBitCount <= 8)
        colors = size_t(1) << header.biBitCount;
    // Bit-field masks follow only a plain BITMAPINFOHEADER; larger headers hold the masks inside.
    size_t masks = header.biCompression == BI_BITFIELDS && header.biSize == sizeof header ? 12 : 0;
    // Example: an 8-bit DIB with a 40-byte header and biClrUsed 0 gives a pixel offset of 14 + 40
    // + 256 × 4 = 1078.
    size_t offset = 14 + header.biSize + masks + colors * 4;
    QByteArray file(14, '\0');
    uint32_t total = uint32_t(14 + dib.size());
    uint32_t offBits = uint32_t(offset);
    file[0] = 'B';
    file[1] = 'M';
    std::memcpy(file.data() + 2, &total, 4);
    std::memcpy(file.data() + 10, &offBits, 4);
    file.append(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
    return file;
}

QByteArray OlePngFromDib(const std::vector<uint8_t>& dib) {
    // A DIB Qt cannot read gives an empty PNG.
    QImage image = QImage::fromData(OleBmpFile(dib), "BMP");
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

std::vector<uint8_t> OleDibFromImage(const QImage& image) {
    if (image.isNull())
        return {};
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // Converted to 32-bit RGB before writing; the 14-byte file header is then cut off to leave the
    // DIB.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP") || bmp.size() <= 14)
        return {};
    return std::vector<uint8_t>(bmp.begin() + 14, bmp.end());
}

// The paths of a DROPFILES block (narrow or wide).
QStringList OleDropPaths(const std::vector<uint8_t>& block) {
    QStringList paths;
    if (block.size() < 20)
        return paths;
    uint32_t offset = 0;
    uint32_t wide = 0;
    std::memcpy(&offset, block.data(), 4);
    std::memcpy(&wide, block.data() + 16, 4);
    // The header's offset says where the paths start; each path ends with NUL, and an empty one
    // ends the list.
    size_t at = offset;
    while (at < block.size()) {
        QString path;
        if (wide) {
            std::u16string units;
            for (; at + 1 < block.size(); at += 2) {
                char16_t unit = char16_t(block[at] | block[at + 1] << 8);
                if (!unit)
                    break;
                units += unit;
            }
            at += 2;
            path = QString::fromStdU16String(units);
        } else {
            const uint8_t* start = block.data() + at;
            size_t length = strnlen(reinterpret_cast<const char*>(start), block.size() - at);
            // Narrow paths are read in the local file-name encoding.
            path = QFile::decodeName(QByteArray(reinterpret_cast<const char*>(start), qsizetype(length)));
            at += length + 1;
        }
        if (path.isEmpty())
            break;
        paths << path;
    }
    return paths;
}

std::vector<uint8_t> OleDropFilesBlock(const QStringList& paths) {
    // Always narrow: the wide flag at byte 16 stays 0, and the paths start right after the 20-byte
    // header.
    std::vector<uint8_t> block(20, 0);
    uint32_t offset = 20;
    std::memcpy(block.data(), &offset, 4);
    for (const QString& path : paths) {
        QByteArray bytes = QFile::encodeName(path);
        block.insert(block.end(), bytes.begin(), bytes.end());
        block.push_back(0);
    }
    // The extra NUL is the empty path that ends the list.
    block.push_back(0);
    return block;
}

// Qt's own image form when there is one, else the first image type that decodes, PNG first.
QImage OleForeignImage(const QMimeData* data) {
    if (data->hasImage()) {
        QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return image;
    }
    QStringList types = data->formats();
    types.removeIf([](const QString& type) { return !type.startsWith(QLatin1String("image/")); });
    // Moves image/png to the front and keeps the other image types in their order.
    std::stable_partition(types.begin(), types.end(),
                          [](const QString& type) { return type == QLatin1String("image/png"); });
    for (const QString& type : types) {
        QImage image = QImage::fromData(data->data(type));
        if (!image.isNull())
            return image;
    }
    return QImage();
}

QStringList OleLocalFiles(const QMimeData* data) {
    QStringList paths;
    // Only local-file URLs count; others are skipped.
    if (data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths << QDir::cleanPath(url.toLocalFile());
    return paths;
}

void OleTake(TOleDataStore& store, CLIPFORMAT format, std::vector<uint8_t> bytes) {
    TOleDataStore::Offer& offer = store.Place(format);
    // Replaces the bytes of an existing offer of the format and leaves its local form.
    offer.hasBytes = true;
    offer.bytes = std::move(bytes);
}

std::vector<uint8_t> OleNulEnded(std::vector<uint8_t> bytes) {
    bytes.push_back(0);
    return bytes;
}

// Qt's view of a store. Each offer with bytes appears under the types TypesOf gives it, and Form
// builds the desktop form of a type on request. When it owns a source (the clipboard's), that
// source lives as long as this object.
class OleMimeData : public QMimeData {
public:
    OleMimeData(std::shared_ptr<TOleDataStore> store, std::unique_ptr<COleDataSource> owned)
        : fStore(std::move(store)), fOwned(std::move(owned)) {}

    const std::shared_ptr<TOleDataStore>& Store() const { return fStore; }
    COleDataSource* Owned() const { return fOwned.get(); }

    QStringList formats() const override {
        QStringList types;
        for (const TOleDataStore::Offer& offer : fStore->offers) {
            // Offers that have only a local form are never shown outside the process.
            if (!offer.hasBytes)
                continue;
            // A type offered by more than one format is listed once, and retrieveData then uses
            // the first such offer.
            for (const QString& type : TypesOf(offer.format))
                if (!types.contains(type))
                    types << type;
        }
        return types;
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        for (const TOleDataStore::Offer& offer : fStore->offers)
            if (offer.hasBytes && TypesOf(offer.format).contains(type))
                return Form(offer, type);
        return QVariant();
    }

private:
    static QStringList TypesOf(CLIPFORMAT format) {
        switch (format) {
        case CF_TEXT:
            // Text is offered under both types; Form turns each into UTF-8 with LF line ends.
            return {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")};
        case CF_DIB:
            return {QStringLiteral("image/png")};
        case CF_HDROP:
            return {QStringLiteral("text/uri-list")};
        default:
            break;
        }
        if (format < kOleFirstNamed)
            return {};  // standard formats without a desktop form hold handles: they stay here
        // A named format always has its private type, which carries its bytes unchanged. The HTML
        // name also adds text/html.
        QStringList types{OlePrivateType(format)};
        if (OleIsNamed(format, kOleHTMLName))
            types << QStringLiteral("text/html");
        return types;
    }

    static QByteArray Form(const TOleDataStore::Offer& offer, const QString& type) {
        const std::vector<uint8_t>& bytes = offer.bytes;
        // The private prefix is checked first, so a private type always gets the raw bytes.
        if (type.startsWith(QLatin1String(kOlePrivatePrefix)))
            return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        if (type == QLatin1String("text/html"))
            return OleNarrowToText(bytes.data(), OleTextLength(bytes)).toUtf8();
        if (type.startsWith(QLatin1String("text/plain")))
            return OleTextFromNarrow(bytes).toUtf8();
        if (type == QLatin1String("image/png"))
            return OlePngFromDib(bytes);
        // The only type left is text/uri-list: each path becomes a file URL followed by CR LF.
        QByteArray list;
        for (const QString& path : OleDropPaths(bytes))
            list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
        return list;
    }

    std::shared_ptr<TOleDataStore> fStore;
    std::unique_ptr<COleDataSource> fOwned;
};

}  // namespace

UINT RegisterClipboardFormat(const char* name) {
    // Null, empty and over-long names give 0.
    if (!name || !*name || std::strlen(name) > kOleLongestName)
        return 0;
    OleFormatNames& table = OleNames();
    std::lock_guard<std::mutex> guard(table.lock);
    std::string lower = OleLower(name);
    // Matching ignores ASCII case and returns the number of the first spelling. Registering "html"
    // after "HTML" gives the same number, and the name stays "HTML".
    for (size_t i = 0; i < table.names.size(); ++i)
        if (OleLower(table.names[i]) == lower)
            return UINT(kOleFirstNamed + i);
    // At most 0x10000 - 0xC000 = 16384 names fit below the 16-bit limit; past that the call gives
    // 0.
    if (table.names.size() >= 0x10000 - kOleFirstNamed)
        return 0;
    table.names.push_back(name);
    return UINT(kOleFirstNamed + table.names.size() - 1);
}

int GetClipboardFormatName(UINT format, char* buffer, int size) {
    OleFormatNames& table = OleNames();
    std::lock_guard<std::mutex> guard(table.lock);
    // Returns 0 for standard or unknown numbers and for a missing or empty buffer.
    if (format < kOleFirstNamed || format - kOleFirstNamed >= table.names.size() || !buffer || size <= 0)
        return 0;
    const std::string& name = table.names[format - kOleFirstNamed];
    // Long names are cut to size - 1 characters, and the copied length is returned.
    size_t length = std::min(name.size(), size_t(size - 1));
    std::memcpy(buffer, name.data(), length);
    buffer[length] = 0;
    return int(length);
}

QMimeData* NewOleMimeData(std::shared_ptr<TOleDataStore> store, std::unique_ptr<COleDataSource> owned) {
    return new OleMimeData(std::move(store), std::move(owned));
}

void AttachOleMimeData(COleDataObject& object, const QMimeData* data) {
    if (!data) {
        object.Release();
        return;
    }
    // Data made by this process shares its store and is attached as local.
    if (auto* own = dynamic_cast<const OleMimeData*>(data)) {
        object.AttachStore(own->Store(), true);
        return;
    }
    auto store = std::make_shared<TOleDataStore>();
    // The program's own formats first, exactly as another copy offered them.
    bool privateHTML = false;
    const QStringList types = data->formats();
    for (const QString& type : types) {
        if (!type.startsWith(QLatin1String(kOlePrivatePrefix)))
            continue;
        OleFormatNames& table = OleNames();
        std::vector<std::string> names;
        {
            std::lock_guard<std::mutex> guard(table.lock);
            // The names are copied and the lock released, because OlePrivateType reads names
            // through GetClipboardFormatName, which takes the same lock.
            names = table.names;
        }
        for (size_t i = 0; i < names.size(); ++i) {
            CLIPFORMAT format = CLIPFORMAT(kOleFirstNamed + i);
            // A foreign type is taken only when it is exactly the private type of a name this
            // process has registered.
            if (OlePrivateType(format) != type)
                continue;
            QByteArray bytes = data->data(type);
            OleTake(*store, format, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            privateHTML = privateHTML || OleIsNamed(format, kOleHTMLName);
        }
    }
    if (data->hasText() || types.contains(QStringLiteral("text/plain;charset=utf-8"))) {
        QString text = data->hasText() ? data->text()
                                       : QString::fromUtf8(data->data(QStringLiteral("text/plain;charset=utf-8")));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QChar('\r'), QChar('\n'));
        // Every line end becomes CR LF, so "a\rb\nc" gives "a\r\nb\r\nc".
        text.replace(QChar('\n'), QStringLiteral("\r\n"));
        // The text ends with NUL, and characters outside the code page become '?'.
        OleTake(*store, CF_TEXT, OleNulEnded(OleTextToNarrow(text, false)));
    }
    // When HTML came under the private HTML format its bytes are already taken, so text/html is
    // used only when that format is absent.
    if (!privateHTML && data->hasHtml()) {
        QString html = OleDecodeForeignHTML(data->data(QStringLiteral("text/html")));
        OleTake(*store, CLIPFORMAT(RegisterClipboardFormat(kOleHTMLName)), OleNulEnded(OleTextToNarrow(html, true)));
    }
    // Images are converted to a DIB only when the store has none yet.
    if (!store->Find(CF_DIB)) {
        std::vector<uint8_t> dib = OleDibFromImage(OleForeignImage(data));
        if (!dib.empty())
            OleTake(*store, CF_DIB, std::move(dib));
    }
    QStringList files = OleLocalFiles(data);
    if (!files.isEmpty()) {
        OleTake(*store, CF_HDROP, OleDropFilesBlock(files));
        // The first path is also offered under the FileName format, unless a private copy of that
        // format was already taken.
        CLIPFORMAT fileName = CLIPFORMAT(RegisterClipboardFormat(kOleFileName));
        if (!store->Find(fileName)) {
            QByteArray first = QFile::encodeName(files.front());
            OleTake(*store, fileName, OleNulEnded(std::vector<uint8_t>(first.begin(), first.end())));
        }
    }
    // Foreign data is never local: only the byte forms are visible.
    object.AttachStore(std::move(store), false);
}

Qt::DropActions OleDropActions(DROPEFFECT effects) {
    Qt::DropActions actions;
    if (effects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

DROPEFFECT OleDropEffect(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction:
        return DROPEFFECT_COPY;
    case Qt::MoveAction:
    // Qt's target move counts as a move.
    case Qt::TargetMoveAction:
        return DROPEFFECT_MOVE;
    case Qt::LinkAction:
        return DROPEFFECT_LINK;
    default:
        return DROPEFFECT_NONE;
    }
}

COleDataSource* OleMimeDataSource(const QMimeData* data) {
    auto* own = dynamic_cast<const OleMimeData*>(data);
    // Null for foreign data and for the layer's own data that owns no source, such as a drag's.
    return own ? own->Owned() : nullptr;
}
