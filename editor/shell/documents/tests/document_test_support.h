/*
 * Gives each document test a fixture that starts the GUI application, installs a static icon set,
 * sends every alert into KeptAlerts instead of showing it, and makes a temporary folder named from
 * the fixture name and process id. TearDown removes the presenter, sets the current charset back
 * to Latin and deletes the folder.
 */
#pragma once
// What the document tests share: page services, alerts kept instead of shown, and a folder of
// their own that goes at the end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/foundation/services/alert.h"
#include "editor/model/elements/tests/square_icons.h"
#include "editor/model/fonts/script_system.h"

// One list serves the whole process; SetUp clears it, so each test sees only its own alerts.
inline std::vector<std::string>& KeptAlerts() {
    static std::vector<std::string> alerts;
    return alerts;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DocumentTest : public ::testing::Test {
protected:
    explicit DocumentTest(const char* name) : fName(name) {}
    void SetUp() override {
        static TSixteenSquareIcons icons;
        EnsureGuiApplication();
        TIconBitmapSource::Install(&icons);
        SetAlertPresenter([](const char* text, int, int, int) { KeptAlerts().push_back(text); });
        KeptAlerts().clear();
        folder = std::filesystem::temp_directory_path() / (fName + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        SetAlertPresenter(nullptr);
        SetCurrentCharset(kLatinCharset);
        std::error_code ignored;
        // Errors are ignored, so a folder that is already gone cannot fail the test.
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;

private:
    std::string fName;
};
