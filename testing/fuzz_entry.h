#pragma once
// The fuzz entry points linked into a program: each reader of outside input has one FuzzOne in
// a fuzz/ folder beside its code, registered here under its name, so that the replay test and
// the libFuzzer driver both find it.

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Which files of the outside corpus the replay mutates besides the entry's seeds.
enum class FuzzCorpus {
    kNone,        // the seeds only
    kPdfFiles,    // every PDF file whole
    kPdfObjects,  // the text of each indirect object of every PDF, from its label
    kPdfStreams,  // the data of each stream whose only filter is the entry's filter
    kFiles,       // every file whose name ends with the entry's filter (".gif"), whole
};

struct FuzzEntry {
    const char* name;  // the file is <name>_fuzz.cpp; its seeds are in fuzz/seeds/<name>/
    int (*one)(const uint8_t* data, size_t size);
    FuzzCorpus corpus = FuzzCorpus::kNone;
    const char* filter = nullptr;  // for kPdfStreams: the filter's name, such as "FlateDecode";
                                   // for kFiles: the end of the file names
    size_t header = 0;             // bytes of parameters the entry reads before the data; a
                                   // corpus stream is given that many zero bytes first
    int corpusMutations = 0;       // mutants of the corpus inputs run; 0 for the usual number
};

inline std::vector<FuzzEntry>& FuzzEntries() {
    static std::vector<FuzzEntry> entries;
    return entries;
}

struct FuzzRegistration {
    explicit FuzzRegistration(const FuzzEntry& entry) { FuzzEntries().push_back(entry); }
};

// Registers the FuzzOne of the enclosing namespace: FUZZ_ENTRY("flate", FuzzCorpus::kPdfStreams, ...).
#define FUZZ_ENTRY(name, ...) \
    const FuzzRegistration kFuzzRegistration{FuzzEntry{name, FuzzOne, __VA_ARGS__}}
