#pragma once
// Maps card values to the face pictures of the chosen face set and gives the
// chosen back; names suits and ranks for log lines.
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Picture.h"

class CardModel : public eng::ComponentOf<CardModel> {
public:
    static inline CardModel* instance = nullptr;

    std::vector<eng::Sprite> cardFaces;  // 53: Club 2..Ace, Diamond, Heart, Spade, printed joker
    eng::Sprite cardBack;

    void awake() override;
    void start() override;  // reads the pictures from CardSpriteHolder
    void onDestroy() override;

    // Suit 0 -> index 52 whatever the rank; suits 1..4 -> 13 * (suit - 1) + rank - 2;
    // anything else (or an index outside the list) -> no picture.
    eng::Sprite getCardFace(int suite, int rank) const;
    eng::Sprite getCardBack() const;
    // The index getCardFace uses, or -1 for none.
    static int faceIndex(int suite, int rank);

    static std::string getSuit(int i);
    static std::string getRank(int i);

private:
    void loadPictures();
    bool loaded_ = false;
};
