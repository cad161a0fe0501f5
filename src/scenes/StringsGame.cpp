// Texts of the card table ("Game" scene): buttons, labels, pop-ups and the
// score board. "{0}" stands for a number or a name filled in by code.
#include "scenes/StringTable.h"

// Builds a new vector on each call, so callers should read texts through stringTable(), which
// keeps one copy. A row holds the key, then English, Hindi and Gujarati in that fixed order;
// swapping two columns still compiles and shows the wrong language. The in-game menu's
// game_settings_ rows live in shellStrings(), which is joined before this set, so a new game_ key
// must be checked against that set too: a duplicate added here would be hidden by the shell's row.
std::vector<LocalizationData> gameStrings() {
    // A row with {0} needs it in all three languages, placed where that language's grammar wants
    // it: with the name Asha, game_declared reads "Asha declared!" in English, while Hindi and
    // Gujarati put a particle between the name and the verb. The factor 80 in game_not_enough_text
    // is plain text in each language, not a placeholder. At a stake of 5 it promises a limit of
    // 400 coins, so a change of the table's rule must be repeated in three strings.
    return {
        // ---- table ----
        {"game_stock", "Stock", "स्टॉक", "સ્ટોક"},
        {"game_draw", "Draw", "उठाएँ", "ઉપાડો"},
        {"game_take", "Take", "लें", "લો"},
        {"game_discard", "Discard", "डिस्कार्ड", "ડિસ્કાર્ડ"},
        {"game_group", "Group", "ग्रुप", "ગ્રુપ"},
        {"game_declare", "Declare", "डिक्लेयर", "ડિક્લેર"},
        {"game_add_here", "Add here", "यहाँ जोड़ें", "અહીં ઉમેરો"},
        {"game_stake", "Stake", "दांव", "દાવ"},
        {"game_points", "Points", "अंक", "પોઇન્ટ"},
        {"game_you", "You", "आप", "તમે"},
        {"game_pure_sequence", "Pure sequence", "शुद्ध सीक्वेंस", "શુદ્ધ સિક્વન્સ"},
        {"game_two_sequences", "Two sequences", "दो सीक्वेंस", "બે સિક્વન્સ"},
        {"game_joker", "Joker", "जोकर", "જોકર"},
        {"game_your_turn", "Your turn", "आपकी बारी", "તમારો વારો"},
        {"game_hand_count", "Hand {0}", "हाथ {0}", "હાથ {0}"},
        {"game_declare_badge", "DECLARE!", "डिक्लेयर!", "ડિક્લેર!"},
        {"game_prompt_draw", "Your turn: draw a card", "आपकी बारी: एक पत्ता उठाएँ", "તમારો વારો: એક પત્તું ઉપાડો"},
        {"game_prompt_discard", "Discard a card", "एक पत्ता डिस्कार्ड करें", "એક પત્તું ડિસ્કાર્ડ કરો"},
        {"game_you_declared", "You declared!", "आपने डिक्लेयर किया!", "તમે ડિક્લેર કર્યું!"},
        {"game_declared", "{0} declared!", "{0} ने डिक्लेयर किया!", "{0} એ ડિક્લેર કર્યું!"},
        {"game_declared_show", "{0} declared! Press Declare to show your hand",
         "{0} ने डिक्लेयर किया! डिक्लेयर दबाकर पत्ते दिखाएँ",
         "{0} એ ડિક્લેર કર્યું! ડિક્લેર દબાવી પત્તા બતાવો"},

        // ---- pop-ups ----
        {"game_not_enough_title", "Not enough coins", "पर्याप्त सिक्के नहीं हैं", "પૂરતા સિક્કા નથી"},
        {"game_not_enough_text", "You need 80 times the stake in coins to play another round at this table.",
         "इस टेबल पर अगला राउंड खेलने के लिए आपके पास दांव के 80 गुना सिक्के होने चाहिए।",
         "આ ટેબલ પર બીજો રાઉન્ડ રમવા માટે તમારી પાસે દાવના 80 ગણા સિક્કા હોવા જોઈએ."},
        {"game_rate_title", "Enjoying the game?", "क्या आपको खेल पसंद आ रहा है?", "શું તમને રમત ગમી રહી છે?"},
        {"game_rate_text", "Please rate us in the store!", "कृपया स्टोर में हमें रेटिंग दें!",
         "કૃપા કરીને સ્ટોરમાં અમને રેટિંગ આપો!"},
        {"game_rate_now", "Rate Us", "रेटिंग दें", "રેટિંગ આપો"},
        {"game_later", "Later", "बाद में", "પછી"},
        {"game_ok", "OK", "ठीक है", "બરાબર"},

        // ---- score board ----
        {"game_round_result", "Round Result", "राउंड का नतीजा", "રાઉન્ડનું પરિણામ"},
        {"game_wins_round", "{0} wins the round", "{0} ने राउंड जीता", "{0} રાઉન્ડ જીત્યા"},
        {"game_stake_per_point", "Stake {0} / point", "दांव {0} / अंक", "દાવ {0} / પોઇન્ટ"},
        {"game_winner", "WINNER", "विजेता", "વિજેતા"},
        {"game_head_player", "Player", "खिलाड़ी", "ખેલાડી"},
        {"game_head_hand", "Hand", "हाथ", "હાથ"},
        {"game_head_points", "Points", "अंक", "પોઇન્ટ"},
        {"game_head_chips", "Chips", "चिप्स", "ચિપ્સ"},
        {"game_next_round", "Next Round", "अगला राउंड", "આગલો રાઉન્ડ"},
        {"game_you_won", "YOU WON!", "आप जीत गए!", "તમે જીતી ગયા!"},
        {"game_lobby", "Lobby", "लॉबी", "લોબી"},
    };
}
