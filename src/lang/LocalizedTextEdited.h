#pragma once
// A text label bound to a string key with three fonts of its own (for the
// Latin, Devanagari and Gujarati scripts: English, Hindi, Gujarati); its
// size never changes.
#include <array>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Ui.h"

class LocalizedTextEdited : public eng::ComponentOf<LocalizedTextEdited> {
public:
    std::string key;
    std::array<eng::FontFace, 3> customeFonts{eng::FontFace::Latin, eng::FontFace::Devanagari,
                                              eng::FontFace::Gujarati};

    void onEnable() override;
    void start() override;
    void onMessage(std::string_view message) override;

    void setFonts();
    void setText();
    eng::Text* label() const;
};
