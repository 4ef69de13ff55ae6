/*
 * Keeps every shell resource id in one X-macro list per kind: texts, menus, accelerator tables
 * without a menu, tool bars and main-menu commands. Each list expands twice, once into the unnamed
 * enum below and once, in the resource test, into tables of names and numbers. A new resource
 * needs one line in the right list to get both a constant and a check. The same number may serve
 * two kinds, as 451 does for the main frame's menu and its tool bar, because each kind is looked
 * up separately. The last enum holds command ranges the menus fill at run time.
 */
#pragma once
// The resource ids of the application shell, each named once: the texts, menus, accelerator
// tables and tool bars it loads from ZQLocal, and the commands its menus carry. Each list
// expands into named constants here and into the walk that checks every id resolves.

// Strings: X(name, id).
#define TESSARY_SHELL_STRINGS(X)                 \
    X(kSaveBeforeSwitchString, 8)                \
    X(kInspectorTitleString, 102)                \
    X(kNoBrowserString, 111)                     \
    X(kColorPanelTitleString, 119)               \
    X(kInterfaceFontString, 128)                 \
    X(kPaletteFailedString, 198)                 \
    X(kSpecialCharacterString, 206)              \
    X(kMainWindowTitleString, 312)               \
    X(kPasteboardTitleString, 314)               \
    X(kProgramPathValueString, 329)              \
    X(kProgramPathKeyString, 330)                \
    X(kProgramFileString, 331)                   \
    X(kRegistryKeyString, 337)                   \
    X(kShowInspectorString, 751)                 \
    X(kHideInspectorString, 752)                 \
    X(kShowColorPanelString, 753)                \
    X(kHideColorPanelString, 754)                \
    X(kShowPasteboardString, 755)                \
    X(kHidePasteboardString, 756)                \
    X(kTooManyWindowsString, 382)                \
    X(kChooseSiteFolderString, 459)              \
    X(kMoreItemString, 549)                      \
    X(kObjectServicesString, 604)                \
    X(kFileNotOpenedString, 618)                 \
    X(kHandOverQuestionString, 691)              \
    X(kChooseSitePromptString, 702)              \
    X(kRecentSitePromptString, 703)              \
    X(kServerPromptString, 704)                  \
    X(kFramesEditorOpenString, 715)              \
    X(kShowSitePaneString, 719)                  \
    X(kHideSitePaneString, 720)                  \
    X(kApplicationTitleString, 57344)            \
    X(kSaveBeforeReloadString, 57608)

// Menus with their accelerator tables: X(name, id).
#define TESSARY_SHELL_MENUS(X) \
    X(kPageMenu, 446)          \
    X(kImageMenu, 450)         \
    X(kMainFrameResource, 451)

// Accelerator tables without a menu: X(name, id).
#define TESSARY_SHELL_ACCELERATORS(X) X(kDialogBarAccelerators, 441)

// Tool bars: X(name, id).
#define TESSARY_SHELL_TOOLBARS(X) X(kMainFrameToolBar, 451)

// Commands the main frame's menu carries: X(name, id).
#define TESSARY_MAIN_MENU_COMMANDS(X)      \
    X(ID_FILE_NEW, 57600)                  \
    X(ID_FILE_OPEN, 57601)                 \
    X(ID_FILE_PRINT_SETUP, 57606)          \
    X(ID_FILE_MRU_FILE1, 57616)            \
    X(ID_APP_ABOUT, 57664)                 \
    X(ID_APP_EXIT, 57665)                  \
    X(ID_EDIT_COPY, 57634)                 \
    X(ID_EDIT_CUT, 57635)                  \
    X(ID_EDIT_PASTE, 57637)                \
    X(kSelectAllCommand, 40029)            \
    X(kSaveAllCommand, 40043)              \
    X(kPreferencesCommand, 40027)          \
    X(kCloseAllCommand, 40219)             \
    X(kToggleInspectorCommand, 40220)      \
    X(kToggleColorPanelCommand, 40217)     \
    X(kTogglePasteboardCommand, 40221)     \
    X(kHomePageCommand, 40132)             \
    X(kJavaConsoleCommand, 40393)          \
    X(kSiteSpellingCommand, 40133)         \
    X(kFindNextCommand, 40134)             \
    X(kSiteFindCommand, 40135)             \
    X(kReplaceCommand, 40136)              \
    X(kReplaceAllCommand, 40137)           \
    X(kReplaceAndFindCommand, 40138)       \
    X(kHelpContentsCommand, 41373)         \
    X(kHelpSearchCommand, 41377)           \
    X(kHelpFindCommand, 41374)             \
    X(kHelpOnHelpCommand, 41376)           \
    X(kWebHelpPlaceholder, 14999)          \
    X(kReloadSiteCommand, 40223)           \
    X(kUploadSiteCommand, 40225)           \
    X(kUploadServersCommand, 40226)        \
    X(kCloseSiteCommand, 40227)            \
    X(kNewSiteFromServerCommand, 40228)    \
    X(kVerifyLinksCommand, 40229)          \
    X(kSiteStatisticsCommand, 40243)       \
    X(kGatherFilesCommand, 40245)          \
    X(kEditUploadServerCommand, 40376)     \
    X(kChooseUploadServerCommand, 40377)   \
    X(kUploadQueueCommand, 40411)          \
    X(kSiteMenuPlaceholder, 40412)         \
    X(kServerMenuPlaceholder, 40417)       \
    X(kSiteDisplayFirstCommand, 40428)     \
    X(kSiteDisplaySecondCommand, 40429)    \
    X(kSiteDisplayThirdCommand, 40430)     \
    X(kSiteSubModeFirstCommand, 41384)     \
    X(kSiteSubModeSecondCommand, 41385)    \
    X(kSiteSubModeThirdCommand, 41386)     \
    X(kSiteWindowFocusCommand, 41391)      \
    X(kSitePaneCommand, 41392)

// Each X entry becomes "name = id,", so all five lists join into one enumerator list; the comma
// after the last entry is allowed in C++.
#define TESSARY_SHELL_ENUM_ENTRY(name, id) name = id,
// Unscoped, so every name is usable as a plain unsigned id; an enumerator name may appear only
// once across all five lists.
enum : unsigned {
    TESSARY_SHELL_STRINGS(TESSARY_SHELL_ENUM_ENTRY)
    TESSARY_SHELL_MENUS(TESSARY_SHELL_ENUM_ENTRY)
    TESSARY_SHELL_ACCELERATORS(TESSARY_SHELL_ENUM_ENTRY)
    TESSARY_SHELL_TOOLBARS(TESSARY_SHELL_ENUM_ENTRY)
    TESSARY_MAIN_MENU_COMMANDS(TESSARY_SHELL_ENUM_ENTRY)
};
#undef TESSARY_SHELL_ENUM_ENTRY

// Ranges of commands the menus grow at run time.
enum : unsigned {
    // The switch-to range covers 26 ids, 20000 to 20025 inclusive.
    kSwitchToFirstCommand = 20000,
    kSwitchToLastCommand = 20025,
    // The server-menu range starts right after the switch-to range and covers 51 ids, so widening
    // the first range means moving this one.
    kServerMenuFirstCommand = 20026,
    kServerMenuLastCommand = 20076,
    // With ID_FILE_MRU_FILE1 at 57616, the recent-file range runs to 57631 and spans 16 ids.
    ID_FILE_MRU_LAST = 57631,
};
