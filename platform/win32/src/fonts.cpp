/*
 * Maps Windows logical fonts onto Qt fonts. A face name is decoded from Windows-1252 or Shift_JIS,
 * then resolved through an alias table of metric-compatible families or the installed font
 * database; failing that, a family is substituted by pitch, family and character set. The result
 * is realised as a QRawFont at a pixel size derived from lfHeight, with TEXTMETRIC filled in whole
 * units. CFont keeps only the LOGFONT, and FaceOf realises it on first use through a process-wide
 * cache keyed by the LOGFONT bytes and DPI, where each face also caches its glyph measures. The
 * enumeration calls report each family with metrics taken from a 16-pixel probe, and all font work
 * needs a QGuiApplication, which EnsureGuiApplication can create.
 */
#include "platform/win32/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/win32/device_context.h"
#include "platform/win32/src/font_private.h"

namespace {

// The Windows families the program names, each served by the metric-compatible font here.
struct FamilyAlias {
    // Compared case-insensitively with the decoded face name, so the UTF-8 entries for Japanese
    // names match after FaceText has turned Shift_JIS bytes into text.
    const char* windowsName;  // UTF-8
    const char* family;
    // Reported for the alias in the enumerations, and its high nibble becomes the family bits of
    // tmPitchAndFamily.
    BYTE pitchAndFamily;
};

// Scanned in order: the first entry whose name matches and whose target family is installed wins;
// an entry whose target is missing falls through to the database lookup in Resolve.
const FamilyAlias kAliases[] = {
    {"Times New Roman", "Liberation Serif", VARIABLE_PITCH | FF_ROMAN},
    {"Times", "Liberation Serif", VARIABLE_PITCH | FF_ROMAN},
    {"MS Serif", "Liberation Serif", VARIABLE_PITCH | FF_ROMAN},
    {"Arial", "Liberation Sans", VARIABLE_PITCH | FF_SWISS},
    {"Helvetica", "Liberation Sans", VARIABLE_PITCH | FF_SWISS},
    {"MS Sans Serif", "Liberation Sans", VARIABLE_PITCH | FF_SWISS},
    {"Microsoft Sans Serif", "Liberation Sans", VARIABLE_PITCH | FF_SWISS},
    {"MS Shell Dlg", "Liberation Sans", VARIABLE_PITCH | FF_SWISS},
    {"MS Shell Dlg 2", "Liberation Sans", VARIABLE_PITCH | FF_SWISS},
    {"Courier New", "Liberation Mono", FIXED_PITCH | FF_MODERN},
    {"Courier", "Liberation Mono", FIXED_PITCH | FF_MODERN},
    {"System", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
    {"MS Mincho", "IPAMincho", FIXED_PITCH | FF_MODERN},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", "IPAMincho", FIXED_PITCH | FF_MODERN},
    {"MS PMincho", "IPAPMincho", VARIABLE_PITCH | FF_ROMAN},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D", "IPAPMincho",
     VARIABLE_PITCH | FF_ROMAN},
    {"MS Gothic", "IPAGothic", FIXED_PITCH | FF_MODERN},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "IPAGothic",
     FIXED_PITCH | FF_MODERN},
    {"MS PGothic", "IPAPGothic", VARIABLE_PITCH | FF_SWISS},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "IPAPGothic",
     VARIABLE_PITCH | FF_SWISS},
};

// The names fontconfig answers for any family, which are no families of their own.
const char* const kGenericNames[] = {"Sans Serif", "Serif", "Monospace", "Sans",
                                     "Mono",       "Fixed", "System-ui"};

// QApplication derives from QGuiApplication, so either kind counts; a bare QCoreApplication has no
// font database and yields false.
bool HaveFontDatabase() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

struct CharsetSystem {
    BYTE charSet;
    QFontDatabase::WritingSystem system;
};

// The character sets a family can serve, the double-byte ones first (a family serving one is
// a font of that script).
const CharsetSystem kCharsets[] = {
    {SHIFTJIS_CHARSET, QFontDatabase::Japanese},
    {HANGUL_CHARSET, QFontDatabase::Korean},
    {CHINESEBIG5_CHARSET, QFontDatabase::TraditionalChinese},
    {GB2312_CHARSET, QFontDatabase::SimplifiedChinese},
    {ANSI_CHARSET, QFontDatabase::Latin},
    {GREEK_CHARSET, QFontDatabase::Greek},
    {RUSSIAN_CHARSET, QFontDatabase::Cyrillic},
};

// A character set not in kCharsets maps to QFontDatabase::Any, which asks QRawFont::fromFont for
// no particular script.
QFontDatabase::WritingSystem SystemOf(BYTE charSet) {
    for (const CharsetSystem& entry : kCharsets)
        if (entry.charSet == charSet)
            return entry.system;
    return QFontDatabase::Any;
}

// The result follows kCharsets order, so a family that serves Japanese and Latin yields
// SHIFTJIS_CHARSET first and callers taking front() treat it as a Japanese font; it is never
// empty, since ANSI_CHARSET is the fallback.
std::vector<BYTE> CharsetsOf(const QString& family) {
    QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    std::vector<BYTE> charSets;
    for (const CharsetSystem& entry : kCharsets)
        if (systems.contains(entry.system))
            charSets.push_back(entry.charSet);
    if (charSets.empty())
        charSets.push_back(ANSI_CHARSET);
    return charSets;
}

// A face name's text: Windows-1252, or Shift_JIS for the names of the Japanese faces.
QString FaceText(const char* face) {
    // strnlen caps the read at LF_FACESIZE, because a face name filling the array may have no
    // terminator.
    QByteArray bytes(face, int(strnlen(face, LF_FACESIZE)));
    std::vector<DecodedChar> sjis = DecodeText(932, bytes.constData(), int32_t(bytes.size()));
    // Shift_JIS is used only when at least one two-byte character was decoded and none became
    // U+FFFD; a plain ASCII name has no two-byte characters and takes the Windows-1252 path.
    bool doubleByte =
        std::any_of(sjis.begin(), sjis.end(), [](const DecodedChar& c) { return c.length == 2; });
    bool valid =
        std::none_of(sjis.begin(), sjis.end(), [](const DecodedChar& c) { return c.code == 0xFFFD; });
    std::vector<DecodedChar> chars =
        doubleByte && valid ? sjis : DecodeText(1252, bytes.constData(), int32_t(bytes.size()));
    QString text;
    for (const DecodedChar& c : chars) {
        char32_t code = c.code;
        text += QString::fromUcs4(&code, 1);
    }
    return text.trimmed();
}

// Strips a trailing " [...]" qualifier that the font database can append to a family name, so
// "Name [Foundry]" compares as "Name".
QString CleanFamily(const QString& family) {
    int bracket = family.indexOf(QLatin1String(" ["));
    return bracket < 0 ? family : family.left(bracket);
}

// Linear, case-insensitive scan of every installed family on each call.
bool IsInstalled(const QString& family) {
    for (const QString& installed : QFontDatabase::families())
        if (CleanFamily(installed).compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct Resolved {
    QString family;  // empty when neither an alias nor an installed family has the name
    BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
};

// Order matters: aliases first, then generic names, which return an empty family so Substitute
// picks by pitch and character set, then installed families, whose full database name (qualifier
// included) is kept so QFont gets that exact family.
Resolved Resolve(const QString& name) {
    Resolved resolved;
    if (name.isEmpty())
        return resolved;
    for (const FamilyAlias& alias : kAliases) {
        if (name.compare(QString::fromUtf8(alias.windowsName), Qt::CaseInsensitive) == 0 &&
            IsInstalled(QString::fromUtf8(alias.family))) {
            resolved.family = QString::fromUtf8(alias.family);
            resolved.pitchAndFamily = alias.pitchAndFamily;
            return resolved;
        }
    }
    for (const char* generic : kGenericNames)
        if (name.compare(QLatin1String(generic), Qt::CaseInsensitive) == 0)
            return resolved;
    for (const QString& installed : QFontDatabase::families()) {
        if (CleanFamily(installed).compare(name, Qt::CaseInsensitive) == 0) {
            resolved.family = installed;
            bool fixed = QFontDatabase::isFixedPitch(installed);
            resolved.pitchAndFamily = fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_DONTCARE);
            return resolved;
        }
    }
    return resolved;
}

// The family drawn for a name the system does not have, as the font mapper chooses by pitch,
// family and character set.
QString Substitute(BYTE charSet, BYTE pitchAndFamily) {
    // The low two bits of pitchAndFamily are the pitch and the high nibble the family; pitch is
    // tested before family, so FIXED_PITCH | FF_ROMAN gives Liberation Mono. A chosen family that
    // is not installed falls back to DejaVu Sans, which is not itself checked.
    const char* family = "Liberation Sans";
    if (charSet == SHIFTJIS_CHARSET)
        family = (pitchAndFamily & 3) == FIXED_PITCH ? "IPAGothic" : "IPAPGothic";
    else if ((pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        family = "Liberation Mono";
    else if ((pitchAndFamily & 0xF0) == FF_ROMAN)
        family = "Liberation Serif";
    return IsInstalled(QString::fromLatin1(family)) ? QString::fromLatin1(family)
                                                    : QStringLiteral("DejaVu Sans");
}

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
int32_t Round(qreal value) { return int32_t(std::floor(value + 0.5)); }

// Returns null when the raw font cannot be built; otherwise every field of the face and its
// TEXTMETRIC is filled from the resolved family.
std::shared_ptr<GdiFontFace> Realise(const LOGFONT& log, int32_t dpi) {
    Resolved resolved = Resolve(FaceText(log.lfFaceName));
    BYTE charSet = log.lfCharSet;
    // Substitution treats DEFAULT_CHARSET as ANSI_CHARSET, so an unknown name without a character
    // set gets a Latin family.
    QString family =
        resolved.family.isEmpty()
            ? Substitute(charSet == DEFAULT_CHARSET ? ANSI_CHARSET : charSet, log.lfPitchAndFamily)
            : resolved.family;
    // DEFAULT_CHARSET then takes the family's first character set, so a Japanese family reports
    // SHIFTJIS_CHARSET in tmCharSet and codePage.
    if (charSet == DEFAULT_CHARSET)
        charSet = CharsetsOf(family).front();
    QFont font(family);
    // No merging keeps every glyph from the chosen family, and no hinting keeps advances scaling
    // linearly with the pixel size.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    // A weight of 0 means FW_NORMAL; other weights are clamped to 1..1000 before being handed to
    // Qt.
    font.setWeight(QFont::Weight(std::clamp<LONG>(log.lfWeight == 0 ? FW_NORMAL : log.lfWeight, 1, 1000)));
    font.setItalic(log.lfItalic != 0);
    QFontDatabase::WritingSystem system = SystemOf(charSet);
    // A positive height is the cell (ascent and descent), a negative one the character height.
    int32_t em = 16;
    // A negative height is the em size itself. A positive one is scaled through a 100-pixel probe:
    // lfHeight 20 with a probe cell of 115 gives round(2000 / 115) = 17. An invalid probe counts
    // its cell as 100, so the cell equals the em.
    if (log.lfHeight < 0)
        em = -log.lfHeight;
    else {
        int32_t cell = log.lfHeight == 0 ? 16 : log.lfHeight;
        font.setPixelSize(100);
        QRawFont probe = QRawFont::fromFont(font, system);
        qreal probeCell = probe.isValid() ? probe.ascent() + probe.descent() : 100;
        em = std::max<int32_t>(1, Round(cell * 100 / probeCell));
    }
    // Keeps the pixel size positive and bounded, however large the requested height.
    em = std::clamp<int32_t>(em, 1, 16384);
    font.setPixelSize(em);
    auto face = std::make_shared<GdiFontFace>();
    face->raw = QRawFont::fromFont(font, system);
    if (!face->raw.isValid())
        return nullptr;
    face->font = font;
    face->charSet = charSet;
    face->codePage = CodePageOf(charSet);
    // Only NONANTIALIASED_QUALITY and DRAFT_QUALITY turn smoothing off.
    face->antialias = log.lfQuality != NONANTIALIASED_QUALITY && log.lfQuality != DRAFT_QUALITY;
    face->underline = log.lfUnderline != 0;
    face->strikeOut = log.lfStrikeOut != 0;
    QFontMetricsF metrics(font);
    // The underline sits at least one pixel below the baseline, and lines are at least one pixel
    // thick.
    face->underlineOffset = std::max<int32_t>(1, Round(metrics.underlinePos()));
    face->strikeOutOffset = Round(metrics.strikeOutPos());
    face->lineWidth = std::max<int32_t>(1, Round(metrics.lineWidth()));

    TEXTMETRIC& tm = face->metrics;
    // Subtracting 1/64 before the ceiling absorbs tiny excesses: an ascent of 14.01 gives 14,
    // while 14.5 gives 15.
    tm.tmAscent = int32_t(std::ceil(face->raw.ascent() - 1.0 / 64));
    tm.tmDescent = int32_t(std::ceil(face->raw.descent() - 1.0 / 64));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the cell above the em: a height of 19 at em 16 leaves 3; it never goes below 0.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - em);
    tm.tmExternalLeading = std::max<LONG>(0, Round(face->raw.leading()));
    tm.tmAveCharWidth = std::max<LONG>(1, Round(face->raw.averageCharWidth()));
    tm.tmMaxCharWidth = std::max<LONG>(1, LONG(std::ceil(face->raw.maxCharWidth())));
    tm.tmWeight = log.lfWeight == 0 ? FW_NORMAL : log.lfWeight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = dpi;
    // The character range fields are the same constants for every face, whatever glyphs it has.
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = log.lfItalic ? 1 : 0;
    tm.tmUnderlined = log.lfUnderline ? 1 : 0;
    tm.tmStruckOut = log.lfStrikeOut ? 1 : 0;
    bool fixed = QFontDatabase::isFixedPitch(family);
    BYTE familyBits =
        resolved.family.isEmpty() ? (log.lfPitchAndFamily & 0xF0) : (resolved.pitchAndFamily & 0xF0);
    // In TEXTMETRIC the TMPF_FIXED_PITCH bit is set for variable-pitch fonts, hence the inverted
    // test. Family bits come from the resolved name, or from the request when the family was
    // substituted.
    tm.tmPitchAndFamily = BYTE(TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH) | familyBits);
    tm.tmCharSet = charSet;
    return face;
}

// The font a family is reported with in the enumerations.
void DescribeFamily(const QString& family, const QString& name, BYTE charSet, BYTE pitchAndFamily,
                    int32_t dpi, LOGFONT& log, TEXTMETRIC& metrics) {
    // Zeroing first leaves the last byte of lfFaceName zero after the bounded strncpy below.
    log = LOGFONT{};
    // A name outside Windows-1252 (a Japanese face's) is given in Shift_JIS.
    QByteArray latin = name.toLatin1();
    // A name that survives a round trip through Latin-1 is copied as is; any other, such as a
    // Japanese alias, is encoded as Shift_JIS, matching what FaceText decodes.
    std::string bytes = QString::fromLatin1(latin) == name ? latin.toStdString() : EncodeText(932, name);
    std::strncpy(log.lfFaceName, bytes.c_str(), LF_FACESIZE - 1);
    log.lfCharSet = charSet;
    log.lfWeight = FW_NORMAL;
    log.lfOutPrecision = OUT_STROKE_PRECIS;
    log.lfClipPrecision = CLIP_STROKE_PRECIS;
    log.lfQuality = DRAFT_QUALITY;
    log.lfPitchAndFamily = pitchAndFamily;
    // The probe is realised by the database family name at a 16-pixel em, so reported metrics
    // describe that size and lfHeight becomes its cell height; a failed realisation reports zero
    // metrics and height 0.
    LOGFONT probe = log;
    probe.lfHeight = -16;
    QByteArray familyBytes = CleanFamily(family).toLatin1();
    std::strncpy(probe.lfFaceName, familyBytes.constData(), LF_FACESIZE - 1);
    std::shared_ptr<GdiFontFace> face = Realise(probe, dpi);
    metrics = face ? face->metrics : TEXTMETRIC{};
    log.lfHeight = metrics.tmHeight;
}

struct Family {
    QString family;  // as the font database names it
    QString name;    // as the enumeration reports it
    BYTE pitchAndFamily;
};

// Every family, under its own name and under the Windows names it serves, sorted by name.
std::vector<Family> AllFamilies() {
    std::vector<Family> families;
    for (const QString& installed : QFontDatabase::families()) {
        QString name = CleanFamily(installed);
        bool generic = std::any_of(std::begin(kGenericNames), std::end(kGenericNames), [&](const char* g) {
            return name.compare(QLatin1String(g), Qt::CaseInsensitive) == 0;
        });
        bool seen =
            std::any_of(families.begin(), families.end(), [&](const Family& f) { return f.name == name; });
        if (generic || seen || QString::fromLatin1(name.toLatin1()) != name)
            continue;
        bool fixed = QFontDatabase::isFixedPitch(installed);
        families.push_back(Family{installed, name,
                                  BYTE(fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_DONTCARE))});
    }
    for (const FamilyAlias& alias : kAliases) {
        QString name = QString::fromUtf8(alias.windowsName);
        if (QString::fromLatin1(name.toLatin1()) == name && IsInstalled(QString::fromUtf8(alias.family)))
            families.push_back(Family{QString::fromUtf8(alias.family), name, alias.pitchAndFamily});
    }
    std::sort(families.begin(), families.end(), [](const Family& a, const Family& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return families;
}

// The family of a face name: an alias keeps the name it was asked by.
bool FindFamily(const char* face, Family& found) {
    QString name = FaceText(face);
    Resolved resolved = Resolve(name);
    if (resolved.family.isEmpty())
        return false;
    found = Family{resolved.family, name, resolved.pitchAndFamily};
    return true;
}

// Every family for an empty or null name, else the named one (none when unknown).
std::vector<Family> FamiliesNamed(const char* name) {
    if (!name || !*name)
        return AllFamilies();
    std::vector<Family> families;
    Family family;
    if (FindFamily(name, family))
        families.push_back(family);
    return families;
}

// Falls back to 96 when the context reports no positive LOGPIXELSY.
int32_t DpiOf(HDC dc) {
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    return dpi > 0 ? dpi : 96;
}

// Smoothly scalable families are reported as TrueType, others as raster; the callback's result is
// passed back so callers can stop.
int Report(const Family& family, BYTE charSet, HDC dc, FONTENUMPROC proc, LPARAM data) {
    LOGFONT log;
    TEXTMETRIC metrics;
    DescribeFamily(family.family, family.name, charSet, family.pitchAndFamily, DpiOf(dc), log, metrics);
    DWORD type = QFontDatabase::isSmoothlyScalable(family.family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    return proc(&log, &metrics, type, data);
}

}  // namespace

// An existing application is never replaced: a non-GUI one just yields FALSE. The offscreen
// platform is chosen only when no platform is set and neither an X11 nor a Wayland display is
// named.
BOOL EnsureGuiApplication() {
    if (QCoreApplication::instance())
        return HaveFontDatabase();
    // Without a display server the application draws off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so both must outlive it; being static, they
    // do, and the application is created once and never deleted.
    static int argc = 1;
    static char name[] = "tessary";
    static char* argv[] = {name, nullptr};
    // A widget application, so that the layer's windows can be made in the same process.
    static QApplication* application = new QApplication(argc, argv);
    return application != nullptr;
}

// Realised faces are shared by every font of the same description, so that what a face has
// measured outlives the fonts that are made and deleted around each measure.
std::shared_ptr<GdiFontFace> SharedFace(const LOGFONT& log, int32_t dpi) {
    // Null results from failed realisations are cached as well, so a bad description is not
    // realised again until the cache is cleared.
    static std::map<std::string, std::shared_ptr<GdiFontFace>> faces;
    constexpr size_t kMostFaces = 512;
    LOGFONT key = log;
    size_t nameLength = strnlen(key.lfFaceName, LF_FACESIZE);
    // Bytes after the face name's terminator are zeroed, so leftover text there cannot make equal
    // descriptions different keys.
    std::memset(key.lfFaceName + nameLength, 0, LF_FACESIZE - nameLength);
    std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
    bytes.append(reinterpret_cast<const char*>(&dpi), sizeof dpi);
    auto found = faces.find(bytes);
    if (found != faces.end())
        return found->second;
    std::shared_ptr<GdiFontFace> face = Realise(log, dpi);
    // Clearing only drops the cache's references; faces already held through GdiFont::face stay
    // alive.
    if (faces.size() >= kMostFaces)
        faces.clear();  // the fonts in use keep their faces
    faces.emplace(std::move(bytes), face);
    return face;
}

// Faces are realised at a fixed 96 DPI here and stored on the font, so later calls skip the cache
// lookup; a failed realisation leaves face null and goes back to the cache each time.
GdiFontFace* FaceOf(GdiFont& font) {
    if (!HaveFontDatabase())
        return nullptr;
    if (!font.face)
        font.face = SharedFace(font.log, 96);
    return font.face.get();
}

// Null when no font is selected into the context, or when FaceOf yields none.
GdiFontFace* DcFace(const DeviceContext& dc) {
    auto* font = static_cast<GdiFont*>(dc.state.font.get());
    return font ? FaceOf(*font) : nullptr;
}

// A character without a glyph gets index 0, and its advance is the design advance rounded to whole
// pixels.
const GdiGlyph& GdiFontFace::Glyph(char32_t code) {
    auto found = glyphs.find(code);
    if (found != glyphs.end())
        return found->second;
    GdiGlyph glyph;
    QList<quint32> indexes = raw.glyphIndexesForString(QString::fromUcs4(&code, 1));
    glyph.index = indexes.isEmpty() ? 0 : indexes.front();
    QList<QPointF> advances =
        raw.advancesForGlyphIndexes(QList<quint32>{glyph.index}, QRawFont::UseDesignMetrics);
    qreal advance = advances.isEmpty() ? 0 : advances.front().x();
    glyph.advance = Round(advance);
    // The box from the glyph's metrics, not its outline: measuring runs no hinting program.
    QRectF box = raw.boundingRect(glyph.index);
    // An empty box, as for a space, puts the whole advance in B with A and C zero. Otherwise, left
    // 0.4, right 7.2 and advance 8.3 give A = 0, B = 8, C = 8 - 8 = 0, and floats 0.4, 6.8, 1.1.
    if (box.isEmpty()) {
        glyph.abc = ABC{0, UINT(std::max(0, glyph.advance)), 0};
        glyph.abcFloat = ABCFLOAT{0, float(advance), 0};
    } else {
        int32_t left = int32_t(std::floor(box.left())), right = int32_t(std::ceil(box.right()));
        glyph.abc = ABC{left, UINT(right - left), glyph.advance - right};
        glyph.abcFloat = ABCFLOAT{float(box.left()), float(box.width()), float(advance - box.right())};
    }
    // References into an unordered_map stay valid across later insertions, so callers may keep the
    // returned glyph.
    return glyphs.emplace(code, glyph).first->second;
}

// Reports each family once per character set it serves, filtered by lfCharSet unless that is
// DEFAULT_CHARSET. A zero from the callback stops at once and returns 0; otherwise the last
// callback result is returned, or 1 when nothing was reported. The flags are ignored.
int EnumFontFamiliesEx(HDC dc, const LOGFONT* font, FONTENUMPROC proc, LPARAM data, DWORD) {
    if (!font || !proc || !HaveFontDatabase())
        return 0;
    int answer = 1;
    for (const Family& family : FamiliesNamed(font->lfFaceName)) {
        for (BYTE charSet : CharsetsOf(family.family)) {
            if (font->lfCharSet != DEFAULT_CHARSET && font->lfCharSet != charSet)
                continue;
            answer = Report(family, charSet, dc, proc, data);
            if (answer == 0)
                return 0;
        }
    }
    return answer;
}

// One report per family, under its first character set.
int EnumFontFamilies(HDC dc, const char* name, FONTENUMPROC proc, LPARAM data) {
    if (!proc || !HaveFontDatabase())
        return 0;
    int answer = 1;
    for (const Family& family : FamiliesNamed(name)) {
        answer = Report(family, CharsetsOf(family.family).front(), dc, proc, data);
        if (answer == 0)
            return 0;
    }
    return answer;
}

// An empty or null name lists every family; an unknown name reports nothing and returns 1; a known
// one gets a callback per style, with weight and italic taken from that style, while the metrics
// stay those of the normal-weight probe.
int EnumFonts(HDC dc, const char* face, FONTENUMPROC proc, LPARAM data) {
    if (!proc || !HaveFontDatabase())
        return 0;
    if (!face || !*face)
        return EnumFontFamilies(dc, nullptr, proc, data);
    Family family;
    if (!FindFamily(face, family))
        return 1;
    int answer = 1;
    BYTE charSet = CharsetsOf(family.family).front();
    for (const QString& style : QFontDatabase::styles(family.family)) {
        LOGFONT log;
        TEXTMETRIC metrics;
        DescribeFamily(family.family, family.name, charSet, family.pitchAndFamily, DpiOf(dc), log, metrics);
        log.lfWeight = QFontDatabase::weight(family.family, style);
        log.lfItalic = QFontDatabase::italic(family.family, style) ? 1 : 0;
        DWORD type = QFontDatabase::isSmoothlyScalable(family.family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        answer = proc(&log, &metrics, type, data);
        if (answer == 0)
            return 0;
    }
    return answer;
}

// Fails when a font is already attached. Only the description is stored, with its face name forced
// to end in a terminator; realisation waits for FaceOf.
BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
    if (!font || m_hObject)
        return FALSE;
    auto made = std::make_shared<GdiFont>();
    made->log = *font;
    made->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return Attach(GdiAddObject(made));
}

// Arguments fill LOGFONT in field order; a longer face name is cut to LF_FACESIZE - 1 bytes.
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName) {
    LOGFONT log{height,    width,   escapement,   orientation,   weight,  italic,         underline,
                strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily, {}};
    if (faceName)
        std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&log);
}

// lfHeight is in tenths of a point: 120 at 96 DPI gives (11520 + 360) / 720 = 16 device units.
// Subtracting the mapped origin turns it into a logical length, and the negative sign requests a
// character height.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC* dc) {
    if (!font)
        return FALSE;
    CDC screen;
    if (!dc) {
        screen.CreateIC("DISPLAY");
        dc = &screen;
    }
    LOGFONT log = *font;
    // Tenths of a point to device units, rounded half away from zero, then to logical ones.
    int64_t product = int64_t(dc->GetDeviceCaps(LOGPIXELSY)) * log.lfHeight;
    POINT size{0, LONG((product + (product >= 0 ? 360 : -360)) / 720)};
    POINT origin{0, 0};
    dc->DPtoLP(&size);
    dc->DPtoLP(&origin);
    log.lfHeight = -std::abs(size.y - origin.y);
    return CreateFontIndirect(&log);
}

// pointSize is in tenths of a point, and DEFAULT_CHARSET lets Realise take the family's own
// character set.
BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* dc) {
    LOGFONT log{};
    log.lfCharSet = DEFAULT_CHARSET;
    log.lfHeight = pointSize;
    if (faceName)
        std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&log, dc);
}

int CFont::GetLogFont(LOGFONT* font) const {
    return font ? ::GetObject(m_hObject, sizeof(LOGFONT), font) : 0;
}

CFont* CFont::FromHandle(HFONT font) {
    return static_cast<CFont*>(GdiWrapperOf(GdiLookupAs<GdiFont>(font, OBJ_FONT).get()));
}
