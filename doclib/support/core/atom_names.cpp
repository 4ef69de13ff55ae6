#include "doclib/support/core/atom_names.h"

// Atom n is entry n: code throughout the library uses these numbers as constants, so entries
// never move.
const char* const kBuiltInAtomNames[kBuiltInAtomCount] = {
    // 0
    "", "startxref", "xref", "trailer", "Size", "Root", "R", "F", "f", "n",
    // 10
    "obj", "endobj", "null", "true", "false", "stream", "endstream", "ID", "Length", "DecodeLength",
    // 20
    "Filter", "EncodeParms", "DecodeParms", "FFilter", "FEncodeParms", "FDecodeParms", "Width",
    "Height", "BitsPerComponent", "ColorSpace",
    // 30
    "Decode", "ImageMask", "Interpolate", "Intent", "W", "H", "BPC", "CS", "D", "IM",
    // 40
    "I", "G", "RGB", "CMYK", "DP", "[", "]", "<<", ">>", "%%EOF",
    // 50
    "Catalog", "Pages", "Page", "Outlines", "Annots", "Count", "Outline", "Kids", "Contents",
    "Type",
    // 60
    "Parent", "Annot", "BBox", "Thumb", "PageMode", "UseOutlines", "UseThumbs", "ThreadView",
    "UseNone", "FullScreen",
    // 70
    "OpenAction", "Rotate", "MaxPageHeight", "MaxPageWidth", "MediaBox", "CropBox", "Link", "Text",
    "Unknown", "Rect",
    // 80
    "Border", "Dest", "Dests", "Names", "Limits", "Open", "Color", "ModDate", "XYZ", "Fit",
    // 90
    "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV", "First", "Last", "Next", "Prev",
    // 100
    "Title", "Resources", "Name", "Encoding", "BaseEncoding", "CMap", "Font", "BaseFont",
    "FirstChar", "LastChar",
    // 110
    "FontFile", "FontFile2", "FontFile3", "Length1", "Length2", "Length3", "Type0", "Type1",
    "Type1C", "MMType1",
    // 120
    "Type3", "TrueType", "CIDFontType0", "CIDFontType2", "MacRomanEncoding", "MacExpertEncoding",
    "WinAnsiEncoding", "GB-EUC-H", "GB-EUC-V", "GBpc-EUC-H",
    // 130
    "B5pc-H", "B5pc-V", "ETen-B5-H", "ETen-B5_V", "CNS-EUC-H", "CNS-EUC-V", "83pv-RKSJ-H",
    "90ms-RKSJ-H", "90ms-RKSJ-V", "90pv-RKSJ-H",
    // 140
    "90msp-RKSJ-H", "90msp-RKSJ-V", "Add-RKSJ-H", "Add-RKSJ-V", "Ext-RKSJ-H", "Ext-RKSJ-V",
    "RKSJ-H", "RKSJ-V", "Hojo-EUC-H", "Hojo-EUC-V",
    // 150
    "KSC-EUC-H", "KSC-EUC-V", "KSCms-UHC-H", "KSCms-UHC-V", "KSCpc-EUC-H", "KSCpc-EUC-V",
    "KSC-Johab-H", "KSC-Johab-V", "Identity-H", "Identity-V",
    // 160
    "Unicode", "Adobe-Japan1", "Adobe-Japan2", "Adobe-Korea1", "Adobe-GB1", "Adobe-CNS1",
    "PDFDocEncoding", "CharProcs", "Courier", "Courier-Bold",
    // 170
    "Courier-Oblique", "Courier-BoldOblique", "Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
    "Helvetica-BoldOblique", "Symbol", "Times-Roman", "Times-Bold", "Times-Italic",
    // 180
    "Times-BoldItalic", "ZapfDingbats", "XObject", "Subtype", "Image", "Form", "FormType", "XUID",
    "Matrix", "FontBBox",
    // 190
    "FontMatrix", "DescendantFonts", "CIDMap", "CIDSystemInfo", "Ordering", "Registry",
    "Supplement", "CMapName", "CMapType", "CMapVersion",
    // 200
    "UseCMap", "usecmap", "UseMatrix", "WMode", "begincmap", "endcmap", "beginbfchar", "endbfchar",
    "beginbfrange", "endbfrange",
    // 210
    "begincidchar", "endcidchar", "begincidrange", "endcidrange", "begincodespacerange",
    "endcodespacerange", "beginnotdefchar", "endnotdefchar", "beginnotdefrange", "endnotdefrange",
    // 220
    "usefont", "DeviceGray", "DeviceRGB", "DeviceCMYK", "Indexed", ".notdef", ".null",
    "Differences", "ProcSet", "PDF",
    // 230
    "ImageB", "ImageC", "ImageI", "FontDescriptor", "FontName", "Flags", "W2", "DW", "DW2",
    "Widths",
    // 240
    "MissingWidth", "MissingW2", "StemV", "StemH", "CapHeight", "XHeight", "Ascent", "Descent",
    "Leading", "MaxWidth",
    // 250
    "AvgWidth", "ItalicAngle", "Info", "Panose", "FD", "Alphabetic", "HRoman", "Proportional",
    "Uncompressed", "K",
    // 260
    "EndOfLine", "EncodedByteAlign", "Columns", "Rows", "EndOfBlock", "BlackIs1", "Predictor",
    "Colors", "EarlyChange", "QFactor",
    // 270
    "HSamples", "VSamples", "ColorTransform", "Effort", "Encrypt", "Owner", "User", "Perms",
    "Standard", "PS",
    // 280
    "Level1", "Subtype2", "Action", "GoTo", "GoToR", "Launch", "FS", "Mac", "DOS", "Win",
    // 290
    "Thread", "CalGray", "CalRGB", "CalCMYK", "Lab", "Colorimetric", "Perceptual", "Saturation",
    "Gamma", "WhitePoint",
    // 300
    "BlackPoint", "Range", "DefaultGray", "DefaultRGB", "Linearized", "A", "B", "C", "CC", "CG",
    // 310
    "CR", "CS2", "E", "L", "M", "N", "O", "P", "S", "T",
    // 320
    "U", "V", "Annotation", "Bitmap", "Thumbnail", "Bookmark", "EditBookmark", "Hand", "Note",
    "Select",
    // 330
    "SelectVert", "Zoom", "ZoomIn", "ZoomOut", "Threads", "Core", "ZyroSupport", "Obx", "PDModel",
    "ZyroView",
    // 340
    "Macintosh", "ASCIIHexDecode", "AHx", "ASCII85Decode", "A85", "LZWDecode", "LZW", "DCTDecode",
    "DCT", "CCITTFaxDecode",
    // 350
    "CCF", "RunLengthDecode", "RL", "FlateDecode", "Fl", "All", "RTF", "Style", "CanEdit",
    "Product",
    // 360
    "Host", "PlugInFile", "BuiltIn", "SelectGraphics", "OTP", "space", "exclam", "quotedbl",
    "numbersign", "dollar",
    // 370
    "percent", "ampersand", "parenleft", "parenright", "plus", "comma", "period", "slash", "colon",
    "semicolon",
    // 380
    "less", "equal", "greater", "question", "at", "bracketleft", "braceright", "bar", "bullet",
    "florin",
    // 390
    "quotedblbase", "ellipsis", "perthousand", "quotedblleft", "emdash", "quotedblright", "endash",
    "trademark", "tilda", "exclamdown",
    // 400
    "cent", "sterling", "currency", "yen", "brokenbar", "section", "copyright", "ordfeminine",
    "registered", "guillemotleft",
    // 410
    "logicalnot", "degree", "plusminus", "twosuperior", "threesuperior", "paragraph",
    "periodcentered", "onesuperior", "ordmasculine", "onequarter",
    // 420
    "guillemotright", "onehalf", "threequarters", "questiondown", "multiply", "hyphen", "divide",
    "tilde", "asciitilde", "circumflex",
    // 430
    "asciicircum", "quoteleft", "underscore", "guilsinglleft", "quotesinglbase", "guilsinglright",
    "fraction", "asterisk", "backslash", "dagger",
    // 440
    "braceleft", "bracketright", "daggerdbl", "ExtGState", "Function", "SpotFunction",
    "TransferFunction", "Screen", "TintTransform", "Pattern",
    // 450
    "Separation", "Cyan", "Magenta", "Yellow", "Black", "Red", "Green", "Blue", "BitsPerSample",
    "Domain",
    // 460
    "Encode", "FunctionType", "Order", "Proc", "SA", "OP", "BG", "UCR", "TR", "HT",
    // 470
    "HTP", "Halftone", "HalftoneType", "HalftoneName", "ResourceName", "Frequency", "Angle",
    "AccurateScreens", "Default", "Xsquare",
    // 480
    "Ysquare", "CosineDot", "Cross", "Diamond", "DoubleDot", "Ellipse", "EllipseB", "EllipseC",
    "InvertedDoubleDot", "InvertedEllipseA",
    // 490
    "InvertedSimpleDot", "Line", "LineY", "Rhomboid", "Round", "SimpleDot", "Square", "Identity",
    "PatternType", "PaintType",
    // 500
    "TilingType", "XStep", "YStep", "Static", "OPI", "Version", "CropRect", "Overprint", "Tags",
    "1.3",
    // 510
    "CropFixed", "Position", "Comments", "Resolution", "ColorType", "Tint", "ImageType", "GrayMap",
    "Transparency", "2.0",
    // 520
    "Inks", "MainImage", "IncludedImageDimensions", "IncludedImageQuality", "PlateColor", "File",
    "Close", "endFileAccessGroup", "Save", "SaveAs",
    // 530
    "endSaveGroup", "Import", "Export", "endImportExportGroup", "DocInfo", "GeneralInfo",
    "endGeneralInfoGroup", "FontsInfo", "OpenInfo", "SecurityInfo",
    // 540
    "endDocInfoGroup", "Print", "PageSetup", "endPrintGroup", "RecentFile1", "endRecentFileGroup",
    "Quit", "Edit", "Undo", "endUndoGroup",
    // 550
    "Cut", "Copy", "Paste", "Clear", "SelectAll", "MyProperties", "endEditGroup", "Document",
    "CropPages", "RotatePages",
    // 560
    "endPageOpGroup", "InsertPages", "ExtractPages", "ReplacePages", "DeletePages",
    "endDocumentOpGroup", "Bookmarks", "NewBookmark", "SetBookmarkDest", "endBookmarkOpGroup",
    // 570
    "Thumbs", "CreateAllThumbs", "DeleteAllThumbs", "Notes", "ImportNotes", "ExportNotes",
    "endObjectsEditGroup", "endPropertiesGroup", "Properties", "Prefs",
    // 580
    "GeneralPrefs", "endGeneralPrefsGroup", "NotePrefs", "endPreferencesGroup", "View",
    "ActualSize", "FitPage", "FitWidth", "FitVisible", "endZoomTypeGroup",
    // 590
    "ZoomTo", "endZoomGroup", "FirstPage", "PrevPage", "NextPage", "LastPage", "GoToPage",
    "endPageNavGroup", "GoBack", "GoForward",
    // 600
    "endGoBackGroup", "endPageLayoutGroup", "ArticleThreads", "endArticlesGroup",
    "ShowInvisibleLinks", "endDisplayGroup", "PageOnly", "ShowBookmarks", "ShowThumbs", "Tools",
    // 610
    "endToolsGroup", "LinkFromText", "endActionGroup", "Find", "FindAgain", "endFindGroup",
    "Window", "ShowHideClipboard", "endShowHideGroup", "Cascade",
    // 620
    "TileHorizontal", "TileVertical", "CloseAll", "Help", "HelpContents", "HelpSearch",
    "endHelpContentsGroup", "HelpPlugIns", "endHelpPlugInsGroup", "HelpShortcuts",
    // 630
    "endHelpShortcutsGroup", "HelpTopics", "endHelpTopicsGroup", "HelpReference", "endHelpGroup",
    "endViewerGroup", "UsingViewer", "endUsingGroup", "About", "CloseBox",
    // 640
    "AnnotResizeBox", "SplitterBar", "DragButton", "SinglePage", "OneColumn", "TwoColumns",
    "PageLayout", "KioskOptions", "NoteTitle", "ButtonFace",
    // 650
    "DefaultNoteText", "ThumbBoxText", "System", "None", "AcroForm", "Highlight_K", "InvisibleRect",
    "MouseEnter_K", "X", "MouseDown_K",
    // 660
    "MouseUp_K", "AA", "AP", "AS", "Target_K", "Hide_K", "PageOpen_K", "PageClose_K", "NewWindow",
    "Di",
    // 670
    "Dm", "Motion_K", "Trans", "Dur", "Hid", "Replace_K", "Wipe", "Split", "Blinds", "Box",
    // 680
    "Glitter", "Dissolve", "Random", "Push", "Cover", "ViewerPreferences", "HideMenubar",
    "HideToolbar", "HideWindowUI", "DisableKeyboard",
    // 690
    "DisableFullscreen", "CenterWindow", "FitWindow", "TwoColumnLeft", "TwoColumnRight",
    "NonFullScreenPageMode",
};
