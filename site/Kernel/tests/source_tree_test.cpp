// The oracle and peer scripts that the site core's tests and benchmarks run are found from any
// working folder, not only from the checkout's root.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "testing/source_tree.h"

TEST(SourceTreeTest, ScriptsAreFoundFromAnyWorkingFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    ASSERT_EQ(chdir("/"), 0);
    for (const char* script : {"site/Kernel/tests/oracle/site_links.py", "site/Kernel/bench/urljoin_timing.py",
                               "editor/foundation/urls/bench/urljoin_peer.py"})
        EXPECT_TRUE(std::filesystem::is_regular_file(SourcePath(script))) << script;
    std::filesystem::current_path(before);
}
