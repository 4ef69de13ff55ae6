// The fuzz entries of this test binary's subsystem (TESSARY_FUZZ_ROOT, from the repo root) as
// tests: their seeds replayed, then a seeded mutator run over the seeds and over the outside
// corpus through each, so that every run of the tests fuzzes a little without a fuzzer.

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/corpus.h"
#include "testing/fuzz_entry.h"
#include "testing/fuzz_mutator.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

// Entries show as their names in the test list.
void PrintTo(const FuzzEntry& entry, std::ostream* out) { *out << entry.name; }

namespace {

namespace fs = std::filesystem;

constexpr int kSeedMutations = 1500;
constexpr int kCorpusMutations = 500;
constexpr size_t kMaxInput = 1 << 16;  // corpus pieces above this are left out, mutants cut
constexpr uintmax_t kMaxCorpusFile = 128 << 10;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The topic folders of the subsystem, and the subsystem itself, that may hold a fuzz/ folder.
std::vector<fs::path> FuzzFolders() {
    std::vector<fs::path> folders;
    const fs::path root = TESSARY_FUZZ_ROOT;
    if (fs::is_directory(root / "fuzz"))
        folders.push_back(root / "fuzz");
    for (const auto& topic : fs::directory_iterator(root)) {
        if (fs::is_directory(topic.path() / "fuzz"))
            folders.push_back(topic.path() / "fuzz");
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::vector<std::string> SeedsOf(const std::string& name) {
    std::vector<std::string> seeds;
    for (const fs::path& folder : FuzzFolders()) {
        const fs::path dir = folder / "seeds" / name;
        if (!fs::is_directory(dir))
            continue;
        std::vector<fs::path> files;
        for (const auto& file : fs::directory_iterator(dir))
            files.push_back(file.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            seeds.push_back(ReadFile(file));
    }
    return seeds;
}

std::vector<FuzzEntry> SortedEntries() {
    std::vector<FuzzEntry> entries = FuzzEntries();
    std::sort(entries.begin(), entries.end(),
              [](const FuzzEntry& a, const FuzzEntry& b) { return std::string(a.name) < b.name; });
    return entries;
}

// Where each indirect object's label ("12 0 obj") begins in a PDF's bytes.
std::vector<size_t> ObjectStarts(const std::string& pdf) {
    std::vector<size_t> starts;
    for (size_t at = pdf.find(" obj"); at != std::string::npos; at = pdf.find(" obj", at + 4)) {
        size_t p = at;
        for (int numbers = 0; numbers < 2; ++numbers) {
            size_t digits = p;
            while (digits > 0 && isdigit(static_cast<unsigned char>(pdf[digits - 1])))
                --digits;
            if (digits == p)
                break;
            p = digits;
            if (numbers == 0) {
                if (p == 0 || pdf[p - 1] != ' ')
                    break;
                --p;
            } else if (p == 0 || pdf[p - 1] == '\n' || pdf[p - 1] == '\r') {
                starts.push_back(p);
            }
        }
    }
    return starts;
}

// The data of a stream object whose only filter is the named one; empty when none.
std::string StreamData(const std::string& object, const std::string& filter) {
    const size_t keyword = object.find("stream");
    if (keyword == std::string::npos)
        return {};
    const std::string dict = object.substr(0, keyword);
    const size_t key = dict.find("/Filter");
    if (key == std::string::npos)
        return {};
    size_t value = dict.find_first_not_of(" \r\n", key + 7);
    bool bracket = value != std::string::npos && dict[value] == '[';
    if (bracket)
        value = dict.find_first_not_of(" \r\n", value + 1);
    const std::string name = "/" + filter;
    if (value == std::string::npos || dict.compare(value, name.size(), name) != 0)
        return {};
    const size_t after = dict.find_first_not_of(" \r\n", value + name.size());
    if (bracket && (after == std::string::npos || dict[after] != ']'))
        return {};
    size_t data = keyword + 6;
    if (object.compare(data, 2, "\r\n") == 0)
        data += 2;
    else if (data < object.size() && object[data] == '\n')
        ++data;
    const size_t end = object.find("endstream", data);
    return end == std::string::npos ? std::string() : object.substr(data, end - data);
}

// The corpus inputs of an entry: its PDFs whole, the text of each object, or the data of each
// stream of its filter (after the entry's parameter bytes, all zero).
std::vector<std::string> CorpusInputs(const FuzzEntry& entry) {
    std::vector<std::string> inputs;
    if (entry.corpus == FuzzCorpus::kNone)
        return inputs;
    if (entry.corpus == FuzzCorpus::kFiles) {
        std::vector<fs::path> files;
        for (const auto& file : fs::recursive_directory_iterator(CorpusRoot())) {
            if (file.is_regular_file() && file.path().string().ends_with(entry.filter) &&
                file.file_size() <= kMaxCorpusFile)
                files.push_back(file.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files)
            inputs.push_back(ReadFile(path));
        return inputs;
    }
    std::vector<fs::path> pdfs;
    for (const auto& file : fs::recursive_directory_iterator(CorpusRoot())) {
        if (file.path().extension() == ".pdf" && file.file_size() <= kMaxCorpusFile)
            pdfs.push_back(file.path());
    }
    std::sort(pdfs.begin(), pdfs.end());
    for (const fs::path& path : pdfs) {
        const std::string pdf = ReadFile(path);
        if (entry.corpus == FuzzCorpus::kPdfFiles) {
            inputs.push_back(pdf);
            continue;
        }
        const std::vector<size_t> starts = ObjectStarts(pdf);
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t end = i + 1 < starts.size() ? starts[i + 1] : pdf.size();
            const std::string object = pdf.substr(starts[i], end - starts[i]);
            std::string input = entry.corpus == FuzzCorpus::kPdfObjects ? object : StreamData(object, entry.filter);
            if (input.empty() || input.size() > kMaxInput)
                continue;
            if (entry.corpus == FuzzCorpus::kPdfStreams)
                input.insert(0, entry.header, '\0');
            inputs.push_back(input);
        }
    }
    return inputs;
}

// The input being run, written out when a sanitizer ends the process on it.
const FuzzEntry* gRunning = nullptr;
const std::string* gInput = nullptr;

void WriteCrashInput() {
    if (gRunning == nullptr || gInput == nullptr)
        return;
    const char* tmp = getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-crash-" + gRunning->name;
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(gInput->data(), 1, gInput->size(), f);
        fclose(f);
        fprintf(stderr, "fuzz entry %s failed on the input written to %s (run it again with scripts/fuzz's "
                "build: build-fuzz/bin/fuzz_%s %s)\n", gRunning->name, path.c_str(), gRunning->name, path.c_str());
    }
}

// An input that runs longer than this hangs (no entry needs a second for 64 KB, even under the
// sanitizers on a busy machine): the replay writes it out and ends, where it would stall.
std::atomic<int> gSecondsPerInput{30};
// When the input at hand began, in steady-clock ticks; 0 between inputs.
std::atomic<int64_t> gInputStarted{0};

int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

void StartWatchdog() {
    static std::once_flag started;
    std::call_once(started, [] {
        std::thread([] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const int64_t started = gInputStarted.load();
                const auto limit = std::chrono::seconds(gSecondsPerInput.load());
                if (started == 0 || Now() - started < std::chrono::steady_clock::duration(limit).count())
                    continue;
                fprintf(stderr, "fuzz entry %s ran longer than %d s on one input\n", gRunning ? gRunning->name : "?",
                        gSecondsPerInput.load());
                WriteCrashInput();
                std::abort();
            }
        }).detach();
    });
}

void RunOne(const FuzzEntry& entry, const std::string& input) {
    StartWatchdog();
    gRunning = &entry;
    gInput = &input;
    gInputStarted = Now();
    EXPECT_EQ(entry.one(reinterpret_cast<const uint8_t*>(input.data()), input.size()), 0) << entry.name;
    gInputStarted = 0;
    gRunning = nullptr;
    gInput = nullptr;
}

// Runs the inputs, then as many mutants of them, seeded by the entry's name.
void RunMutated(const FuzzEntry& entry, const std::vector<std::string>& inputs, int mutations) {
    for (const std::string& input : inputs)
        RunOne(entry, input);
    if (inputs.empty())
        return;
    uint32_t seed = 2166136261u;
    for (const char* c = entry.name; *c; ++c)
        seed = (seed ^ static_cast<uint8_t>(*c)) * 16777619u;
    FuzzMutator mutator(seed);
    for (int i = 0; i < mutations; ++i) {
        const std::string& a = inputs[mutator.Below(inputs.size())];
        const std::string& b = inputs[mutator.Below(inputs.size())];
        RunOne(entry, mutator.Mutate(a, b, kMaxInput));
    }
}

void InstallCrashWriter() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(WriteCrashInput);
#endif
}

class FuzzReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallCrashWriter(); }
};

TEST_F(FuzzReplay, EveryEntryFileIsRegisteredAndHasSeeds) {
    std::set<std::string> files;
    for (const fs::path& folder : FuzzFolders()) {
        for (const auto& file : fs::directory_iterator(folder)) {
            const std::string stem = file.path().stem().string();
            if (file.path().extension() == ".cpp" && stem.size() > 5 && stem.ends_with("_fuzz"))
                files.insert(stem.substr(0, stem.size() - 5));
        }
    }
    std::set<std::string> registered;
    for (const FuzzEntry& entry : SortedEntries()) {
        EXPECT_TRUE(registered.insert(entry.name).second) << "registered twice: " << entry.name;
        EXPECT_FALSE(SeedsOf(entry.name).empty()) << "no seeds in fuzz/seeds/" << entry.name;
        EXPECT_EQ(entry.corpus == FuzzCorpus::kPdfStreams || entry.corpus == FuzzCorpus::kFiles,
                  entry.filter != nullptr) << entry.name;
    }
    EXPECT_FALSE(files.empty());
    EXPECT_EQ(files, registered) << "each fuzz/<name>_fuzz.cpp registers FUZZ_ENTRY(\"<name>\")";
}

// One test per entry, so that the entries replay side by side.
class FuzzEntryReplay : public ::testing::TestWithParam<FuzzEntry> {
protected:
    static void SetUpTestSuite() { InstallCrashWriter(); }
};

std::vector<FuzzEntry> CorpusEntries() {
    std::vector<FuzzEntry> entries;
    for (const FuzzEntry& entry : SortedEntries()) {
        if (entry.corpus != FuzzCorpus::kNone)
            entries.push_back(entry);
    }
    return entries;
}

std::string EntryName(const ::testing::TestParamInfo<FuzzEntry>& info) { return info.param.name; }

TEST_P(FuzzEntryReplay, SeedsAndTheirMutants) {
    RunMutated(GetParam(), SeedsOf(GetParam().name), kSeedMutations);
}

INSTANTIATE_TEST_SUITE_P(Entries, FuzzEntryReplay, ::testing::ValuesIn(SortedEntries()), EntryName);

using FuzzCorpusReplay = FuzzEntryReplay;

TEST_P(FuzzCorpusReplay, CorpusFilesAndTheirMutants) {
    SKIP_WITHOUT_CORPUS();
    const FuzzEntry& entry = GetParam();
    RunMutated(entry, CorpusInputs(entry), entry.corpusMutations > 0 ? entry.corpusMutations : kCorpusMutations);
}

// A filter's entry may find no stream of its own in the corpus, but the corpus feeds some entry.
TEST_F(FuzzReplay, TheCorpusFeedsItsEntries) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<FuzzEntry> entries = CorpusEntries();
    EXPECT_TRUE(entries.empty() || std::any_of(entries.begin(), entries.end(), [](const FuzzEntry& entry) {
                    return !CorpusInputs(entry).empty();
                })) << "the corpus gave no input to the entries that take it";
}

INSTANTIATE_TEST_SUITE_P(Entries, FuzzCorpusReplay, ::testing::ValuesIn(CorpusEntries()), EntryName);

// An entry that never ends on an input fails the replay within the time limit.
int Hang(const uint8_t*, size_t) {
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(FuzzReplayDeathTest, AHangingInputEndsTheReplay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FuzzEntry hanging{"hanging", Hang};
    EXPECT_DEATH(
        {
            gSecondsPerInput = 1;
            RunOne(hanging, "x");
        },
        "hanging ran longer than 1 s");
}
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzEntryReplay);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzCorpusReplay);

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// UBSan ends the process without the death callback; it calls this hook on each report.
extern "C" __attribute__((visibility("default"))) void __ubsan_on_report() { WriteCrashInput(); }
#endif
