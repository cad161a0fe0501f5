#pragma once
// Text labels as textures: SDL2_ttf with HarfBuzz shaping, one font per
// script (DejaVu Sans for Latin and the suit symbols, Noto Sans Devanagari,
// Noto Sans Gujarati, each in regular and bold), rich-text colour and bold
// tags, word wrapping, and an LRU cache of the rendered labels.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ui.h"

namespace render {

// One run of text in a single font and colour.
struct TextRun {
    std::string text;
    SDL_Color color{255, 255, 255, 255};
    bool bold = false;
};

// Splits rich text into runs. Understands <color=name|#rgb|#rrggbb|#rrggbbaa>,
// </color>, <b>, </b> (and ignores <i>, </i>); anything else is literal text.
std::vector<TextRun> parseRichText(const std::string& text, bool rich, SDL_Color base);

struct TextTexture {
    SDL_Texture* texture = nullptr;  // null for an empty label
    int w = 0, h = 0;                // pixels
    uint64_t serial = 0;             // distinct for every texture made
};

class TextRenderer {
public:
    explicit TextRenderer(SDL_Renderer* renderer, size_t maxEntries = 256);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The label rendered at sizePx pixels, in colour rgb (alpha is applied
    // when drawing), wrapped at wrapPx (0 = no wrapping), lines aligned.
    // The texture belongs to the cache: use it before the next get().
    TextTexture get(const std::string& text, eng::FontFace face, int sizePx, SDL_Color rgb, int wrapPx,
                    eng::TextAlign align, bool rich);

    // Renders a label into a new ARGB8888 surface (null for an empty label).
    SDL_Surface* renderSurface(const std::string& text, eng::FontFace face, int sizePx, SDL_Color rgb, int wrapPx,
                               eng::TextAlign align, bool rich);

    size_t size() const { return lru_.size(); }
    void clear();
    // Starts a frame: textures handed out from now on stay alive until the
    // next beginFrame(), however full the cache gets.
    void beginFrame();

    static constexpr size_t kMaxBytes = 48u << 20;  // pixels kept, in all

    // The folders searched for the font files by their exact names, first
    // match winning: the font_dir setting's, then the system's (these only
    // when fontconfig cannot be used; see eng::FontFiles).
    static std::vector<std::string> fontDirectories();

private:
    enum Family { Latin = 0, Deva = 1, Gujr = 2 };
    struct Key {
        std::string text;
        int face, sizePx, wrapPx, align;
        uint32_t rgb;
        bool rich;
        bool operator==(const Key&) const = default;
    };
    // A key that refers to the label's text instead of copying it: a label
    // found in the cache costs no copy.
    struct KeyView {
        std::string_view text;
        int face, sizePx, wrapPx, align;
        uint32_t rgb;
        bool rich;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const Key& k) const;
        size_t operator()(const KeyView& k) const;
    };
    struct KeyEq {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.face == b.face && a.sizePx == b.sizePx && a.wrapPx == b.wrapPx && a.align == b.align &&
                   a.rgb == b.rgb && a.rich == b.rich && std::string_view(a.text) == std::string_view(b.text);
        }
    };
    struct Entry {
        Key key;
        TextTexture tex;
        uint64_t stamp = 0;  // frame of the last use
    };

    void trim();
    TTF_Font* font(int family, bool bold, int sizePx);
    int familyFor(uint32_t cp, int base, int prev, bool bold, int sizePx);

    SDL_Renderer* renderer_;
    size_t maxEntries_;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash, KeyEq> index_;
    std::map<std::pair<int, int>, TTF_Font*> fonts_;  // (family*2+bold, px)
    bool ttfReady_ = false;
    uint64_t nextSerial_ = 1;
    uint64_t frameStamp_ = 0;  // 0: no frame running (tests, tools)
    size_t bytes_ = 0;
    bool missingLogged_[6] = {};
};

// Whether a font for the script of the face can be found (fontconfig).
bool scriptHasFont(eng::FontFace face);

// The engine's text measurer (eng::TextMetrics) while it lives: widths by
// the same fonts, fallbacks and shaping the labels are drawn with, at the
// 1280x720 design size. Measured texts are remembered. It also tells the
// engine which scripts have a font (TextMetrics::canDraw).
class TextMeasurer {
public:
    TextMeasurer();
    ~TextMeasurer();
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;

    float width(const std::string& text, eng::FontFace face, int fontSize, bool rich);

private:
    TextRenderer fonts_{nullptr, 1};
    std::unordered_map<std::string, float> widths_;
};

}  // namespace render
