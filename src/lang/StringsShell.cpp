// Texts of the app shell: loading screen, settings panels, quitting, the
// how-to-play panel, the magic chest's reward line and the platform panels
// (house adverts, the picture path entry).
#include "lang/StringTable.h"

std::vector<LocalizationData> shellStrings() {
    return {
        // ---- loading screen ----
        {"loading", "Loading...", "लोड हो रहा है...", "લોડ થઈ રહ્યું છે..."},

        // ---- menu settings panel ----
        {"settings_title", "Settings", "सेटिंग्स", "સેટિંગ્સ"},
        {"settings_sound", "Sound", "आवाज़", "અવાજ"},
        {"settings_language", "Language", "भाषा", "ભાષા"},
        {"settings_close", "Close", "बंद करें", "બંધ કરો"},
        {"settings_drop", "Allow drop", "ड्रॉप की अनुमति", "ડ્રૉપની છૂટ"},
        {"settings_drop_note", "Leave a round for 20 points before your first draw, 40 after",
         "पहला पत्ता उठाने से पहले 20 अंक, बाद में 40 अंक देकर राउंड छोड़ें",
         "પહેલું પત્તું ઉપાડતાં પહેલાં 20 પોઇન્ટ, પછી 40 પોઇન્ટ આપી રાઉન્ડ છોડો"},
        {"lang_english", "English", "English", "English"},
        {"lang_hindi", "हिन्दी", "हिन्दी", "हिन्दी"},
        {"lang_gujarati", "ગુજરાતી", "ગુજરાતી", "ગુજરાતી"},
        {"language_choose", "Choose your language", "अपनी भाषा चुनें", "તમારી ભાષા પસંદ કરો"},

        // ---- quit overlay (back key) ----
        {"quit_title", "Leave the table?", "टेबल छोड़ें?", "ટેબલ છોડવું છે?"},
        {"quit_question", "Do you want to go back to the main menu?", "क्या आप मुख्य मेनू पर वापस जाना चाहते हैं?",
         "શું તમે મુખ્ય મેનૂ પર પાછા જવા માંગો છો?"},
        {"quit_yes", "Yes", "हाँ", "હા"},
        {"quit_no", "No", "नहीं", "ના"},

        // ---- in-game settings panel and exit question ----
        {"game_settings_title", "Menu", "मेनू", "મેનૂ"},
        {"game_settings_exit", "Exit Table", "टेबल छोड़ें", "ટેબલ છોડો"},
        {"game_settings_sound", "Sound", "आवाज़", "અવાજ"},
        {"game_settings_rules", "How to Play", "कैसे खेलें", "કેવી રીતે રમવું"},
        {"exit_title", "Exit", "बाहर निकलें", "બહાર નીકળો"},
        {"exit_question", "Are you sure you want to quit?", "क्या आप सच में खेल छोड़ना चाहते हैं!",
         "શું તમે ખરેખર રમત છોડવા માંગો છો!"},
        // The exit cost reads: exit_cost_before + amount (in red) + exit_cost_after.
        {"exit_cost_before", "If you leave now, you will lose ", "अगर आप अभी छोड़ते हैं तो आपके ",
         "જો તમે અત્યારે છોડશો તો તમારા "},
        {"exit_cost_after", " of your coins!", " बूट सिक्के कट जाएँगे !", " બૂટ સિક્કા કપાઈ જશે !"},
        {"exit_yes", "Yes", "हाँ", "હા"},
        {"exit_no", "No", "नहीं", "ના"},

        // ---- how to play ----
        {"htp_title", "How to Play", "कैसे खेलें", "કેવી રીતે રમવું"},
        {"htp_next", "Next", "आगे", "આગળ"},
        {"htp_prev", "Back", "पीछे", "પાછળ"},
        {"htp_close", "Close", "बंद करें", "બંધ કરો"},

        // ---- magic chest: "reward_message" + " " + amount ----
        {"reward_message", "Your reward:", "आपका इनाम:", "તમારું ઇનામ:"},

        // ---- house adverts ----
        {"house_advert_title", "House advert", "हाउस विज्ञापन", "હાઉસ જાહેરાત"},
        {"house_advert_watch", "Watch to the end to earn your reward", "इनाम पाने के लिए अंत तक देखें",
         "ઇનામ મેળવવા માટે અંત સુધી જુઓ"},
        {"house_advert_enjoy", "Thanks for playing!", "खेलने के लिए धन्यवाद!", "રમવા બદલ આભાર!"},
        {"house_advert_earned", "Reward earned!", "इनाम मिल गया!", "ઇનામ મળી ગયું!"},
        {"house_advert_close", "Close", "बंद करें", "બંધ કરો"},
        {"house_banner", "House banner", "हाउस बैनर", "હાઉસ બેનર"},
        // The house adverts' offers: the game's own tables, shop and themes.
        {"house_ad_tables_title", "Play at a table of 4", "4 खिलाड़ियों की टेबल पर खेलें", "4 ખેલાડીઓના ટેબલ પર રમો"},
        {"house_ad_tables_body", "Choose 2, 3 or 4 seats and your stake on the menu.",
         "मेनू पर 2, 3 या 4 सीटें और अपना दांव चुनें।", "મેનુ પર 2, 3 કે 4 બેઠકો અને તમારો દાવ પસંદ કરો."},
        {"house_ad_shop_title", "New card faces in the Shop", "दुकान में पत्तों के नए रूप", "દુકાનમાં પત્તાંના નવા દેખાવ"},
        {"house_ad_shop_body", "Card faces, card backs, backgrounds and tables for your coins.",
         "आपके सिक्कों से पत्तों के रूप, पीठ, पृष्ठभूमि और टेबल।",
         "તમારા સિક્કાથી પત્તાંના દેખાવ, પીઠ, પૃષ્ઠભૂમિ અને ટેબલ."},
        {"house_ad_theme_title", "Play on a new table", "नई टेबल पर खेलें", "નવા ટેબલ પર રમો"},
        {"house_ad_theme_body", "Pick a table in the Shop: every round is dealt on it.",
         "दुकान में टेबल चुनें: हर राउंड उसी पर बाँटा जाएगा।", "દુકાનમાં ટેબલ પસંદ કરો: દરેક રાઉન્ડ તેના પર વહેંચાશે."},

        // ---- a second copy of the game on the same data folder ----
        {"already_running_title", "Already running", "गेम पहले से चल रहा है", "ગેમ પહેલેથી ચાલુ છે"},
        {"already_running_text",
         "The game is already running with this data folder. Close the other window first, then start the game again.",
         "गेम इसी डेटा फ़ोल्डर के साथ पहले से चल रहा है। पहले दूसरी विंडो बंद करें, फिर गेम दोबारा शुरू करें।",
         "ગેમ આ જ ડેટા ફોલ્ડર સાથે પહેલેથી ચાલી રહી છે. પહેલાં બીજી વિન્ડો બંધ કરો, પછી ગેમ ફરી શરૂ કરો."},
        {"already_running_close", "Close", "बंद करें", "બંધ કરો"},

        // ---- picture path entry (desktop gallery picker) ----
        {"picker_hint", "Type the full path of a PNG or JPEG picture", "PNG या JPEG तस्वीर का पूरा पाथ लिखें",
         "PNG અથવા JPEG ચિત્રનો પૂરો પાથ લખો"},
        {"picker_ok", "OK", "ठीक है", "બરાબર"},
        {"picker_cancel", "Cancel", "रद्द करें", "રદ કરો"},

        // ---- the ledger of a round left open, and saving that failed ----
        // {0}: the coins charged at start for the round the last run left open.
        {"round_left_open_charged", "Your last round was left unfinished: {0} coins charged, as leaving it costs",
         "आपका पिछला राउंड अधूरा छूटा था: उसे छोड़ने के {0} सिक्के काटे गए",
         "તમારો છેલ્લો રાઉન્ડ અધૂરો રહ્યો હતો: તેને છોડવાના {0} સિક્કા કપાયા"},
        {"save_failed_notice", "Progress could not be saved. The game tries again with the next change.",
         "प्रगति सहेजी नहीं जा सकी। अगले बदलाव पर खेल फिर कोशिश करेगा।",
         "પ્રગતિ સાચવી શકાઈ નહીં. આગલા ફેરફારે રમત ફરી પ્રયત્ન કરશે."},
    };
}
