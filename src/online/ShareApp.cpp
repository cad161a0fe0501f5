#include "online/ShareApp.h"

#include "core/Constants.h"
#include "lang/LocalizationManager.h"
#include "platform/ShareSheet.h"

ShareApp::ShareApp()
    : en("To Play Tavlo, Download Now!" + std::string(27, ' ')),
      hi("अपने फोन में Rummy खेल खेलने के लिए अभी डाउनलोड कीजिये Rummy!" + std::string(8, ' ')),
      gu("હવે તમારા ફોન પર Rummy રમત રમવા માટે અત્યારેજ ડોઉનલોડ કરો Rummy!" + std::string(7, ' ')),
      subject("Tavlo" + std::string(2, ' ')) {}

std::string ShareApp::getShreText() const {
    // The English sentence as set above is the key of the text each
    // catalog gives (Hindi's and Gujarati's are the sentences hi and gu).
    return LocalizationManager::GetOr(en, en);
}

void ShareApp::shareText() {
    const std::string text = getShreText() + "\n" + Constants::PLAYSTORELINK();
    platform::shareSheet().share(text, LocalizationManager::GetOr(subject, subject));
}
