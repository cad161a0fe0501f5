// Texts of the menu's coin sources: the fortune wheel, the magic chest, the
// rewarded videos and the theme shop with its purchase pop-up.
#include "lang/StringTable.h"

// Returns a new vector on each call, with rows of key, English, Hindi and Gujarati in that order.
// The 500 coins for a video are typed into three rows, video_coins_offer, menu_earn_coins and
// buy_not_enough, so a new amount means nine strings to edit here.
std::vector<LocalizationData> rewardStrings() {
    // Rows that look alike in English are not interchangeable. reward_wheel_button and wheel_title
    // both read "Lucky Wheel", but the button spells the English name in Hindi and Gujarati
    // letters while the title translates it; the two "Magic Chest" rows differ as well, the
    // button's being the shorter. chest_collect and chest_collect_caption differ by the
    // exclamation mark, and video_none_short is a briefer form of video_none. Merging such a pair
    // would change what Hindi and Gujarati players read.
    return {
        // ---- menu buttons ----
        {"reward_wheel_button", "Lucky Wheel", "लकी व्हील", "લકી વ્હીલ"},
        {"reward_chest_button", "Magic Chest", "संदूक", "પેટી"},
        {"reward_shop_button", "Shop", "दुकान", "દુકાન"},
        {"reward_video_button", "Free Coins", "मुफ़्त सिक्के", "મફત સિક્કા"},
        {"video_coins_offer", "Watch +500", "देखें +500", "જુઓ +500"},
        {"video_none", "No video available", "कोई वीडियो उपलब्ध नहीं", "કોઈ વિડિયો ઉપલબ્ધ નથી"},
        {"video_none_short", "No video", "वीडियो नहीं", "વિડિયો નથી"},
        {"menu_earn_coins", "Earn coins: watch a video (+500)", "सिक्के कमाएँ: वीडियो देखें (+500)",
         "સિક્કા કમાઓ: વિડિયો જુઓ (+500)"},
        // ---- fortune wheel ----
        {"wheel_title", "Lucky Wheel", "भाग्य चक्र", "નસીબનું ચક્ર"},
        {"wheel_spin", "SPIN", "घुमाएँ", "ફેરવો"},
        {"wheel_watch", "Watch a video for a free spin", "मुफ़्त स्पिन के लिए वीडियो देखें",
         "મફત સ્પિન માટે વિડિયો જુઓ"},
        {"wheel_won", "Won on the wheel", "चक्र पर जीते", "ચક્ર પર જીત્યા"},
        {"wheel_hint", "Every prize has the same chance", "हर इनाम का मौका बराबर है", "દરેક ઇનામની તક સરખી છે"},
        // ---- magic chest ----
        {"chest_title", "Magic Chest", "जादुई संदूक", "જાદુઈ પેટી"},
        {"chest_info", "The chest fills while you are on the menu", "मेनू पर रहते हुए संदूक भरता है",
         "તમે મેનુ પર હો ત્યારે પેટી ભરાય છે"},
        {"chest_collect", "Collect!", "लें!", "મેળવો!"},
        {"chest_collect_caption", "Collect", "लें", "મેળવો"},
        {"chest_next", "Next chest in", "अगला संदूक", "આગલી પેટી"},
        // ---- theme shop ----
        {"shop_title", "Theme Shop", "थीम की दुकान", "થીમની દુકાન"},
        {"shop_faces", "Card faces", "पत्तों का रूप", "પત્તાંનો દેખાવ"},
        {"shop_backs", "Card backs", "पत्तों की पीठ", "પત્તાંની પીઠ"},
        {"shop_backgrounds", "Backgrounds", "पृष्ठभूमि", "પૃષ્ઠભૂમિ"},
        {"shop_tables", "Tables", "टेबल", "ટેબલ"},
        {"shop_selected", "Selected", "चुना गया", "પસંદ કરેલું"},
        {"shop_free", "Free", "मुफ़्त", "મફત"},
        {"shop_owned", "Owned", "आपका है", "તમારું છે"},
        {"buy_title", "Buy this item?", "यह चीज़ खरीदें?", "આ વસ્તુ ખરીદો?"},
        {"buy_button", "Buy", "खरीदें", "ખરીદો"},
        {"buy_not_enough", "Not enough coins. Watch a video to earn 500 coins.",
         "पर्याप्त सिक्के नहीं हैं। 500 सिक्के पाने के लिए वीडियो देखें।",
         "પૂરતા સિક્કા નથી. 500 સિક્કા મેળવવા વિડિયો જુઓ."},
        {"buy_watch", "Watch video", "वीडियो देखें", "વિડિયો જુઓ"},
        {"buy_cancel", "Cancel", "रद्द करें", "રદ કરો"},
    };
}
