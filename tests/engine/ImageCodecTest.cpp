// PNG/JPEG decoding and PNG encoding, in memory and on disk.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/ImageCodec.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

// Makes neighbouring pixels differ in every channel, so shifted rows or swapped channels are
// noticed: (0, 0) is all zeros and (1, 0) is 37, 0, 11, 7. The casts keep the low eight bits, so
// at x = 7 red is 259 - 256 = 3.
eng::Picture gradient(int w, int h) {
    eng::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.at(x, y) = {static_cast<uint8_t>(x * 37), static_cast<uint8_t>(y * 53),
                          static_cast<uint8_t>((x + y) * 11), static_cast<uint8_t>((x * 7 + y * 13) % 256)};
    return p;
}

// The sizes are checked first because the loops use those of a to read b as well. A failed size
// check leaves just this helper, not the test that called it.
void expectSamePixels(const eng::Picture& a, const eng::Picture& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    // Counting gives one failure line for the picture instead of one for each wrong pixel.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!(a.at(x, y) == b.at(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
}

// Owns a folder for the length of a test and removes it with its contents at the end, also when an
// assertion leaves the test early.
class TempDir {
public:
    TempDir() {
        // The process id keeps test programs running side by side out of each other's folders.
        path_ = fs::temp_directory_path() / ("imagecodec-test-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error code remove_all reports failure instead of throwing; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(ImageCodec, PngRoundTripKeepsSizeAndStraightAlphaPixels) {
    // Odd sizes catch row-pitch mistakes; low alpha catches premultiplication.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{33, 17}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const eng::Picture original = gradient(w, h);
        const std::vector<uint8_t> png = eng::encodePng(original);
        // The signature alone takes 8 bytes. Being fatal, this check also protects the indexing
        // below.
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[0], 0x89);
        EXPECT_EQ(png[1], 'P');
        auto decoded = eng::decodeImage(png);
        ASSERT_NE(decoded, nullptr);
        expectSamePixels(*decoded, original);
    }
}

TEST(ImageCodec, DecodesJpegAtItsOwnSize) {
    // A JPEG made by SDL_image itself from a flat grey picture.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 128, 128, 128, 255));
    const std::vector<uint8_t> bytes = [&] {
        // SDL_RWFromMem writes into a block of fixed size that cannot grow, so there must be ample
        // room for a picture of 20 x 10.
        std::vector<uint8_t> out(64 * 1024);
        SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
        // The stream is kept open here, because its position is read next to learn how many bytes
        // were written.
        const int ok = IMG_SaveJPG_RW(s, rw, /*freedst=*/0, /*quality=*/95);
        const Sint64 len = SDL_RWtell(rw);
        SDL_RWclose(rw);
        // A failed save gives an empty vector, which the assertion after the lambda turns into a
        // test failure.
        out.resize(ok == 0 && len > 0 ? static_cast<size_t>(len) : 0);
        return out;
    }();
    SDL_FreeSurface(s);
    ASSERT_FALSE(bytes.empty());
    auto decoded = eng::decodeImage(bytes);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->width(), 20);
    EXPECT_EQ(decoded->height(), 10);
    const eng::Rgba px = decoded->at(10, 5);
    // JPEG is lossy, so the grey may come back slightly changed.
    EXPECT_NEAR(px.r, 128, 3);
    EXPECT_NEAR(px.g, 128, 3);
    EXPECT_NEAR(px.b, 128, 3);
    // JPEG stores no alpha, so the decoded picture has to be opaque.
    EXPECT_EQ(px.a, 255);
}

TEST(ImageCodec, UndecodableBytesGiveNullAndALogLine) {
    const std::vector<uint8_t> png = eng::encodePng(gradient(16, 16));
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<uint8_t> corrupted = png;
    // The first 40 bytes keep the signature and the whole header chunk, which ends at 8 + 4 + 4 +
    // 13 + 4 = 33, and the last 12 keep the closing chunk. The file still looks like a PNG and
    // only its middle is damaged.
    for (size_t i = 40; i < corrupted.size() - 12; ++i) corrupted[i] ^= 0x5a;
    const std::vector<uint8_t> bmpLike = {'B', 'M', 0x3a, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    const std::vector<uint8_t> jpegHeaderOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty", {}},          {"text", text},           {"bmp", bmpLike},
                 {"truncated png", truncated}, {"corrupted png", corrupted}, {"jpeg header only", jpegHeaderOnly}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LogCapture log;
        EXPECT_EQ(eng::decodeImage(c.bytes), nullptr);
        EXPECT_FALSE(log.lines().empty());
    }
}

// The first bytes of a PNG whose header states w x h pixels (no pixel data).
std::vector<uint8_t> pngHeader(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the highest byte first: 300 is 0x012C and is written as 0, 0, 1,
    // 0x2C.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
    // Five bytes complete the 13 of header data after the two sizes, and the last four fill the
    // place of the checksum.
    for (uint8_t x : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(x);
    return b;
}

TEST(ImageCodec, TheSizeIsReadFromTheHeaderAlone) {
    auto png = pngHeader(20000, 300);
    auto h = eng::readPictureHeader(png.data(), png.size());
    ASSERT_TRUE(h);
    EXPECT_STREQ(h->format, "PNG");
    EXPECT_EQ(h->width, 20000u);
    EXPECT_EQ(h->height, 300u);
    EXPECT_FALSE(eng::readPictureHeader(png.data(), 20));  // cut inside IHDR

    // JPEG: fill bytes and an EXIF-sized segment before a progressive frame header.
    std::vector<uint8_t> jpg = {0xFF, 0xD8, 0xFF, 0xFF, 0xE1, 0x10, 0x02};
    // The segment length 0x1002 counts its own two bytes, so 0x1000 bytes of content follow. A
    // reader that skips a wrong distance misses the frame header.
    jpg.resize(jpg.size() + 0x1000, 0xAB);
    // A JPEG frame header states the height before the width: 0x0BB8 is 3000 and 0x0FA0 is 4000,
    // so a reader that swaps them fails the checks below.
    for (uint8_t x : {0xFF, 0xC2, 0x00, 0x11, 0x08, 0x0B, 0xB8, 0x0F, 0xA0, 0x03}) jpg.push_back(x);
    h = eng::readPictureHeader(jpg.data(), jpg.size());
    ASSERT_TRUE(h);
    EXPECT_STREQ(h->format, "JPG");
    EXPECT_EQ(h->width, 4000u);
    EXPECT_EQ(h->height, 3000u);
    // A Huffman table (C4) is no frame; a scan before any frame gives no size.
    const std::vector<uint8_t> noFrame = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x03, 0x00, 0xFF, 0xDA, 0x00, 0x02};
    EXPECT_FALSE(eng::readPictureHeader(noFrame.data(), noFrame.size()));
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(eng::readPictureHeader(text.data(), text.size()));

    // A real picture states the size it decodes at.
    const std::vector<uint8_t> real = eng::encodePng(gradient(37, 11));
    h = eng::readPictureHeader(real.data(), real.size());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->width, 37u);
    EXPECT_EQ(h->height, 11u);
}

TEST(ImageCodec, PicturesBeyondTheLimitsAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The stated size is harmless, so only the number of bytes can be the reason for the refusal.
    std::vector<uint8_t> tooLong = pngHeader(16, 16);
    tooLong.resize(eng::kMaxPictureBytes + 1);
    // For the second case the product is 2^62, whose low 32 bits are all zero, so a pixel count
    // kept in 32 bits would come out as 0 and pass the limit.
    const Case cases[] = {
        {"20000 x 20000", pngHeader(20000, 20000), "pixels allowed"},
        {"2^31 x 2^31", pngHeader(0x80000000u, 0x80000000u), "pixels allowed"},
        {"zero width", pngHeader(0, 10), "0 x 10"},
        {"more bytes than allowed", tooLong, "allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        eng::LogCapture log;
        EXPECT_EQ(eng::decodeImage(c.bytes, &why), nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // The reason given to the caller also appears in the log.
        EXPECT_TRUE(log.contains(why));
    }
    // Within the limits the header passes and the missing pixels fail the decode.
    std::string why;
    // The decode still fails, but the reason must not mention a limit, which shows that the header
    // check let 100 x 50 through.
    EXPECT_EQ(eng::decodeImage(pngHeader(100, 50), &why), nullptr);
    EXPECT_EQ(why.find("allowed"), std::string::npos) << why;
}

TEST(ImageCodec, EncodingAnEmptyPictureFails) {
    eng::LogCapture log;
    EXPECT_TRUE(eng::encodePng(eng::Picture()).empty());
    EXPECT_FALSE(log.lines().empty());
}

TEST(ImageCodec, SaveAndLoadFile) {
    TempDir dir;
    const fs::path file = dir.path() / "avatar.png";
    const eng::Picture original = gradient(9, 5);
    ASSERT_TRUE(eng::savePng(original, file));
    // No temporary file may be left beside the finished one.
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    auto loaded = eng::loadImageFile(file);
    ASSERT_NE(loaded, nullptr);
    expectSamePixels(*loaded, original);
}

TEST(ImageCodec, FailedSaveLeavesExistingFileIntact) {
    TempDir dir;
    const fs::path file = dir.path() / "keep.png";
    ASSERT_TRUE(eng::savePng(gradient(4, 4), file));
    const auto before = fs::file_size(file);
    eng::LogCapture log;
    // An empty picture cannot be encoded, so the save has to fail without having emptied or
    // replaced the file already there.
    EXPECT_FALSE(eng::savePng(eng::Picture(), file));
    EXPECT_EQ(fs::file_size(file), before);
    ASSERT_NE(eng::loadImageFile(file), nullptr);
    // A folder that does not exist.
    EXPECT_FALSE(eng::savePng(gradient(2, 2), dir.path() / "no-such-dir" / "x.png"));
    EXPECT_FALSE(log.lines().empty());
}

TEST(ImageCodec, MissingOrBadFilesGiveNullWithTheirPathLogged) {
    TempDir dir;
    const fs::path garbage = dir.path() / "garbage.png";
    // The temporary stream is destroyed at the end of the statement, which writes the text out and
    // closes the file before it is loaded.
    std::ofstream(garbage, std::ios::binary) << "definitely not a picture";
    // A missing file, a folder in place of a file, and a file that can be read but holds no
    // picture.
    for (const fs::path& p : {dir.path() / "absent.png", dir.path(), garbage}) {
        SCOPED_TRACE(p.string());
        eng::LogCapture log;
        EXPECT_EQ(eng::loadImageFile(p), nullptr);
        EXPECT_TRUE(log.contains(p.string()));
    }
}

}  // namespace
