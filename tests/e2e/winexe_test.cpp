// driftwell.exe as Windows shows it, read back from the cross-built file by tools
// that know nothing of how it was made: its icons (wrestool and icotool, from
// Debian's icoutils, and ImageMagick), its version details (MinGW's windres, which
// decompiles them into a resource script) and its manifest (wrestool, xmllint).
// Run by the Windows build's CTest (tools/windows), with
//   DRIFTWELL_PROGRAM   the driftwell.exe to read
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "images/icon.h"
#include "tests/window/xvfb.h"

namespace {
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// `s` as one word of a shell command (no single quotes in it, as in build paths).
std::string word(const std::string& s) {
    return "'" + s + "'";
}

class WindowsExe : public ::testing::Test {
protected:
    void SetUp() override {
        const char* exe = std::getenv("DRIFTWELL_PROGRAM");
        ASSERT_TRUE(exe && *exe) << "DRIFTWELL_PROGRAM must name driftwell.exe";
        exe_ = exe;
        ASSERT_TRUE(fs::is_regular_file(exe_)) << exe_;
        for (const char* tool :
             {"wrestool", "icotool", "convert", "xmllint", "x86_64-w64-mingw32-windres"}) {
            ASSERT_TRUE(installed(tool)) << tool << " is not installed (tools/deps test "
                                         << "installs icoutils, imagemagick, libxml2-utils "
                                         << "and MinGW-w64)";
        }
        dir_ = fs::temp_directory_path() / ("driftwell-winexe-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    /// Runs `cmd`, failing the test unless it exits with status 0; its output.
    std::string run(const std::string& cmd) {
        int status = 0;
        const std::string out = sh(cmd + " 2>&1", &status);
        EXPECT_EQ(status, 0) << cmd << ":\n" << out;
        return out;
    }

    fs::path exe_;
    fs::path dir_;  ///< scratch, removed after the test
};

TEST_F(WindowsExe, ItsIconHoldsEverySizeWindowsAsksForDrawnFromTheDesign) {
    // The first icon group, the one Explorer shows, as an .ico file.
    const fs::path ico = dir_ / "driftwell.ico";
    run("wrestool -x --type=14 --name=1 -o " + word(ico.string()) + " " + word(exe_.string()));
    ASSERT_TRUE(fs::exists(ico));

    // Exactly these sizes, each with 8-bit alpha.
    std::set<int> sizes;
    std::istringstream list(run("icotool -l " + word(ico.string())));
    for (std::string line; std::getline(list, line);) {
        int w = 0, h = 0, depth = 0;
        ASSERT_EQ(
            std::sscanf(line.c_str(), "--icon --index=%*d --width=%d --height=%d --bit-depth=%d",
                        &w, &h, &depth),
            3)
            << line;
        EXPECT_EQ(w, h) << line;
        EXPECT_EQ(depth, 32) << line;
        EXPECT_TRUE(sizes.insert(w).second) << "twice: " << line;
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));

    // Each is the design drawn at its size, the 64 px one the very picture the
    // window's icon is. An .ico keeps 32-bit pixels as they are, so they are
    // compared exactly: all of the alpha, and the colour wherever it shows.
    run("icotool -x -o " + word(dir_.string()) + " " + word(ico.string()));
    for (const int size : sizes) {
        SCOPED_TRACE("at " + std::to_string(size) + " px");
        const std::string name = std::to_string(size) + "x" + std::to_string(size) + "x32";
        fs::path png;
        for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().extension() == ".png" && e.path().stem().string().ends_with("_" + name))
                png = e.path();
        }
        ASSERT_FALSE(png.empty()) << "icotool wrote no picture of " << name;
        const fs::path raw = dir_ / (name + ".rgba");
        run("convert " + word(png.string()) + " -depth 8 " + word("rgba:" + raw.string()));
        const std::string got = slurp(raw);
        const image want = iconimage(size);
        ASSERT_EQ(got.size(), want.rgba.size());
        long differ = 0;
        for (std::size_t i = 0; i < got.size(); i += 4) {
            const int a = want.rgba[i + 3];
            bool same = static_cast<std::uint8_t>(got[i + 3]) == a;
            for (std::size_t c = 0; c < 3 && a > 0; ++c)
                same = same && static_cast<std::uint8_t>(got[i + c]) == want.rgba[i + c];
            differ += !same;
        }
        EXPECT_EQ(differ, 0) << "pixels unlike the design";
    }
}

TEST_F(WindowsExe, ItsDetailsNameDriftwellAndTheProjectsVersion) {
    // windres writes the resources back as a resource script; the version
    // information is the block after "VERSIONINFO".
    const fs::path rc = dir_ / "driftwell.rc";
    run("x86_64-w64-mingw32-windres -i " + word(exe_.string()) + " -O rc -o " + word(rc.string()));
    const std::string script = slurp(rc);
    const std::size_t at = script.find("VERSIONINFO");
    ASSERT_NE(at, std::string::npos) << "no version information";
    const std::string info = script.substr(at);

    // The numbers Explorer's Details shows as the file version, and the strings.
    std::string numbers = DRIFTWELL_VERSION;  // "a.b.c" -> "a, b, c, 0"
    for (std::size_t dot; (dot = numbers.find('.')) != std::string::npos;)
        numbers.replace(dot, 1, ", ");
    numbers += ", 0";
    EXPECT_NE(info.find("FILEVERSION " + numbers + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("PRODUCTVERSION " + numbers + "\n"), std::string::npos) << info;
    const std::map<std::string, std::string> values = {
        {"ProductName", "Driftwell"},          {"FileDescription", "Driftwell"},
        {"CompanyName", DRIFTWELL_VENDOR},     {"FileVersion", DRIFTWELL_VERSION},
        {"ProductVersion", DRIFTWELL_VERSION}, {"OriginalFilename", "driftwell.exe"},
    };
    for (const auto& [name, value] : values) {
        EXPECT_NE(info.find("VALUE \"" + name + "\", \"" + value + "\"\n"), std::string::npos)
            << name << " is not \"" << value << "\":\n"
            << info;
    }
}

TEST_F(WindowsExe, ItsManifestNamesWindows10AndMakesItPerMonitorDpiAware) {
    const fs::path manifest = dir_ / "driftwell.manifest";
    run("wrestool -x --raw --type=24 --name=1 -o " + word(manifest.string()) + " " +
        word(exe_.string()));
    // Windows refuses to start a program whose manifest is not well-formed XML.
    run("xmllint --noout " + word(manifest.string()));
    const std::string xml = slurp(manifest);
    for (const char* want : {
             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // Windows 10, 11
             // Per-monitor v2 first, then v1 for Windows 10 1607 and 8.1.
             "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
             "true/pm</dpiAware>",
             "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
             "PerMonitorV2, PerMonitor</dpiAwareness>",
             "<requestedExecutionLevel level=\"asInvoker\"",
         }) {
        EXPECT_NE(xml.find(want), std::string::npos) << "no " << want << " in\n" << xml;
    }
}

}  // namespace
