#include "human/HandRow.h"

#include <algorithm>

#include "human/CardGroup.h"
#include "table/Card.h"

std::vector<float> HandRow::place(const std::vector<float>& want, const std::vector<float>& w,
                                  const std::vector<Span>& blocked, Span line, float gap) {
    const size_t n = want.size();
    if (n == 0) return {};
    // The free stretches of the line, left to right.
    std::vector<Span> cuts = blocked;
    std::sort(cuts.begin(), cuts.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    std::vector<Span> free;
    float from = line.lo;
    for (const Span& c : cuts) {
        if (c.lo - gap > from) free.push_back({from, std::min(c.lo - gap, line.hi)});
        from = std::max(from, c.hi + gap);
        if (from >= line.hi) break;
    }
    if (from < line.hi) free.push_back({from, line.hi});
    if (free.empty()) return {};

    // Each button goes to the stretch under its wanted centre, or the nearer
    // one when a raised card lies there; the order of the buttons is kept.
    std::vector<size_t> seg(n);
    size_t lastSeg = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t best = 0;
        float bestDist = 1e30f;
        for (size_t k = 0; k < free.size(); ++k) {
            float d = want[i] < free[k].lo ? free[k].lo - want[i] : want[i] > free[k].hi ? want[i] - free[k].hi : 0;
            if (d < bestDist) {
                bestDist = d;
                best = k;
            }
        }
        seg[i] = std::max(best, lastSeg);
        lastSeg = seg[i];
    }

    std::vector<float> x(n);
    for (size_t k = 0; k < free.size(); ++k) {
        size_t a = n, b = 0;  // buttons [a, b) in stretch k
        for (size_t i = 0; i < n; ++i)
            if (seg[i] == k) {
                a = std::min(a, i);
                b = i + 1;
            }
        if (a >= b) continue;
        float need = 0;
        for (size_t i = a; i < b; ++i) need += w[i] + (i > a ? gap : 0);
        if (need > free[k].hi - free[k].lo + 1e-3f) return {};
        // Pushed right past the left neighbours, then pulled left inside the
        // stretch's right end: as near their groups as the room allows.
        for (size_t i = a; i < b; ++i) {
            x[i] = std::max(want[i], free[k].lo + w[i] / 2);
            if (i > a) x[i] = std::max(x[i], x[i - 1] + (w[i - 1] + w[i]) / 2 + gap);
        }
        for (size_t i = b; i-- > a;) {
            x[i] = std::min(x[i], free[k].hi - w[i] / 2);
            if (i + 1 < b) x[i] = std::min(x[i], x[i + 1] - (w[i] + w[i + 1]) / 2 - gap);
        }
    }
    return x;
}

void HandRow::rebuild() {
    eng::HorizontalLayout::rebuild();

    // The buttons showing; most of the time there are none and the cards
    // need not be looked at.
    items_.clear();
    for (const auto& ch : go().children()) {
        if (ch->destroyed() || !ch->activeSelf()) continue;
        CardGroup* g = ch->getComponent<CardGroup>();
        if (!g) continue;
        if (eng::GameObject* b = g->addHereButton.get(); b && b->activeSelf()) items_.push_back({ch.get(), b});
    }
    if (items_.empty()) return;

    raised_.clear();
    for (const auto& ch : go().children()) {
        if (ch->destroyed() || !ch->activeSelf() || !ch->getComponent<CardGroup>()) continue;
        for (const auto& cardObj : ch->children()) {
            Card* c = cardObj->destroyed() ? nullptr : cardObj->getComponent<Card>();
            eng::Image* pic = c ? c->card_image.get() : nullptr;
            if (!pic || pic->go().localPosition.y < 1.f) continue;
            const float cx = ch->localPosition.x + cardObj->localPosition.x;
            const float half = cardObj->size.x * cardObj->localScale.x / 2;
            raised_.push_back({cx - half, cx + half});
        }
    }

    want_.clear();
    width_.clear();
    for (const Item& it : items_) {
        want_.push_back(it.group->localPosition.x);
        width_.push_back(it.button->size.x);
    }
    const Span line{-halfWidth, halfWidth};
    std::vector<float> x = place(want_, width_, raised_, line);
    std::vector<int> lineOf(items_.size(), 0);
    if (x.empty()) {
        // Too many for one line: every second button one line up.
        x.assign(items_.size(), 0);
        for (int parity = 0; parity < 2; ++parity) {
            std::vector<float> subWant, subWidth;
            std::vector<size_t> idx;
            for (size_t i = static_cast<size_t>(parity); i < items_.size(); i += 2) {
                idx.push_back(i);
                subWant.push_back(want_[i]);
                subWidth.push_back(width_[i]);
            }
            std::vector<float> sub = place(subWant, subWidth, raised_, line);
            for (size_t j = 0; j < idx.size(); ++j) {
                x[idx[j]] = sub.empty() ? subWant[j] : sub[j];
                lineOf[idx[j]] = parity;
            }
        }
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        eng::GameObject* b = items_[i].button;
        const float up = lineOf[i] ? b->size.y + kGap : 0;
        b->localPosition = {x[i] - items_[i].group->localPosition.x, buttonY + up, b->localPosition.z};
    }
}
