// Texts that code writes as whole English sentences rather than by a short
// key: the short toasts, the reminders and the share text. Each row's key
// is the sentence exactly as the code writes it (and as the log keeps it);
// the columns are what the player reads, in the player's language. The
// toast, the reminders and the share sheet look their text up here, and a
// sentence without a row is shown as it is.
#include <string>

#include "core/Constants.h"
#include "lang/StringTable.h"

std::vector<LocalizationData> messageStrings() {
    return {
        // ---- toasts ----
        {"Facebook Loged Out", "Logged out of Facebook", "Facebook से लॉग आउट हो गए", "Facebook માંથી લૉગ આઉટ થયા"},
        {"Sorry !! Facebook Login Failed", "Sorry, the Facebook login failed",
         "माफ़ कीजिए, Facebook लॉग इन नहीं हो सका", "માફ કરશો, Facebook લૉગ ઇન થઈ શક્યું નહીં"},
        {"Sorry ! Somethig Went Wrong", "Sorry, something went wrong", "माफ़ कीजिए, कुछ गड़बड़ हो गई",
         "માફ કરશો, કંઈક ખોટું થયું"},
        {"Click Again To Exit Within 3 seconds", "Press again within 3 seconds to quit",
         "बाहर निकलने के लिए 3 सेकंड में फिर दबाएँ", "બહાર નીકળવા માટે 3 સેકન્ડમાં ફરી દબાવો"},
        {"No Video Available...", "No video available", "कोई वीडियो उपलब्ध नहीं", "કોઈ વિડિયો ઉપલબ્ધ નથી"},
        {"Showing Video...", "Showing the video...", "वीडियो दिखाया जा रहा है...", "વિડિયો બતાવાઈ રહ્યો છે..."},
        {"Showing Video ...", "Showing the video...", "वीडियो दिखाया जा रहा है...", "વિડિયો બતાવાઈ રહ્યો છે..."},
        {"Congratulation You've Got Free " + std::to_string(Constants::AD_REWARD) + " Coins",
         "Congratulations! You got " + std::to_string(Constants::AD_REWARD) + " free coins",
         "बधाई हो! आपको " + std::to_string(Constants::AD_REWARD) + " मुफ़्त सिक्के मिले",
         "અભિનંદન! તમને " + std::to_string(Constants::AD_REWARD) + " મફત સિક્કા મળ્યા"},
        {"You've Got 1 free Spin", "You got 1 free spin", "आपको 1 मुफ़्त स्पिन मिला", "તમને 1 મફત સ્પિન મળ્યું"},
        {"Could Not Load Custom Profile Please Select Other One",
         "Could not load your picture. Please choose another one.",
         "आपकी तस्वीर लोड नहीं हो सकी। कृपया कोई दूसरी चुनें।",
         "તમારું ચિત્ર લોડ થઈ શક્યું નહીં. કૃપા કરીને બીજું પસંદ કરો."},

        // ---- reminders: the title and the bodies ----
        {"Play Rizova Devir Now", "Play Rummy now", "अभी रमी खेलें", "હમણાં રમી રમો"},
        {"Improve your Judgement skills by playing \"Tavlo\".", "Improve your judgement by playing Rummy.",
         "रमी खेलकर अपनी समझ बढ़ाइए।", "રમી રમીને તમારી સમજ વધારો."},
        {"Have fun by playing \"Tavlo\" anytime anywhere!", "Have fun playing Rummy anytime, anywhere!",
         "कभी भी, कहीं भी रमी खेलने का मज़ा लीजिए!", "ગમે ત્યારે, ગમે ત્યાં રમી રમવાની મજા માણો!"},
        {"World\u2019s number 1 \"Tavlo\" is waiting for you!", "The world\u2019s number 1 Rummy is waiting for you!",
         "दुनिया का नंबर 1 रमी आपका इंतज़ार कर रहा है!", "દુનિયાની નંબર 1 રમી તમારી રાહ જોઈ રહી છે!"},
        {"Did you complted today's Quest ? Complete them now!", "Have you completed today's quests? Complete them now!",
         "क्या आपने आज के मिशन पूरे किए? अभी पूरे कीजिए!", "શું તમે આજના મિશન પૂરા કર્યા? હમણાં જ પૂરા કરો!"},
        {"Complete Daily Quests to earn some Extra Chips !", "Complete daily quests to earn extra coins!",
         "दैनिक मिशन पूरे करके और सिक्के कमाइए!", "દૈનિક મિશન પૂરા કરીને વધુ સિક્કા કમાઓ!"},
        {"Your Daily Bonus is Ready To Collect ! Collect Now !", "Your daily bonus is ready. Collect it now!",
         "आपका दैनिक बोनस तैयार है। अभी लीजिए!", "તમારું દૈનિક બોનસ તૈયાર છે. હમણાં જ મેળવો!"},

        // ---- the share text (English; the share has its own Hindi and
        // Gujarati sentences) and its subject ----
        {"To Play Tavlo, Download Now!" + std::string(27, ' '), "Download Rummy now and play!",
         "अपने फोन में Rummy खेल खेलने के लिए अभी डाउनलोड कीजिये Rummy!",
         "હવે તમારા ફોન પર Rummy રમત રમવા માટે અત્યારેજ ડોઉનલોડ કરો Rummy!"},
        {"Tavlo" + std::string(2, ' '), "Rummy", "रमी", "રમી"},
    };
}
