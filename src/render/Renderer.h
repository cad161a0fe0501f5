#pragma once
// Draws the scene tree with an SDL_Renderer.
//
// A scalable picture (one with slice margins) is drawn as up to nine parts:
// corners at their own size in design units, edges and middle stretched.
//
// Roots in draw order (sort order, then scene order), then children depth
// first in sibling order; inactive objects are skipped. Each object draws its
// Image (sprite tinted by colour; a null sprite is a plain rectangle of the
// colour; dimmed while a Selectable on it is not interactable), then its
// Text. A CanvasGroup's alpha multiplies down its subtree. Quads are the
// object's rectangle through the full world transform with z dropped, so a
// card turning about the vertical axis narrows.
//
// A frame is first collected into a draw list; when the list equals the one
// drawn last time, nothing needs drawing. Before that, a cheaper pass reads
// only what the list is made from (which objects show, their transforms,
// sizes, opacity, pictures and labels): when none of it changed since the
// last frame, the list is not collected at all, so an idle screen costs
// almost nothing.
#include <SDL.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/Picture.h"
#include "render/Offscreen.h"
#include "render/TextRenderer.h"
#include "render/Viewport.h"

namespace render {

// The rectangle r clipped to a w x h output; false when nothing of it is
// left (then r is empty), so an empty region updates nothing.
bool clipToOutput(SDL_Rect& r, int w, int h);

class Renderer {
public:
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Collects the scene; unless force is set and the picture on screen is
    // already this one, clears the output to black and draws the scene into
    // the viewport (clipped to it). Returns whether it drew (then present).
    // With `changed`, the output is taken to keep its pixels between frames
    // (the software renderer on a window surface): only the region that
    // changed may be drawn again, and *changed tells which one; it always
    // lies inside the output. A frame whose changes are all off the output
    // draws nothing and returns false.
    bool drawFrame(const Viewport& vp, bool force = true, SDL_Rect* changed = nullptr);

    // The texture of a picture, uploaded on first use and again whenever the
    // picture's version changes. *opaque tells whether every pixel is opaque.
    SDL_Texture* texture(const eng::Sprite& sprite, bool* opaque = nullptr);
    // Frees textures of pictures that no longer exist.
    void sweep();

    size_t textureCount() const { return textures_.size(); }
    size_t drawCount() const { return drawn_.size(); }  // quads of the last frame drawn
    TextRenderer& text() { return text_; }
    SDL_Renderer* sdl() const { return renderer_; }

    struct Mat;  // world transform of an object

    struct DrawCmd {
        enum Kind : uint8_t { Copy, CopyEx, Fill, Geometry } kind = Copy;
        SDL_Texture* tex = nullptr;
        uint64_t texKey = 0;  // identifies the texture's content
        SDL_FRect dst{};
        SDL_Rect src{};  // part of the texture; empty = all of it
        double angle = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color color{};
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Vertex v[4]{};
        bool operator==(const DrawCmd& o) const;
    };

    // The part of the output a frame has to draw again, given the commands
    // drawn last time and this frame's, in the same view. Whole when the
    // lists differ in length; otherwise the union of where the differing
    // commands were and are, clipped to `area` (the visible part of the
    // output). A change that lies wholly outside it, or no change, is Nothing.
    struct Region {
        enum Kind { Nothing, Part, Whole } kind = Whole;
        SDL_Rect rect{};  // Part: inside area
    };
    static Region changedRegion(const std::vector<DrawCmd>& before, const std::vector<DrawCmd>& now,
                                const SDL_Rect& area);
    // Pixels a command can touch, with a margin for filtering.
    static SDL_Rect bounds(const DrawCmd& c);

private:
    struct TexEntry {
        std::weak_ptr<const eng::Picture> picture;
        uint64_t version = 0;
        uint64_t serial = 0;
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;
    };
    struct ScaledKey {
        const eng::Picture* picture;
        uint64_t serial;
        int w, h;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        ScaledKey key;
        SDL_Texture* texture;
        uint64_t frame;  // last frame that drew it
    };

    // The tree in draw order (roots in draw order, then depth first),
    // flattened: made again only when its shape or the roots' order changes.
    static constexpr uint32_t kNoParent = ~0u;
    struct Node {
        eng::GameObject* g;
        uint32_t parent;  // index, or kNoParent for a root
        uint32_t end;     // one past the last node of its subtree
        uint32_t firstPart, partCount;
    };
    // The components drawing reads, in the object's order.
    struct Part {
        eng::Component* c;
        const eng::Selectable* control;  // Control only
        enum Kind : uint8_t { Group, Picture, Label, Control } kind;
    };
    // What a shown object draws this frame.
    struct Look {
        eng::Image* image = nullptr;
        eng::Text* label = nullptr;
        float alpha = 1;       // its groups' opacity times its parent's
        bool blocked = false;  // under a group that is not interactable
        bool dimmed = false;   // a control that cannot be used now
    };
    void index();
    Look look(const Node& n, const Look* up) const;
    void collect(const Viewport& vp);
    void draw(const eng::GameObject& g, const Look& lk, const Mat& m, const Viewport& vp);
    // The words of the scene's signature: what collect() reads, in the order
    // it reads it. True when it differs from the last frame's. The fonts and
    // the engine's text measurer are taken to stay the same while the
    // renderer lives.
    bool signatureChanged();
    void sign();
    void signPicture(const eng::Sprite& sprite);
    void signText(const std::string& text);
    void addQuad(SDL_Texture* tex, uint64_t texKey, bool opaque, const eng::Sprite* sprite, int texW, int texH,
                 const Mat& m, const Viewport& vp, float x0, float y0, float x1, float y1, SDL_Color col,
                 const SDL_Rect* src = nullptr);
    // A scalable picture over the rectangle (x0, y0)-(x1, y1): its corners
    // at their own size, its edges and middle stretched.
    void addSliced(SDL_Texture* tex, uint64_t texKey, const eng::Picture& pic, const Mat& m, const Viewport& vp,
                   float x0, float y0, float x1, float y1, SDL_Color col);
    SDL_Texture* scaledTexture(const eng::Sprite& sprite, uint64_t serial, int w, int h);
    // clip: the rectangle the frame is drawn in (pixels).
    void submit(const DrawCmd& c, const SDL_Rect& clip);

    SDL_Renderer* renderer_;
    bool software_ = false;
    TextRenderer text_;
    std::unordered_map<const eng::Picture*, TexEntry> textures_;
    uint64_t nextSerial_ = 1;
    std::list<Scaled> scaledLru_;  // software renderer: copies pre-scaled to their size on screen
    std::unordered_map<ScaledKey, std::list<Scaled>::iterator, ScaledHash> scaledIndex_;
    std::vector<DrawCmd> cmds_, drawn_;
    std::vector<Node> nodes_;
    std::vector<Part> parts_;
    std::vector<Look> looks_;  // by node, this frame
    std::vector<Mat> mats_;    // by node, this frame
    uint64_t indexedTree_ = 0, indexedOrder_ = 0;
    std::weak_ptr<const char> world_;  // the world indexed
    bool indexed_ = false;
    struct Signature {
        std::vector<uint32_t> words, last;
        std::vector<std::string> texts;  // the labels' texts, in tree order
        // The pictures shown, in tree order; a live weak pointer tells that
        // an equal address is still the same picture.
        std::vector<const eng::Picture*> pictures;
        std::vector<std::weak_ptr<const eng::Picture>> alive;
        size_t textCount = 0, pictureCount = 0;
        bool changed = true;  // a text, a picture or the tree's shape differs
    } sig_;
    Viewport drawnVp_;
    bool haveDrawn_ = false;
    long framesSinceSweep_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace render
