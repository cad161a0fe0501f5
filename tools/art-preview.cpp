// Writes every drawn picture as PNG and every synthesised sound as WAV into
// a folder, plus contact sheets, so the art can be looked at outside the game.
//   art-preview OUTDIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "art/Avatars.h"
#include "art/CardArt.h"
#include "art/Raster.h"
#include "art/RewardArt.h"
#include "art/Sounds.h"
#include "art/TableArt.h"
#include "engine/Version.h"

namespace {

// Pictures and sounds come from the art functions; main walks them group by group and passes each
// to a hand-written encoder that builds the file bytes. The PNG side wraps raw pixels in a zlib
// stream, splits the file into checksummed chunks and depends on the shared CRC table, which must
// be filled before the first picture is written. The WAV side streams a header and samples
// straight to disk. Contact sheets are ordinary pictures composed in memory, so they go through
// the same PNG path.
uint32_t crcTable[256];

// Each entry is the CRC-32 remainder of one byte, worked out bit by bit with the reflected
// polynomial. For n = 128, seven plain shifts bring c to 1, and the eighth step gives 0xEDB88320.
void initCrc() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crcTable[n] = c;
    }
}

// Returns the running value without the final inversion PNG requires; chunk() applies that.
uint32_t crc(const uint8_t* data, size_t n, uint32_t c = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) c = crcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c;
}

// PNG stores its integers with the high byte first: 13 becomes 0, 0, 0, 13.
void be32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// The length counts the data alone, while the checksum covers the four type letters as well, hence
// the joined body.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// PNG with stored (uncompressed) deflate blocks: big files, no dependencies.
bool writePng(const std::string& path, const eng::Picture& pic) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(pic.height()) * (pic.width() * 4 + 1));
    for (int y = 0; y < pic.height(); ++y) {
        // Every PNG row starts with a filter type; 0 means the pixel bytes follow unfiltered.
        raw.push_back(0);
        for (int x = 0; x < pic.width(); ++x) {
            const eng::Rgba& c = pic.at(x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
    }
    // The zlib header: deflate with a 32 KB window. Read as one number, the two bytes must be
    // divisible by 31, and 0x7801 is 31 * 991.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // A stored block holds at most 65535 bytes, so larger pictures span several. The test comes
    // last so that even empty data yields one final block.
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The length goes low byte first, followed by its complement as a check: n = 1000 (0x03E8)
        // gives E8 03 17 FC.
        z.push_back(static_cast<uint8_t>(n & 0xFF));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n & 0xFF));
        z.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 is taken over the unpacked bytes, not the block headers. Reducing at each step
    // keeps both sums below 65521, so each fits its 16-bit half.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    be32(ihdr, static_cast<uint32_t>(pic.width()));
    be32(ihdr, static_cast<uint32_t>(pic.height()));
    // Eight bits per channel, colour type 6 (RGBA), then the standard compression and filter
    // methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

void le(std::ofstream& f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool writeWav(const std::string& path, const eng::AudioClip& clip) {
    std::ofstream f(path, std::ios::binary);
    uint32_t dataBytes = static_cast<uint32_t>(clip.pcm().size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    le(f, 36 + dataBytes, 4);
    f.write("WAVEfmt ", 8);
    le(f, 16, 4);
    // Uncompressed PCM, then one channel; at 16 bits a sample frame is 2 bytes, which sets the
    // byte rate and block size below.
    le(f, 1, 2);
    le(f, 1, 2);
    le(f, eng::AudioClip::kSampleRate, 4);
    le(f, eng::AudioClip::kSampleRate * 2, 4);
    le(f, 2, 2);
    le(f, 16, 2);
    f.write("data", 4);
    le(f, dataBytes, 4);
    for (int16_t s : clip.pcm()) le(f, static_cast<uint16_t>(s), 2);
    return static_cast<bool>(f);
}

// Lays pictures out in a grid on a neutral background.
eng::Picture sheet(const std::vector<eng::Sprite>& pics, int columns, int scaleDown, eng::Rgba bg) {
    // Cells take the largest width and height, so all pictures must be measured before the sheet
    // can be sized.
    int cw = 0, ch = 0;
    std::vector<eng::Picture> small;
    for (const auto& p : pics) {
        small.push_back(scaleDown > 1 ? art::scaledDown(*p, scaleDown) : *p);
        cw = std::max(cw, small.back().width());
        ch = std::max(ch, small.back().height());
    }
    const int gap = 8;
    // Rounds up so a partly filled last row gets space: 14 pictures in 13 columns make (14 + 12) /
    // 13 = 2 rows. columns must be above zero.
    int rows = (static_cast<int>(pics.size()) + columns - 1) / columns;
    eng::Picture out(gap + columns * (cw + gap), gap + rows * (ch + gap), bg);
    for (size_t i = 0; i < small.size(); ++i) {
        int c = static_cast<int>(i) % columns, r = static_cast<int>(i) / columns;
        art::blit(out, small[i], gap + c * (cw + gap), gap + r * (ch + gap));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (eng::printVersionIfAsked(argc, argv, "art-preview")) return 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    // Without this the table stays all zero and the chunk checksums come out wrong.
    initCrc();
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    int written = 0;
    // Counts successful writes rather than distinct files: a repeated name overwrites the earlier
    // picture and counts again.
    auto save = [&](const eng::Picture& p, const std::string& name) {
        if (writePng((dir / (name + ".png")).string(), p)) ++written;
    };
    const eng::Rgba felt{30, 96, 60, 255}, grey{200, 200, 200, 255};

    for (int set = 0; set < art::cardFaceSetCount(); ++set) {
        auto faces = art::cardFaces(set);
        for (const auto& f : faces) save(*f, f->name);
        save(sheet(faces, 13, 1, felt), "sheet_faces" + std::to_string(set));
        save(sheet(faces, 13, 2, felt), "sheet_faces" + std::to_string(set) + "_half");
    }
    auto backs = art::cardBacks();
    for (const auto& b : backs) save(*b, b->name);
    save(sheet(backs, 6, 1, felt), "sheet_backs");
    save(*art::jokerMark(), "jokerMark");

    auto avatars = art::avatars();
    for (size_t i = 0; i < avatars.size(); ++i) save(*avatars[i], avatars[i]->name);
    save(sheet(avatars, 8, 1, grey), "sheet_avatars");

    auto bgs = art::backgrounds();
    for (const auto& b : bgs) save(*b, b->name);
    auto tables = art::tables();
    for (const auto& t : tables) save(*t, t->name);
    save(sheet(tables, 2, 2, grey), "sheet_tables");
    save(sheet(bgs, 3, 3, grey), "sheet_backgrounds");

    std::vector<eng::Sprite> icons = {
        art::speakerIcon(true), art::speakerIcon(false), art::coinIcon(),  art::checkMark(),
        art::turnRing(),        art::chestIcon(),        art::wheelIcon(), art::trophyIcon(),
        art::gearIcon(),        art::circle(64, {230, 80, 40, 255}), art::jokerMark(),
        art::roundedPanel(200, 120, {20, 40, 80, 230}, {240, 200, 90, 255}, 18),
    };
    for (const auto& i : icons) save(*i, i->name);
    save(sheet(icons, 6, 1, {70, 70, 90, 255}), "sheet_icons");
    save(*art::declareBadge(), art::declareBadge()->name);

    std::vector<eng::Sprite> rewards = {art::wheelDisc(), art::wheelPointer(), art::chestClosed(), art::chestOpen(),
                                        art::videoIcon(), art::shopIcon(),     art::lockIcon()};
    for (const auto& r : rewards) save(*r, r->name);
    save(sheet(rewards, 4, 1, {70, 70, 90, 255}), "sheet_rewards");
    // Previews of all four kinds share one sheet and are not saved singly.
    std::vector<eng::Sprite> previews;
    for (int i = 0; i < art::cardFaceSetCount(); ++i) previews.push_back(art::cardFacePreview(i));
    for (int i = 0; i < art::cardBackCount(); ++i) previews.push_back(art::cardBackPreview(i));
    for (int i = 0; i < art::backgroundCount(); ++i) previews.push_back(art::backgroundPreview(i));
    for (int i = 0; i < art::tableCount(); ++i) previews.push_back(art::tablePreview(i));
    save(sheet(previews, 6, 1, {40, 52, 74, 255}), "sheet_shop_previews");

    int sounds = 0;
    for (const auto& s : art::allSounds())
        if (writeWav((dir / (s->name + ".wav")).string(), *s)) ++sounds;
    std::printf("wrote %d pictures and %d sounds to %s\n", written, sounds, dir.string().c_str());
    return 0;
}
