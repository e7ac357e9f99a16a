// Start-up's move into the program's own folder. This test program is built into
// a folder whose name has a space and letters outside ASCII and any one code page,
// and again into one far longer than MAX_PATH, so the name must travel whole
// through the system's calls.
#include "startdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string text(const fs::path& p) {
    const std::u8string s = p.u8string();
    return {s.begin(), s.end()};
}

/// The first line of the file, or "(none)" when it cannot be opened.
std::string firstline(const fs::path& p) {
    std::ifstream in(p);
    std::string line = "(none)";
    if (in) std::getline(in, line);
    return line;
}

// The program finds its sprite by its bare name, so that is what is checked: a
// file put beside this program opens by its bare name once startdir() has run.
TEST(Startdir, MovesToTheProgramsFolderFromAnother) {
    // The build names the folder as the build machine sees it; made absolute here,
    // before moving, it also gets its drive letter when that machine's folders are
    // seen through one (under Wine).
    const fs::path home = fs::absolute(fs::path{std::u8string{DRIFTWELL_TEST_FOLDER}});
    const fs::path name = "startdir-marker.txt";
    const std::string mark = text(home);
    std::ofstream(home / name) << mark << '\n';
    ASSERT_EQ(firstline(home / name), mark);

    const fs::path before = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    ASSERT_EQ(firstline(name), "(none)") << "the marker must not be found from elsewhere";

    EXPECT_TRUE(startdir());
    EXPECT_EQ(firstline(name), mark);
    // Started from the folder it is in, it stays there.
    EXPECT_TRUE(startdir());
    EXPECT_EQ(firstline(name), mark);

    fs::current_path(before);
    fs::remove(home / name);
}

}  // namespace
