#pragma once
// The URW base-35 fonts that stand for the 14 standard fonts (Debian fonts-urw-base35), whose
// AFM files the font tests read as the oracle of the standard widths.

#include <utility>

constexpr const char* kUrwAfmFolder = "/usr/share/fonts/type1/urw-base35/";

inline constexpr std::pair<const char*, const char*> kStandard[] = {
    {"Courier", "NimbusMonoPS-Regular"},      {"Courier-Oblique", "NimbusMonoPS-Italic"},
    {"Courier-Bold", "NimbusMonoPS-Bold"},    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"Helvetica", "NimbusSans-Regular"},      {"Helvetica-Oblique", "NimbusSans-Italic"},
    {"Helvetica-Bold", "NimbusSans-Bold"},    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Times-Roman", "NimbusRoman-Regular"},   {"Times-Italic", "NimbusRoman-Italic"},
    {"Times-Bold", "NimbusRoman-Bold"},       {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"Symbol", "StandardSymbolsPS"},          {"ZapfDingbats", "D050000L"},
};
