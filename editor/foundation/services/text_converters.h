#pragma once
// Import of word-processor documents through outside text converters, and the Open dialog's
// filter that offers the formats they read.
//
// No converter library is loaded on this platform: loading code found by a name pattern would
// run whatever lies in the folder. The probe therefore finds none, the filter offers pages and
// all files, and an import answers as it does without an installed converter.

// Finds the converters and builds the filter; the application calls it once at start-up.
void ScanTextConverters();
// Adds an extension (without the dot) unless the very same text is listed.
void AddConverterExtension(const char* extension);
// The listed extensions, in the order they were added.
unsigned long GetConverterExtensionCount();
const char* GetConverterExtension(unsigned long index);
// Builds the filter again from the listed extensions.
void BuildConverterFilter();
// Pairs of a description and a pattern list, each ended by "|"; null before the first build.
const char* GetConverterFilter();
// Frees the extensions and the filter; the application calls it at exit.
void FreeTextConverters();

// Converts the source document into the HTML file. A cancelled conversion clears cancelled;
// any other failure leaves it. Without converters there is nothing to recognise the source
// with, and the answer is false.
bool ImportWithConverter(const char* source, const char* html, int& cancelled);
