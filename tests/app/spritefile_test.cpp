// Loading the sprite file from whatever lies under its name: only a regular file
// of a sane size is read, nothing blocks, and every refusal says why. Windows has
// its own reading (std::filesystem and fopen, with no FIFOs or devices to meet),
// which takes the name in narrow characters, not wide ones: enough for the
// program, which asks only for "blob.bmp" in its own folder, entered at start-up
// with wide-character calls.
// The cases made with POSIX calls (links, FIFOs, sockets, devices, modes) are for
// the others only.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "images/bmp.h"

namespace {
namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

/// The committed sprite: a 32 x 32, 24-bit file.
bytes sprite() {
    std::ifstream in(DRIFTWELL_SOURCE_DIR "/assets/blob.bmp", std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void poke32(bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

long processid() {
#ifdef _WIN32
    return _getpid();
#else
    return getpid();
#endif
}

class SpriteFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("driftwell-sprite-" + std::to_string(processid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_EQ(sprite().size(), 14u + 40u + 32u * 32u * 3u);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }

    std::string put(const std::string& name, const bytes& b) const {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p.string();
    }

    fs::path dir;
};

TEST_F(SpriteFile, ReadsARegularFileAndOneThroughALink) {
    const std::string file = put("blob.bmp", sprite());
    std::string why = "untouched";
    const auto img = loadbmp(file, &why);
    ASSERT_TRUE(img) << why;
    EXPECT_EQ(img->w, 32);
    EXPECT_EQ(img->h, 32);
    EXPECT_EQ(why, "untouched");

#ifndef _WIN32
    fs::create_symlink(file, dir / "link.bmp");
    const auto linked = loadbmp((dir / "link.bmp").string());
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->rgba, img->rgba);
#endif
}

// Bytes that a reading in text mode would change or stop at: CR LF pairs (made
// LF), a lone LF, and Ctrl-Z (the end of a text file on Windows).
TEST_F(SpriteFile, ReadsEveryByteAsItIs) {
    bytes b = sprite();
    const bytes awkward = {0x0D, 0x0A, 0x1A, 0x0A, 0x0D, 0x0D, 0x0A, 0x1A, 0x00, 0x1A};
    const std::size_t pixels = 14 + 40;
    for (std::size_t i = pixels; i + awkward.size() <= b.size(); i += 97) {
        std::copy(awkward.begin(), awkward.end(), b.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::optional<image> want = readbmp(b);
    ASSERT_TRUE(want);
    mask(*want);
    std::string why;
    const auto got = loadbmp(put("awkward.bmp", b), &why);
    ASSERT_TRUE(got) << why;
    EXPECT_EQ(got->rgba, want->rgba);
}

TEST_F(SpriteFile, RefusesWhatIsNoUsableFileAndSaysWhy) {
    const auto spoilt = [](std::function<void(bytes&)> change) {
        bytes b = sprite();
        change(b);
        return b;
    };
    struct refusal {
        const char* what;
        std::function<std::string()> make;  ///< the path to load
        const char* reason;                 ///< the reason begins with this
    };
    const std::vector<refusal> cases = {
        {"missing", [&] { return (dir / "absent.bmp").string(); }, "missing"},
        {"a directory",
         [&] {
             fs::create_directory(dir / "blob.bmp");
             return (dir / "blob.bmp").string();
         },
         "a directory"},
#ifndef _WIN32
        {"a dangling link",
         [&] {
             fs::create_symlink(dir / "gone.bmp", dir / "dangling.bmp");
             return (dir / "dangling.bmp").string();
         },
         "a dangling link"},
        {"a link to itself",
         [&] {
             fs::create_symlink(dir / "loop.bmp", dir / "loop.bmp");
             return (dir / "loop.bmp").string();
         },
         "a link that loops"},
        {"/dev/zero", [] { return std::string("/dev/zero"); }, "a character device"},
        {"/dev/urandom", [] { return std::string("/dev/urandom"); }, "a character device"},
        {"a link to /dev/zero",
         [&] {
             fs::create_symlink("/dev/zero", dir / "zero.bmp");
             return (dir / "zero.bmp").string();
         },
         "a character device"},
        {"a socket",
         [&] {
             const std::string path = (dir / "socket.bmp").string();
             const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
             EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0)
                 << std::strerror(errno);
             close(fd);  // the socket file stays
             return path;
         },
         "a socket"},
#endif
        {"larger than any sprite (sparse)",
         [&] {
             const std::string path = put("huge.bmp", sprite());
             fs::resize_file(path, std::uintmax_t{300} << 20);
             return path;
         },
         "too large: 314572800 bytes"},
        {"empty", [&] { return put("empty.bmp", {}); }, "empty"},
        {"text",
         [&] {
             return put("text.bmp", {'h', 'e', 'l', 'l', 'o', '\n'});
         },
         "not a BMP file"},
        {"cut in the headers",
         [&] { return put("cut.bmp", spoilt([](bytes& b) { b.resize(30); })); },
         "truncated: 30 bytes"},
        {"cut in the pixel rows",
         [&] { return put("cut.bmp", spoilt([](bytes& b) { b.resize(b.size() - 100); })); },
         "truncated: the pixel rows need 3072 bytes from offset 54, the file has 3026"},
        {"a header claiming 100000 x 100000 pixels",
         [&] {
             return put("big.bmp", spoilt([](bytes& b) {
                            poke32(b, 18, 100000);
                            poke32(b, 22, 100000);
                        }));
         },
         "header claims 100000 x 100000 pixels"},
        {"run-length compressed",
         [&] { return put("rle.bmp", spoilt([](bytes& b) { poke32(b, 30, 1); })); },
         "unsupported compression 1"},
    };
    for (const refusal& c : cases) {
        std::string why;
        const std::string path = c.make();
        EXPECT_FALSE(loadbmp(path, &why)) << c.what;
        EXPECT_EQ(why.rfind(c.reason, 0), 0u) << c.what << ": \"" << why << "\"";
        EXPECT_FALSE(loadbmp(path)) << c.what << ", asked without a reason";
    }
}

#ifndef _WIN32
TEST_F(SpriteFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    const fs::path fifo = dir / "blob.bmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    auto loading = std::async(std::launch::async, [&] {
        std::string why;
        const bool got = loadbmp(fifo.string(), &why).has_value();
        return std::make_pair(got, why);
    });
    // A load that waits in open() for a writer would wait for good; after a
    // generous while, play the writer to set it free and fail.
    if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "loading a FIFO waits for a writer";
        if (writer >= 0) close(writer);
    }
    const auto [got, why] = loading.get();
    EXPECT_FALSE(got);
    EXPECT_EQ(why, "a FIFO (named pipe), not a regular file");
}

TEST_F(SpriteFile, AnUnreadableFileIsRefusedAsSuch) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root: every file is readable";
    const std::string path = put("locked.bmp", sprite());
    fs::permissions(path, fs::perms::none);
    std::string why;
    EXPECT_FALSE(loadbmp(path, &why));
    EXPECT_EQ(why, "permission denied");
}
#endif

}  // namespace
