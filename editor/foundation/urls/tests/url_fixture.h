#pragma once
// Every URL test starts with empty URL and handle tables and tears them down as the program
// does at exit.

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"

class URLTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TURLHandle::NukeTable();
        TURL::Done();
    }

    static std::string Text(const char* answer) { return answer ? answer : "(null)"; }
};
