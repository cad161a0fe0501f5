/*
 * Turns a label's text, with optional colour and bold tags, into an ARGB surface or a cached SDL
 * texture. The text is split by parseRichText into styled runs, decoded character by character,
 * given a font family by script, gathered into words, broken into lines and composited piece by
 * piece in renderSurface. Around that, get keeps an LRU cache: a list in order of use plus a hash
 * index into it. A call to beginFrame opens a frame, so that trim can tell textures still in use
 * from those it may destroy. TextMeasurer takes its widths from the same rendering path.
 */
#include "render/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/FontFiles.h"
#include "engine/Log.h"
#include "platform/Settings.h"

namespace render {

namespace {

struct NamedColor {
    const char* name;
    uint32_t rgb;
};
constexpr NamedColor kColorNames[] = {
    {"aqua", 0x00ffff},      {"black", 0x000000},   {"blue", 0x0000ff},    {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},   {"grey", 0x808080},   {"gray", 0x808080},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xffa500},  {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},      {"white", 0xffffff},   {"yellow", 0xffff00},
};

// Gives -1 for anything that is not a hex digit; parseColor tests every character for that first,
// so its arithmetic sees only 0 to 15.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts a colour name in any letter case or # with 3, 4, 6 or 8 hex digits, bare or in matching
// quotes. On false, out is left untouched and the caller keeps the tag as literal text.
bool parseColor(std::string v, SDL_Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        std::string h = v.substr(1);
        for (char c : h)
            if (hexDigit(c) < 0) return false;
        auto byte = [&](size_t i) { return static_cast<Uint8>(hexDigit(h[i]) * 16 + hexDigit(h[i + 1])); };
        if (h.size() == 3 || h.size() == 4) {
            // A single digit d stands for the pair dd, which is d * 17: #f80 gives 255, 136, 0,
            // and alpha is 255 when no fourth digit is present.
            auto nib = [&](size_t i) { return static_cast<Uint8>(hexDigit(h[i]) * 17); };
            out = {nib(0), nib(1), nib(2), h.size() == 4 ? nib(3) : Uint8{255}};
            return true;
        }
        if (h.size() == 6 || h.size() == 8) {
            out = {byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : Uint8{255}};
            return true;
        }
        return false;
    }
    std::string lower = v;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& n : kColorNames)
        if (lower == n.name) {
            // The casts keep the low 8 bits of each shift: orange, 0xffa500, shifted by 8 is
            // 0xffa5, which is cut to 0xa5 = 165.
            out = {static_cast<Uint8>(n.rgb >> 16), static_cast<Uint8>(n.rgb >> 8), static_cast<Uint8>(n.rgb), 255};
            return true;
        }
    return false;
}

// Decodes one UTF-8 code point at s[i], advancing i; malformed bytes give U+FFFD.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // invalid lead. A sequence that would run past the end of the string is rejected before its
    // bytes are read.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The lead byte keeps its payload bits and each continuation byte adds six more: E0 A4 95 goes
    // 0, 0x24, 0x915, the Devanagari letter ka.
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh as a possible start.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

bool isDevanagari(uint32_t cp) {
    return (cp >= 0x0900 && cp <= 0x097F) || (cp >= 0xA8E0 && cp <= 0xA8FF) || (cp >= 0x1CD0 && cp <= 0x1CFF);
}
bool isGujarati(uint32_t cp) { return cp >= 0x0A80 && cp <= 0x0AFF; }
// Joiners and selectors belong to the run they sit in.
bool isJoiner(uint32_t cp) { return cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F); }
// Characters shared by every script: spaces, digits, punctuation.
bool isNeutral(uint32_t cp) {
    // ASCII letters are excluded because they do have a script. The second range also holds the
    // two joiners, so familyFor has to test isJoiner first.
    if (cp < 0x80) return !((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'));
    return cp == 0xA0 || (cp >= 0x2000 && cp <= 0x206F);
}

// Per family, regular and bold: the font asked for, with a letter of its script.
const eng::FontWanted kFonts[6] = {
    {"DejaVu Sans", "DejaVuSans.ttf", "en", 'A', false},
    {"DejaVu Sans", "DejaVuSans-Bold.ttf", "en", 'A', true},
    {"Noto Sans Devanagari", "NotoSansDevanagari-Regular.ttf", "hi", 0x0915, false},
    {"Noto Sans Devanagari", "NotoSansDevanagari-Bold.ttf", "hi", 0x0915, true},
    {"Noto Sans Gujarati", "NotoSansGujarati-Regular.ttf", "gu", 0x0A95, false},
    {"Noto Sans Gujarati", "NotoSansGujarati-Bold.ttf", "gu", 0x0A95, true},
};
// Indexed by Family, as the pairs in kFonts are; the three orders must stay in step.
const char* kScriptNames[3] = {"Latn", "Deva", "Gujr"};

// A stretch of text drawn with one font and one colour. The family is a Family value and selects
// the font together with bold.
struct Piece {
    std::string text;
    int family;
    bool bold;
    SDL_Color color;
};

// One output line; width stays 0 until line breaking is finished and renderSurface measures it.
struct Line {
    std::vector<Piece> segs;
    int width = 0;
};

bool sameStyle(const Piece& a, const Piece& b) {
    return a.family == b.family && a.bold == b.bold && a.color.r == b.color.r && a.color.g == b.color.g &&
           a.color.b == b.color.b && a.color.a == b.color.a;
}

// Joins text of equal style into one piece, so that letters decoded one at a time reach the font
// library together. Shaping works within a single piece, and split pieces would lose their
// conjuncts and vowel placement.
void appendPiece(std::vector<Piece>& segs, const Piece& p) {
    if (p.text.empty()) return;
    if (!segs.empty() && sameStyle(segs.back(), p))
        segs.back().text += p.text;
    else
        segs.push_back(p);
}

// Straight-alpha "over" of src onto dst at (dx, dy); both ARGB8888.
void compositeOver(SDL_Surface* dst, SDL_Surface* src, int dx, int dy) {
    for (int y = 0; y < src->h; ++y) {
        int ty = dy + y;
        if (ty < 0 || ty >= dst->h) continue;
        // Pitch is in bytes and may exceed the width times 4, so rows are found through a byte
        // pointer.
        auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + ty * dst->pitch);
        for (int x = 0; x < src->w; ++x) {
            int tx = dx + x;
            if (tx < 0 || tx >= dst->w) continue;
            Uint32 sp = s[x];
            Uint32 sa = sp >> 24;
            if (sa == 0) continue;
            Uint32 dp = d[tx];
            Uint32 da = dp >> 24;
            // An opaque source hides what is below, and an empty destination adds nothing, so the
            // pixel is copied without rounding.
            if (sa == 255 || da == 0) {
                d[tx] = sp;
                continue;
            }
            // The destination counts only as far as the source lets it through. With both alphas
            // at 128, fsa is 0.502 and fda 0.25, so oa is 0.752 and the stored alpha 192. Dividing
            // the weighted colours by oa returns them to straight alpha; oa cannot be 0 here,
            // since sa is above 0.
            float fsa = sa / 255.f, fda = da / 255.f * (1 - fsa);
            float oa = fsa + fda;
            auto ch = [&](int shift) {
                float c = (((sp >> shift) & 0xFF) * fsa + ((dp >> shift) & 0xFF) * fda) / oa;
                return static_cast<Uint32>(std::lround(std::clamp(c, 0.f, 255.f)));
            };
            d[tx] = (static_cast<Uint32>(std::lround(oa * 255)) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        }
    }
}

}  // namespace

// Walks the text once, keeping a stack of colours and a count of open bold tags. Tags still open
// at the end simply apply to the rest of the text.
std::vector<TextRun> parseRichText(const std::string& s, bool rich, SDL_Color base) {
    std::vector<TextRun> runs;
    // The base colour sits at the bottom and is not popped, so colors.back() is valid even after
    // surplus closing tags.
    std::vector<SDL_Color> colors{base};
    int bold = 0;
    std::string cur;
    // Must run before the style changes, because it stamps the collected text with the colour and
    // weight in force at that moment. Empty text makes no run, so adjacent tags leave nothing
    // behind.
    auto flush = [&] {
        if (cur.empty()) return;
        runs.push_back({cur, colors.back(), bold > 0});
        cur.clear();
    };
    if (!rich) {
        runs.push_back({s, base, false});
        return runs;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '<') {
            size_t close = s.find('>', i);
            if (close != std::string::npos) {
                std::string tag = s.substr(i + 1, close - i - 1);
                SDL_Color c;
                bool handled = true;
                if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b") {
                    flush();
                    bold = std::max(0, bold - 1);
                } else if (tag == "i" || tag == "/i") {
                } else if (tag == "/color" || tag == "/coloe") {
                    flush();
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag.rfind("color=", 0) == 0 && parseColor(tag.substr(6), c)) {
                    flush();
                    colors.push_back(c);
                } else {
                    handled = false;
                }
                if (handled) {
                    // Moves to the '>', which the loop's own increment then skips.
                    i = close;
                    continue;
                }
            }
        }
        // For an unknown tag only its '<' is taken literally and scanning goes on right behind it.
        // In "<x<b>" the first tag reads "x<b" and fails, yet the <b> inside is still found.
        cur += s[i];
    }
    flush();
    return runs;
}

// Delegates to the view overload, since a lookup by KeyView finds a stored Key only if both hash
// alike.
size_t TextRenderer::KeyHash::operator()(const Key& k) const {
    return (*this)(KeyView{k.text, k.face, k.sizePx, k.wrapPx, k.align, k.rgb, k.rich});
}

size_t TextRenderer::KeyHash::operator()(const KeyView& k) const {
    size_t h = std::hash<std::string_view>()(k.text);
    // Folds each field into the running hash in order, so equal numbers in different fields, such
    // as size and wrap width, do not cancel out.
    auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.face));
    mix(static_cast<size_t>(k.sizePx));
    mix(static_cast<size_t>(k.wrapPx));
    mix(static_cast<size_t>(k.align));
    mix(k.rgb);
    mix(k.rich);
    return h;
}

// At least one entry is allowed; with a limit of 0, trim could drop the label get has just added
// before get returns it. If the font library fails to start, ttfReady_ stays false and every
// render gives null.
TextRenderer::TextRenderer(SDL_Renderer* renderer, size_t maxEntries)
    : renderer_(renderer), maxEntries_(std::max<size_t>(maxEntries, 1)) {
    if (TTF_Init() != 0)
        eng::Log::error(std::string("Text rendering is off: the font library did not start: ") + TTF_GetError());
    else
        ttfReady_ = true;
}

// Order matters: textures are destroyed while the SDL renderer must still exist, and fonts are
// closed before TTF_Quit. SDL2_ttf counts its initialisations, so one quit per successful init
// lets several instances coexist.
TextRenderer::~TextRenderer() {
    clear();
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

void TextRenderer::beginFrame() {
    // The stamp advances before trimming, which makes the previous frame's labels eligible for
    // removal.
    ++frameStamp_;
    trim();
}

// The least recently used go, but never one handed out in this frame: the
// frame's draw list still points at it.
void TextRenderer::trim() {
    while ((lru_.size() > maxEntries_ || bytes_ > kMaxBytes) && !lru_.empty()) {
        auto& last = lru_.back();
        // The list is in order of use, so if the last entry belongs to this frame, all those
        // before it do too and the search can stop. The cache may then exceed its limits until the
        // next frame. Stamp 0 turns this protection off.
        if (frameStamp_ != 0 && last.stamp == frameStamp_) break;
        if (last.tex.texture) SDL_DestroyTexture(last.tex.texture);
        // Must mirror the amount get added; an entry without a texture has size 0 and takes
        // nothing off.
        bytes_ -= static_cast<size_t>(last.tex.w) * last.tex.h * 4;
        // The key lives in the list node, so the index entry has to go before the node does.
        index_.erase(last.key);
        lru_.pop_back();
    }
}

// Ignores the frame stamp: texture handles given out earlier, even in the current frame, are dead
// afterwards.
void TextRenderer::clear() {
    for (auto& e : lru_)
        if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
    lru_.clear();
    index_.clear();
    bytes_ = 0;
}

std::vector<std::string> TextRenderer::fontDirectories() {
    std::vector<std::string> dirs;
    if (std::string own = platform::fontDir(); !own.empty()) dirs.push_back(std::move(own));
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    dirs.emplace_back("/usr/share/fonts/truetype/noto");
    dirs.emplace_back("/usr/share/fonts/TTF");
    dirs.emplace_back("/usr/share/fonts/noto");
    dirs.emplace_back("/usr/share/fonts/dejavu");
    return dirs;
}

// Opens a font on first use and caches it by slot and size. The cache owns the pointer, and a
// later call may close it, so callers fetch the font again for each piece instead of holding on to
// it.
TTF_Font* TextRenderer::font(int family, bool bold, int sizePx) {
    if (!ttfReady_) return nullptr;
    // Regular and bold alternate, as in kFonts: bold Devanagari is 1 * 2 + 1 = 3.
    int slot = family * 2 + (bold ? 1 : 0);
    auto key = std::make_pair(slot, sizePx);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // Each size opens its own font, so the number is bounded by closing all of them at once; the
    // ones still needed are reopened on demand.
    if (fonts_.size() >= 64) {
        for (auto& [k, f] : fonts_)
            if (f) TTF_CloseFont(f);
        fonts_.clear();
    }
    TTF_Font* f = nullptr;
    if (const eng::FontFile file = eng::FontFiles::find(kFonts[slot], platform::fontDir()))
        f = TTF_OpenFontIndex(file.path.c_str(), sizePx, file.index);
    if (!f) {
        // A missing bold face falls back to the regular one.
        if (bold) return font(family, false, sizePx);
        if (!missingLogged_[slot]) {
            missingLogged_[slot] = true;
            eng::Log::error(std::string("No font of the family '") + kFonts[slot].family + "' (" + kFonts[slot].fileName +
                            ") was found; its text is not drawn");
        }
        // The null is remembered too, so a missing font is not searched for again until the cache
        // is emptied.
        fonts_[key] = nullptr;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    // These calls fail when SDL2_ttf was built without HarfBuzz. The font is kept all the same,
    // and the warning appears once per process.
    if (TTF_SetFontScriptName(f, kScriptNames[family]) != 0 || TTF_SetFontDirection(f, TTF_DIRECTION_LTR) != 0) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            eng::Log::warning("The font library has no text shaping; Hindi and Gujarati may not join correctly");
        }
    }
    fonts_[key] = f;
    return f;
}

// Picks the family for one character from its script, then from the character before it. A prev of
// -1 means there was none.
int TextRenderer::familyFor(uint32_t cp, int base, int prev, bool bold, int sizePx) {
    if (isDevanagari(cp)) return Deva;
    if (isGujarati(cp)) return Gujr;
    if (isJoiner(cp)) return prev >= 0 ? prev : base;
    // Spaces, digits and punctuation stay in the font of the text before them if it has the glyph,
    // which avoids splitting a piece at every comma.
    if (isNeutral(cp) && prev >= 0) {
        TTF_Font* f = font(prev, bold, sizePx);
        if (f && TTF_GlyphIsProvided32(f, cp)) return prev;
    }
    // Latin letters in a Devanagari or Gujarati label also use that label's font when it has them,
    // and fall back to Latin otherwise.
    if (base != Latin) {
        TTF_Font* f = font(base, bold, sizePx);
        if (f && TTF_GlyphIsProvided32(f, cp)) return base;
        return Latin;
    }
    return Latin;
}

// Works in four steps: tokens, lines, line metrics, drawing. The caller owns the surface and must
// free it. Null comes back for empty text, for a size below 1, and when nothing measurable
// remains, such as text made only of spaces or newlines.
SDL_Surface* TextRenderer::renderSurface(const std::string& text, eng::FontFace face, int sizePx, SDL_Color rgb,
                                         int wrapPx, eng::TextAlign align, bool rich) {
    if (!ttfReady_ || text.empty() || sizePx < 1) return nullptr;
    int base = face == eng::FontFace::Devanagari ? Deva : face == eng::FontFace::Gujarati ? Gujr : Latin;
    bool baseBold = face == eng::FontFace::LatinBold;

    // Runs -> words made of pieces in one font each; spaces and newlines apart.
    struct Token {
        std::vector<Piece> pieces;
        enum { Word, Space, Newline } kind = Word;
    };
    std::vector<Token> tokens;
    // Carried across runs and newlines, so a change of colour does not alter the font chosen for
    // the punctuation after it.
    int prev = -1;
    for (const TextRun& run : parseRichText(text, rich, rgb)) {
        bool bold = baseBold || run.bold;
        size_t i = 0;
        while (i < run.text.size()) {
            size_t start = i;
            uint32_t cp = nextCodePoint(run.text, i);
            std::string ch = run.text.substr(start, i - start);
            // Dropped so that CR LF counts as one line break.
            if (cp == '\r') continue;
            if (cp == '\n') {
                tokens.push_back({{}, Token::Newline});
                continue;
            }
            // A malformed byte is replaced by the encoded U+FFFD, which keeps the piece valid
            // UTF-8. A genuine U+FFFD in the text is three bytes long and passes unchanged.
            if (cp == 0xFFFD && ch.size() == 1) ch = "\xEF\xBF\xBD";
            int fam = familyFor(cp, base, prev, bold, sizePx);
            prev = fam;
            bool space = cp == ' ' || cp == '\t';
            auto kind = space ? Token::Space : Token::Word;
            if (space) ch = " ";
            // Tokens grow across style changes: "ab<b>cd</b>" is one word of two pieces and cannot
            // be broken at the tag. A no-break space counts as part of a word, so no break happens
            // there either.
            if (tokens.empty() || tokens.back().kind != kind) tokens.push_back({{}, kind});
            appendPiece(tokens.back().pieces, Piece{ch, fam, bold, run.color});
        }
    }

    // Adds up the advance of each piece. A piece without a font counts as 0, just as drawing skips
    // it without moving on.
    auto measure = [&](const std::vector<Piece>& segs) {
        int w = 0;
        for (const auto& p : segs) {
            TTF_Font* f = font(p.family, p.bold, sizePx);
            int pw = 0, ph = 0;
            if (f && TTF_SizeUTF8(f, p.text.c_str(), &pw, &ph) == 0) w += pw;
        }
        return w;
    };

    // Greedy line breaking at spaces.
    std::vector<Line> lines(1);
    std::vector<Piece> pendingSpace;
    for (const Token& t : tokens) {
        // Spaces before a line break are discarded, so they do not shift right-aligned or centred
        // lines.
        if (t.kind == Token::Newline) {
            lines.push_back({});
            pendingSpace.clear();
            continue;
        }
        if (t.kind == Token::Space) {
            for (const auto& p : t.pieces) appendPiece(pendingSpace, p);
            continue;
        }
        Line& line = lines.back();
        // The word is tried on a copy of the line, because merging it into the last piece may
        // change the shaping and so the width.
        std::vector<Piece> trial = line.segs;
        for (const auto& p : pendingSpace) appendPiece(trial, p);
        for (const auto& p : t.pieces) appendPiece(trial, p);
        // With wrapPx 100, a line of 70, a space of 5 and a word of 30 make 105, so the word opens
        // a new line and the space is lost. A word wider than wrapPx stays whole on its own line
        // and sticks out.
        if (wrapPx > 0 && !line.segs.empty() && measure(trial) > wrapPx) {
            lines.push_back({});
            for (const auto& p : t.pieces) appendPiece(lines.back().segs, p);
        } else {
            line.segs = std::move(trial);
        }
        pendingSpace.clear();
    }
    // Leading spaces of an unwrapped label are kept (they were pending until a word came).
    int baseAscent = 0, baseSkip = 0;
    // Gives blank lines the height of the base font, since they have no piece to take it from.
    if (TTF_Font* bf = font(base, baseBold, sizePx)) {
        baseAscent = TTF_FontAscent(bf);
        baseSkip = TTF_FontLineSkip(bf);
    }

    struct Metrics {
        int ascent, height;
    };
    std::vector<Metrics> metrics;
    int blockW = 0, blockH = 0;
    for (auto& line : lines) {
        line.width = measure(line.segs);
        int asc = line.segs.empty() ? baseAscent : 0, desc = 0, skip = line.segs.empty() ? baseSkip : 0;
        for (const auto& p : line.segs)
            if (TTF_Font* f = font(p.family, p.bold, sizePx)) {
                asc = std::max(asc, TTF_FontAscent(f));
                // SDL_ttf reports the descent as a negative number, hence the sign change.
                desc = std::max(desc, -TTF_FontDescent(f));
                skip = std::max(skip, TTF_FontLineSkip(f));
            }
        // Mixed fonts can need more than any one line skip: with ascent 15, descent 4 and skip 18
        // the line is 19 high.
        int h = std::max(skip, asc + desc);
        metrics.push_back({asc, h});
        blockW = std::max(blockW, line.width);
        blockH += h;
    }
    if (blockW <= 0 || blockH <= 0) return nullptr;

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, blockW, blockH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    SDL_LockSurface(out);
    int y = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        // Lines are placed within the widest line, not within wrapPx: in a block of 100, a centred
        // line of 61 starts at (100 - 61) / 2 = 19.
        int x = align == eng::TextAlign::Left    ? 0
                : align == eng::TextAlign::Right ? blockW - line.width
                                                 : (blockW - line.width) / 2;
        for (const auto& p : line.segs) {
            TTF_Font* f = font(p.family, p.bold, sizePx);
            if (!f) continue;
            SDL_Color c = p.color;
            Uint8 alpha = c.a;
            // The glyphs are drawn opaque and the colour's alpha is multiplied in below: a glyph
            // edge of 200 at alpha 128 becomes 200 * 128 / 255 = 100.
            c.a = 255;
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, p.text.c_str(), c);
            int pw = 0, ph = 0;
            TTF_SizeUTF8(f, p.text.c_str(), &pw, &ph);
            if (s) {
                SDL_Surface* conv = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                        ? s
                                        : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                if (conv) {
                    if (alpha != 255) {
                        SDL_LockSurface(conv);
                        for (int yy = 0; yy < conv->h; ++yy) {
                            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(conv->pixels) + yy * conv->pitch);
                            for (int xx = 0; xx < conv->w; ++xx) {
                                Uint32 a = (row[xx] >> 24) * alpha / 255;
                                row[xx] = (row[xx] & 0x00FFFFFF) | (a << 24);
                            }
                        }
                        SDL_UnlockSurface(conv);
                    }
                    SDL_LockSurface(conv);
                    // Puts all pieces on a common baseline: where the line's ascent is 20 and this
                    // font's is 16, the piece starts 4 pixels lower.
                    compositeOver(out, conv, x, y + metrics[li].ascent - TTF_FontAscent(f));
                    SDL_UnlockSurface(conv);
                    // When no conversion was needed, conv is s itself and is freed just once,
                    // below.
                    if (conv != s) SDL_FreeSurface(conv);
                }
                SDL_FreeSurface(s);
            }
            // Advances by the measured width, not the surface's, and even if rendering failed, so
            // later pieces stay where measure put them.
            x += pw;
        }
        y += metrics[li].height;
    }
    SDL_UnlockSurface(out);
    return out;
}

TextTexture TextRenderer::get(const std::string& text, eng::FontFace face, int sizePx, SDL_Color rgb, int wrapPx,
                              eng::TextAlign align, bool rich) {
    const KeyView view{text,
                       static_cast<int>(face),
                       sizePx,
                       wrapPx,
                       static_cast<int>(align),
                       (static_cast<uint32_t>(rgb.r) << 16) | (static_cast<uint32_t>(rgb.g) << 8) | rgb.b,
                       rich};
    if (auto it = index_.find(view); it != index_.end()) {
        // Splicing moves the node without copying it, so the iterators held in index_ stay valid.
        if (it->second != lru_.begin()) lru_.splice(lru_.begin(), lru_, it->second);
        it->second->stamp = frameStamp_;
        return it->second->tex;
    }
    Key key{text, view.face, view.sizePx, view.wrapPx, view.align, view.rgb, view.rich};
    // An empty or failed render is cached as well, with a null texture and size 0, so it is not
    // attempted again on each call.
    TextTexture tex;
    if (SDL_Surface* s = renderSurface(text, face, sizePx, rgb, wrapPx, align, rich)) {
        tex.texture = SDL_CreateTextureFromSurface(renderer_, s);
        if (tex.texture) {
            SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
            tex.w = s->w;
            tex.h = s->h;
            tex.serial = nextSerial_++;
        }
        SDL_FreeSurface(s);
    }
    lru_.push_front({key, tex, frameStamp_});
    index_[key] = lru_.begin();
    bytes_ += static_cast<size_t>(tex.w) * tex.h * 4;
    // Runs after the new entry has been counted, so the limits include it; within a frame its
    // fresh stamp protects it.
    trim();
    return lru_.front().tex;
}

// Checks the regular face only, since font falls back to it when the bold one is missing. The
// slots 2 and 4 are the regular entries in kFonts.
bool scriptHasFont(eng::FontFace face) {
    const int slot = face == eng::FontFace::Devanagari ? 2 : face == eng::FontFace::Gujarati ? 4 : 0;
    return static_cast<bool>(eng::FontFiles::find(kFonts[slot], platform::fontDir()));
}

TextMeasurer::TextMeasurer() {
    // The callback holds this, so the destructor has to withdraw it before the object's members
    // are gone.
    eng::TextMetrics::setMeasurer([this](const std::string& text, eng::FontFace face, int size, bool rich) {
        return width(text, face, size, rich);
    });
    eng::TextMetrics::setScriptCheck(scriptHasFont);
}

TextMeasurer::~TextMeasurer() {
    eng::TextMetrics::setMeasurer(nullptr);
    eng::TextMetrics::setScriptCheck(nullptr);
}

float TextMeasurer::width(const std::string& text, eng::FontFace face, int fontSize, bool rich) {
    // The text comes last, so slashes in it cannot be confused with the fields before it: face 1,
    // size 24, rich gives "1/24r/" and then the text.
    std::string key = std::to_string(static_cast<int>(face)) + "/" + std::to_string(fontSize) + (rich ? "r/" : "/") + text;
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    float w = 0;
    // Wrapping is off, so the result is the width of the widest line. renderSurface does not touch
    // the SDL renderer, which is null in fonts_; get would need one.
    if (SDL_Surface* s = fonts_.renderSurface(text, face, fontSize, {255, 255, 255, 255}, 0, eng::TextAlign::Left, rich)) {
        w = static_cast<float>(s->w);
        SDL_FreeSurface(s);
    }
    // Past 4096 texts the whole memory is emptied, which costs only measuring again.
    if (widths_.size() > 4096) widths_.clear();
    widths_.emplace(std::move(key), w);
    return w;
}

}  // namespace render
