#include "shell/HowToPlay.h"

#include <algorithm>

#include "core/UserPrefs.h"
#include "lang/LocalizedText.h"
#include "ui/SceneKit.h"

namespace {

const std::vector<HowToPlay::Page> kEnglish = {
    {"The aim of the game",
     "Indian Rummy is played with 13 cards each, dealt from two decks of 52 cards with their printed jokers. "
     "Arrange all your cards into sequences and sets and be the first to declare. You play against one, two or "
     "three computer players."},
    {"Your turn",
     "When it is your turn, draw one card: the top card of the closed stock or the top card of the open discard "
     "pile. Then put one card on the discard pile to end your turn. Drag cards to move them between groups; "
     "select several cards and press Group to keep them together."},
    {"Sequences and sets",
     "A sequence is three or more cards of one suit in a row, such as the 4, 5 and 6 of Hearts. The Ace can go high "
     "(Queen, King, Ace) or low (Ace, 2, 3), but not round the corner (King, Ace, 2). A pure sequence uses no joker "
     "in place of a missing card. A set is three or four cards of the same rank, each of a different suit, such as "
     "the 8 of Spades, Hearts and Clubs."},
    {"Jokers",
     "After the deal one card is cut from the stock: for this round every card of its rank becomes a wild joker, "
     "just like the printed jokers. A joker can take the place of any missing card in a sequence or a set. A wild "
     "joker in its own place, such as the 6 in the 5, 6 and 7 of Spades, still makes a pure sequence."},
    {"Declaring",
     "To declare you need at least two sequences, one of them pure, and every other card in sequences or sets. "
     "Draw, arrange your hand and press Declare when it appears; your last loose card is discarded for you. When "
     "another player declares first, arrange what you can and press Declare to show your hand."},
    {"Playing with the keyboard",
     "Left / Right: go from card to card \u00b7 Up / Down: piles or hand\n"
     "Space: select the card, or let it go \u00b7 on a pile, Space or Enter: draw\n"
     "Enter: pick the card up \u00b7 Left / Right: carry it to another group\n"
     "Enter: put it down there \u00b7 Escape: put it back where it was\n"
     "D: Discard \u00b7 G: Group \u00b7 E: Declare \u00b7 H: Hint \u00b7 S: Sort \u00b7 Y: History\n"
     "Escape: close a panel \u00b7 F1: How to Play \u00b7 Ctrl+Q: Quit"},
    {"Points and coins",
     "Cards outside sequences and sets count against you: 2 to 9 count their number; 10, Jack, Queen, King and Ace "
     "count 10; jokers count 0. Without the two sequences your whole hand counts, but never more than 80 points. "
     "Each loser pays their points times the stake per point to the winner. Your coins must cover 80 times the "
     "stake to sit at a table, and leaving a round early costs your points times the stake."},
};

const std::vector<HowToPlay::Page> kHindi = {
    {"खेल का लक्ष्य",
     "इंडियन रमी में हर खिलाड़ी को 13 पत्ते मिलते हैं, जो 52 पत्तों की दो गड्डियों और उनके छपे हुए जोकरों से "
     "बाँटे जाते हैं। अपने सभी पत्तों को सीक्वेंस और सेट में जमाइए और सबसे पहले डिक्लेयर कीजिए। आप एक, दो या "
     "तीन कंप्यूटर खिलाड़ियों के साथ खेलते हैं।"},
    {"आपकी बारी",
     "अपनी बारी आने पर एक पत्ता उठाइए: बंद स्टॉक का ऊपरी पत्ता या खुले डिस्कार्ड ढेर का ऊपरी पत्ता। फिर बारी "
     "खत्म करने के लिए एक पत्ता डिस्कार्ड ढेर पर डालिए। पत्तों को खींचकर एक ग्रुप से दूसरे ग्रुप में ले जाइए; कई "
     "पत्ते चुनकर 'ग्रुप' दबाइए ताकि वे एक साथ रहें।"},
    {"सीक्वेंस और सेट",
     "सीक्वेंस एक ही सूट के तीन या अधिक लगातार पत्ते होते हैं, जैसे पान के 4, 5 और 6। इक्का ऊपर (बेगम, बादशाह, "
     "इक्का) या नीचे (इक्का, 2, 3) लग सकता है, पर घूमकर (बादशाह, इक्का, 2) नहीं। शुद्ध सीक्वेंस में किसी कमी "
     "वाले पत्ते की जगह जोकर नहीं होता। सेट एक ही अंक के तीन या चार पत्ते होते हैं, हर पत्ता अलग सूट का, जैसे "
     "हुकुम, पान और चिड़ी के 8।"},
    {"जोकर",
     "पत्ते बँटने के बाद स्टॉक से एक पत्ता काटा जाता है: इस राउंड में उस अंक के सभी पत्ते छपे हुए जोकरों की तरह "
     "वाइल्ड जोकर बन जाते हैं। जोकर किसी सीक्वेंस या सेट में किसी भी कमी वाले पत्ते की जगह ले सकता है। अपनी ही "
     "जगह पर लगा वाइल्ड जोकर, जैसे हुकुम के 5, 6 और 7 में 6, सीक्वेंस को शुद्ध ही रहने देता है।"},
    {"डिक्लेयर करना",
     "डिक्लेयर करने के लिए कम से कम दो सीक्वेंस चाहिए, जिनमें से एक शुद्ध हो, और बाकी सभी पत्ते सीक्वेंस या सेट "
     "में हों। पत्ता उठाइए, अपने पत्ते जमाइए और 'डिक्लेयर' बटन दिखने पर उसे दबाइए; आपका आखिरी अकेला पत्ता अपने "
     "आप डिस्कार्ड हो जाता है। अगर कोई दूसरा खिलाड़ी पहले डिक्लेयर कर दे, तो जितने हो सकें पत्ते जमाइए और अपने "
     "पत्ते दिखाने के लिए 'डिक्लेयर' दबाइए।"},
    {"कीबोर्ड से खेलना",
     "Left / Right: एक पत्ते से दूसरे पर जाइए \u00b7 Up / Down: ढेर या हाथ\n"
     "Space: पत्ता चुनिए या छोड़िए \u00b7 ढेर पर Space या Enter: पत्ता उठाइए\n"
     "Enter: पत्ता पकड़िए \u00b7 Left / Right: उसे दूसरे ग्रुप पर ले जाइए\n"
     "Enter: वहाँ रखिए \u00b7 Escape: जहाँ था वहीं वापस रखिए\n"
     "D: डिस्कार्ड \u00b7 G: ग्रुप \u00b7 E: डिक्लेयर \u00b7 H: संकेत \u00b7 S: सॉर्ट \u00b7 Y: इतिहास\n"
     "Escape: पैनल बंद कीजिए \u00b7 F1: कैसे खेलें \u00b7 Ctrl+Q: बाहर निकलें"},
    {"अंक और सिक्के",
     "सीक्वेंस और सेट से बाहर के पत्ते आपके खिलाफ गिने जाते हैं: 2 से 9 तक के पत्ते अपनी संख्या जितने; 10, गुलाम, "
     "बेगम, बादशाह और इक्का 10; जोकर 0। दोनों सीक्वेंस न हों तो पूरा हाथ गिना जाता है, पर कभी 80 अंकों से ज़्यादा "
     "नहीं। हर हारने वाला अपने अंक गुणा प्रति अंक दांव जितने सिक्के विजेता को देता है। टेबल पर बैठने के लिए आपके "
     "सिक्के दांव के 80 गुना होने चाहिए, और राउंड बीच में छोड़ने पर अंक गुणा दांव जितने सिक्के कटते हैं।"},
};

const std::vector<HowToPlay::Page> kGujarati = {
    {"રમતનો હેતુ",
     "ઇન્ડિયન રમીમાં દરેક ખેલાડીને 13 પત્તાં મળે છે, જે 52 પત્તાંના બે ડેક અને તેના છાપેલા જોકરમાંથી વહેંચાય "
     "છે. તમારાં બધાં પત્તાંને સિક્વન્સ અને સેટમાં ગોઠવો અને સૌથી પહેલાં ડિક્લેર કરો. તમે એક, બે કે ત્રણ "
     "કમ્પ્યુટર ખેલાડીઓ સામે રમો છો."},
    {"તમારો વારો",
     "તમારો વારો આવે ત્યારે એક પત્તું ઉપાડો: બંધ સ્ટોકનું ઉપરનું પત્તું અથવા ખુલ્લા ડિસ્કાર્ડ ઢગલાનું ઉપરનું "
     "પત્તું. પછી વારો પૂરો કરવા એક પત્તું ડિસ્કાર્ડ ઢગલા પર નાખો. પત્તાંને ખેંચીને એક ગ્રુપમાંથી બીજા "
     "ગ્રુપમાં લઈ જાઓ; ઘણાં પત્તાં પસંદ કરીને 'ગ્રુપ' દબાવો જેથી તે સાથે રહે."},
    {"સિક્વન્સ અને સેટ",
     "સિક્વન્સ એટલે એક જ રંગનાં ત્રણ કે વધુ સળંગ પત્તાં, જેમ કે લાલના 4, 5 અને 6. એક્કો ઉપર (રાણી, બાદશાહ, "
     "એક્કો) કે નીચે (એક્કો, 2, 3) આવી શકે, પણ ફરીને (બાદશાહ, એક્કો, 2) નહીં. શુદ્ધ સિક્વન્સમાં ખૂટતા પત્તાની "
     "જગ્યાએ જોકર હોતો નથી. સેટ એટલે એક જ અંકનાં ત્રણ કે ચાર પત્તાં, દરેક જુદા રંગનું, જેમ કે કાળી, લાલ અને "
     "ફુલ્લીના 8."},
    {"જોકર",
     "પત્તાં વહેંચાયા પછી સ્ટોકમાંથી એક પત્તું કાપવામાં આવે છે: આ રાઉન્ડમાં તે અંકનાં બધાં પત્તાં છાપેલા "
     "જોકરની જેમ વાઇલ્ડ જોકર બની જાય છે. જોકર કોઈ પણ સિક્વન્સ કે સેટમાં ખૂટતા કોઈ પણ પત્તાની જગ્યા લઈ શકે છે. "
     "પોતાની જ જગ્યાએ આવેલો વાઇલ્ડ જોકર, જેમ કે કાળીના 5, 6 અને 7માં 6, સિક્વન્સને શુદ્ધ જ રાખે છે."},
    {"ડિક્લેર કરવું",
     "ડિક્લેર કરવા માટે ઓછામાં ઓછી બે સિક્વન્સ જોઈએ, જેમાંથી એક શુદ્ધ હોય, અને બાકીનાં બધાં પત્તાં સિક્વન્સ કે "
     "સેટમાં હોય. પત્તું ઉપાડો, તમારાં પત્તાં ગોઠવો અને 'ડિક્લેર' બટન દેખાય ત્યારે દબાવો; તમારું છેલ્લું છૂટું "
     "પત્તું આપોઆપ ડિસ્કાર્ડ થાય છે. જો બીજો ખેલાડી પહેલાં ડિક્લેર કરે, તો શક્ય એટલાં પત્તાં ગોઠવો અને તમારાં "
     "પત્તાં બતાવવા 'ડિક્લેર' દબાવો."},
    {"કીબોર્ડથી રમવું",
     "Left / Right: એક પત્તાથી બીજા પર જાઓ \u00b7 Up / Down: ઢગલા કે હાથ\n"
     "Space: પત્તું પસંદ કરો કે છોડો \u00b7 ઢગલા પર Space કે Enter: પત્તું ઉપાડો\n"
     "Enter: પત્તું પકડો \u00b7 Left / Right: તેને બીજા ગ્રુપ પર લઈ જાઓ\n"
     "Enter: ત્યાં મૂકો \u00b7 Escape: જ્યાં હતું ત્યાં પાછું મૂકો\n"
     "D: ડિસ્કાર્ડ \u00b7 G: ગ્રુપ \u00b7 E: ડિક્લેર \u00b7 H: સંકેત \u00b7 S: સૉર્ટ \u00b7 Y: ઇતિહાસ\n"
     "Escape: પેનલ બંધ કરો \u00b7 F1: કેવી રીતે રમવું \u00b7 Ctrl+Q: બહાર નીકળો"},
    {"પોઇન્ટ અને સિક્કા",
     "સિક્વન્સ અને સેટની બહારનાં પત્તાં તમારી વિરુદ્ધ ગણાય છે: 2 થી 9 તેમના અંક જેટલા; 10, ગુલામ, રાણી, "
     "બાદશાહ અને એક્કો 10; જોકર 0. બંને સિક્વન્સ ન હોય તો આખો હાથ ગણાય છે, પણ ક્યારેય 80 પોઇન્ટથી વધુ નહીં. "
     "દરેક હારનાર પોતાના પોઇન્ટ ગુણ્યા પ્રતિ પોઇન્ટ દાવ જેટલા સિક્કા વિજેતાને આપે છે. ટેબલ પર બેસવા તમારા "
     "સિક્કા દાવના 80 ગણા હોવા જોઈએ, અને રાઉન્ડ વચ્ચેથી છોડો તો પોઇન્ટ ગુણ્યા દાવ જેટલા સિક્કા કપાય છે."},
};

}  // namespace

const std::vector<HowToPlay::Page>& HowToPlay::pages(int language) {
    if (language == 1) return kHindi;
    if (language == 2) return kGujarati;
    return kEnglish;
}

int HowToPlay::languageSet() {
    const std::string lang = UserPrefs::Language();
    if (lang == "Hindi") return 1;
    if (lang == "Gujarati") return 2;
    return 0;
}

void HowToPlay::onEnable() {
    for (auto& t : texts)
        if (auto* g = t.get()) g->setActive(false);
    const size_t i = static_cast<size_t>(languageSet());
    if (i < texts.size())
        if (auto* g = texts[i].get()) g->setActive(true);
    ShowPage(0);
}

eng::GameObject* HowToPlay::activeSet() const {
    for (auto& t : texts)
        if (auto* g = t.get(); g && g->activeSelf()) return g;
    return nullptr;
}

int HowToPlay::pageCount() const {
    auto* set = activeSet();
    return set ? set->childCount() : 0;
}

void HowToPlay::ShowPage(int index) {
    eng::GameObject* set = activeSet();
    if (!set || set->childCount() == 0) return;
    page = std::clamp(index, 0, set->childCount() - 1);
    for (int i = 0; i < set->childCount(); ++i) set->child(i)->setActive(i == page);
    if (auto* t = pageLabel.get()) t->text = std::to_string(page + 1) + " / " + std::to_string(set->childCount());
    if (auto* b = prevButton.get()) b->interactable = page > 0;
    if (auto* b = nextButton.get()) b->interactable = page + 1 < set->childCount();
}

void HowToPlay::NextPage() { ShowPage(page + 1); }
void HowToPlay::PrevPage() { ShowPage(page - 1); }
void HowToPlay::Close() { go().setActive(false); }

HowToPlay* HowToPlay::buildInto(eng::GameObject* canvas) {
    using kit::Palette;
    eng::LifecycleBatch batch;
    eng::GameObject* root = kit::node(canvas, "HowToPlay", {eng::kDesignWidth, eng::kDesignHeight});
    kit::blocker(root, "Dim");
    eng::GameObject* panel = kit::panel(root, "Panel", {1040, 620}, {}, eng::Color::rgba8(28, 40, 58, 252));
    LocalizedText::attach(kit::label(panel, "Title", "How to Play", {900, 60}, {0, 262, 0}, 38, Palette::gold()),
                          "htp_title");

    struct SetStyle {
        const char* name;
        eng::FontFace font;
        int titleSize, bodySize;
    };
    const SetStyle styles[] = {{"English", eng::FontFace::Latin, 32, 27},
                               {"Hindi", eng::FontFace::Devanagari, 34, 28},
                               {"Gujarati", eng::FontFace::Gujarati, 34, 28}};
    auto* h = root->addComponent<HowToPlay>();
    for (int lang = 0; lang < 3; ++lang) {
        const SetStyle& st = styles[lang];
        eng::GameObject* set = kit::node(panel, std::string("Pages") + st.name, {960, 440}, {0, 10, 0});
        int n = 0;
        for (const Page& p : pages(lang)) {
            eng::GameObject* page = kit::node(set, "Page" + std::to_string(++n), {960, 440});
            eng::GameObject* title = kit::label(page, "Heading", p.title, {900, 50}, {0, 185, 0}, st.titleSize,
                                                Palette::gold());
            kit::textOf(title)->font = st.font;
            eng::GameObject* body = kit::label(page, "Body", p.body, {900, 320}, {0, 30, 0}, st.bodySize,
                                               Palette::text(), eng::TextAlign::Left);
            eng::Text* bt = kit::textOf(body);
            bt->font = st.font;
            bt->wrap = true;
            page->setActive(n == 1);
        }
        set->setActive(lang == 0);
        h->texts.push_back(set);
    }

    eng::Button* prev = kit::button(panel, "PrevButton", "Back", {170, 60}, {-300, -262, 0}, Palette::blue(), 26);
    eng::Button* next = kit::button(panel, "NextButton", "Next", {170, 60}, {300, -262, 0}, Palette::blue(), 26);
    eng::Button* close = kit::button(panel, "CloseButton", "Close", {170, 60}, {0, -262, 0}, Palette::red(), 26);
    LocalizedText::attach(&prev->go(), "htp_prev");
    LocalizedText::attach(&next->go(), "htp_next");
    LocalizedText::attach(&close->go(), "htp_close");
    eng::GameObject* pageLabel = kit::label(panel, "PageLabel", "1 / 6", {120, 40}, {440, 262, 0}, 22, Palette::text());
    h->pageLabel = kit::textOf(pageLabel);
    h->prevButton = prev;
    h->nextButton = next;
    prev->onClick.addListener(h, &HowToPlay::PrevPage);
    next->onClick.addListener(h, &HowToPlay::NextPage);
    close->onClick.addListener(h, &HowToPlay::Close);
    root->setActive(false);
    return h;
}
