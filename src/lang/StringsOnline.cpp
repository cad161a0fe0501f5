// Texts of the online features: the Facebook buttons and panels, sharing,
// the social SDK's own screens and the more-games panel.
#include "lang/StringTable.h"

// Builds the rows afresh on each call and returns them by value, so the caller owns its vector and
// changes to it don't reach later calls. A row is four strings told apart by position: the key,
// then the English, Hindi and Gujarati texts. As all four are plain strings, swapping two still
// compiles and puts a text under the wrong language. A comma lost between two literals is as quiet
// a mistake: C++ joins neighbouring literals into one string, so the row comes out one column
// short, with the later texts moved up a place.
std::vector<LocalizationData> onlineStrings() {
    // The 10000 coins of online_invite_text are typed as digits in each of its three texts, not
    // built from a constant as the AD_REWARD toast is, so a new amount means editing all three.
    // Some wordings repeat under separate keys: online_login_facebook and social_login_title carry
    // the same three texts, and editing one leaves the other as it was. Nothing here checks that
    // keys differ; a repeated key would simply give the vector two rows.
    return {
        // ---- menu buttons ----
        {"online_login", "Login", "लॉग इन", "લૉગ ઇન"},
        {"online_logout", "Logout", "लॉग आउट", "લૉગ આઉટ"},
        {"online_invite", "Invite", "आमंत्रण", "આમંત્રણ"},
        {"online_rewards", "Rewards", "इनाम", "ઇનામ"},
        {"online_share", "Share", "शेयर", "શેર"},
        // ---- invite panel and thank-you ----
        {"online_invite_title", "Invite Friends", "दोस्तों को आमंत्रित करें", "મિત્રોને આમંત્રણ આપો"},
        {"online_invite_text",
         "Invite your Facebook friends. For every friend who joins the game you get 10000 coins.",
         "अपने Facebook दोस्तों को आमंत्रित करें। गेम से जुड़ने वाले हर दोस्त के लिए आपको 10000 सिक्के मिलेंगे।",
         "તમારા Facebook મિત્રોને આમંત્રણ આપો. ગેમમાં જોડાનાર દરેક મિત્ર માટે તમને 10000 સિક્કા મળશે."},
        {"online_thanks_title", "Thank you!", "धन्यवाद!", "આભાર!"},
        {"online_thanks_text",
         "Your invitations are on their way. When a friend joins the game, collect your coins at the bell.",
         "आपके निमंत्रण भेज दिए गए हैं। जब कोई दोस्त गेम से जुड़ेगा, तो घंटी पर अपने सिक्के लें।",
         "તમારાં આમંત્રણો મોકલાઈ ગયાં છે. કોઈ મિત્ર ગેમમાં જોડાય ત્યારે ઘંટડી પર તમારા સિક્કા મેળવો."},
        // ---- rewards ----
        {"online_rewards_title", "Friend Rewards", "दोस्तों के इनाम", "મિત્રોનાં ઇનામ"},
        {"online_collect", "Collect", "लें", "મેળવો"},
        {"online_collect_all", "Collect All", "सब लें", "બધું મેળવો"},
        {"online_no_reward_title", "No rewards yet", "अभी कोई इनाम नहीं", "હજી કોઈ ઇનામ નથી"},
        {"online_no_reward_text", "None of the friends you invited has joined yet. Invite more friends!",
         "आपके आमंत्रित दोस्तों में से अभी कोई नहीं जुड़ा है। और दोस्तों को आमंत्रित करें!",
         "તમે આમંત્રિત કરેલા મિત્રોમાંથી હજી કોઈ જોડાયું નથી. વધુ મિત્રોને આમંત્રણ આપો!"},
        {"online_login_first_title", "Log in first", "पहले लॉग इन करें", "પહેલાં લૉગ ઇન કરો"},
        {"online_login_first_text", "Log in with Facebook to see the rewards for the friends you invited.",
         "आमंत्रित दोस्तों के इनाम देखने के लिए Facebook से लॉग इन करें।",
         "આમંત્રિત મિત્રોનાં ઇનામ જોવા માટે Facebook થી લૉગ ઇન કરો."},
        {"online_login_facebook", "Log in with Facebook", "Facebook से लॉग इन करें", "Facebook થી લૉગ ઇન કરો"},
        // ---- the share sheet's toasts ----
        {"share_copied", "Share text copied to the clipboard", "शेयर करने का संदेश क्लिपबोर्ड पर कॉपी हो गया",
         "શેર કરવાનો સંદેશ ક્લિપબોર્ડ પર કૉપિ થઈ ગયો"},
        {"share_logged", "Share text written to the log", "शेयर करने का संदेश लॉग में लिखा गया",
         "શેર કરવાનો સંદેશ લૉગમાં લખાયો"},
        // ---- the social SDK's screens ----
        {"social_login_title", "Log in with Facebook", "Facebook से लॉग इन करें", "Facebook થી લૉગ ઇન કરો"},
        {"social_login_hint", "Choose the account to log in with", "लॉग इन के लिए खाता चुनें",
         "લૉગ ઇન માટે ખાતું પસંદ કરો"},
        {"social_loading", "Loading...", "लोड हो रहा है...", "લોડ થઈ રહ્યું છે..."},
        {"social_logging_in", "Logging in...", "लॉग इन हो रहा है...", "લૉગ ઇન થઈ રહ્યું છે..."},
        {"social_password_hint", "Type the password of this account", "इस खाते का पासवर्ड लिखें",
         "આ ખાતાનો પાસવર્ડ લખો"},
        {"social_password", "Password", "पासवर्ड", "પાસવર્ડ"},
        {"social_login_button", "Log in", "लॉग इन करें", "લૉગ ઇન કરો"},
        {"social_wrong_password", "The account or its password is wrong", "खाता या उसका पासवर्ड गलत है",
         "ખાતું અથવા તેનો પાસવર્ડ ખોટો છે"},
        {"social_no_accounts", "There is no account to log in with", "लॉग इन के लिए कोई खाता नहीं है",
         "લૉગ ઇન માટે કોઈ ખાતું નથી"},
        {"social_request_hint", "Choose the friends to invite", "आमंत्रित करने के लिए दोस्त चुनें",
         "આમંત્રણ આપવા માટે મિત્રો પસંદ કરો"},
        {"social_no_friends", "None of your friends can be invited right now",
         "अभी आपके किसी दोस्त को आमंत्रित नहीं किया जा सकता", "હમણાં તમારા કોઈ મિત્રને આમંત્રણ આપી શકાતું નથી"},
        {"social_send", "Send", "भेजें", "મોકલો"},
        {"social_cancel", "Cancel", "रद्द करें", "રદ કરો"},

        // ---- more games (the exit panel's box) ----
        {"more_games_offline", "You are offline. Our other games show here when you are connected to the internet.",
         "आप ऑफ़लाइन हैं। इंटरनेट से जुड़ने पर हमारे दूसरे गेम यहाँ दिखेंगे।",
         "તમે ઑફલાઇન છો. ઇન્ટરનેટ સાથે જોડાશો ત્યારે અમારી બીજી ગેમ્સ અહીં દેખાશે."},
        {"more_games_none", "There are no other games to show right now.", "अभी दिखाने के लिए कोई दूसरा गेम नहीं है।",
         "હમણાં બતાવવા માટે બીજી કોઈ ગેમ નથી."},
    };
}
