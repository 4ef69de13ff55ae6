#pragma once
// GDI fonts: logical fonts, their metrics and widths, and the enumeration of the font families
// the system has. Windows family names resolve to the metric-compatible fonts installed here.

#include "platform/win32/gdi_objects.h"

typedef struct HDC__* HDC;

constexpr int LF_FACESIZE = 32;

// Character sets; text drawn and measured in a font is bytes of its character set's code page.
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128,
               HANGEUL_CHARSET = 129, HANGUL_CHARSET = 129, GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136,
               GREEK_CHARSET = 161, TURKISH_CHARSET = 162, BALTIC_CHARSET = 186, RUSSIAN_CHARSET = 204,
               EASTEUROPE_CHARSET = 238, OEM_CHARSET = 255;

constexpr LONG FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
               FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;

constexpr BYTE OUT_DEFAULT_PRECIS = 0, OUT_STRING_PRECIS = 1, OUT_CHARACTER_PRECIS = 2, OUT_STROKE_PRECIS = 3,
               OUT_TT_PRECIS = 4, OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0, CLIP_CHARACTER_PRECIS = 1, CLIP_STROKE_PRECIS = 2;
// Text is drawn smoothed but for NONANTIALIASED_QUALITY and DRAFT_QUALITY.
constexpr BYTE DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
               ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
               FF_DECORATIVE = 0x50;

// tmPitchAndFamily bits (TMPF_FIXED_PITCH is set for a proportional font).
constexpr BYTE TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04, TMPF_DEVICE = 0x08;
// Font types reported by the enumerations.
constexpr DWORD RASTER_FONTTYPE = 0x0001, DEVICE_FONTTYPE = 0x0002, TRUETYPE_FONTTYPE = 0x0004;

struct LOGFONT {
    LONG lfHeight;  // below 0: the character height in logical units; above 0: the cell height
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];  // in the code page of the character set
};

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

struct ABC {
    int abcA;   // from the pen position to the glyph's left edge
    UINT abcB;  // the glyph's width
    int abcC;   // from its right edge to the next pen position
};

struct ABCFLOAT {
    float abcfA;
    float abcfB;
    float abcfC;
};

// The font given is the family's (face name, character set, pitch and family filled in,
// height 0); the metrics are those of the family at the context's default size. A callback
// answering 0 ends the enumeration, whose answer is the callback's last answer.
typedef int (*FONTENUMPROC)(const LOGFONT* font, const TEXTMETRIC* metrics, DWORD fontType, LPARAM data);

// One call per family and character set: of every family with an empty face name, of the named
// family otherwise; DEFAULT_CHARSET stands for every character set, another value for that one.
int EnumFontFamiliesEx(HDC dc, const LOGFONT* font, FONTENUMPROC proc, LPARAM data, DWORD flags);
// One call per family (in its first character set), or for the named family alone.
int EnumFontFamilies(HDC dc, const char* family, FONTENUMPROC proc, LPARAM data);
// The faces of the named family, one call per style; every family with a null name.
int EnumFonts(HDC dc, const char* face, FONTENUMPROC proc, LPARAM data);

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* font);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // lfHeight in tenths of a point, turned into logical units of the context (the display
    // when none is given).
    BOOL CreatePointFontIndirect(const LOGFONT* font, CDC* dc = nullptr);
    BOOL CreatePointFont(int pointSize, const char* faceName, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* font) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};
