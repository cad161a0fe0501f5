#pragma once
// The theme shop: four categories (card faces, card backs, backgrounds,
// tables), each a list of item buttons built from its catalogue. Selections
// are stored at once (UserPrefs::CardFace, CardBack, Background, Tabel);
// purchases are appended to the category's bought list, the decimal ids each
// followed by one comma in the order of purchase ("3,5,").
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "rewards/Themes.h"

class ThemeManager : public eng::ComponentOf<ThemeManager> {
public:
    static inline ThemeManager* instance = nullptr;

    std::vector<Themes> CardFaces, CardBack, Background, Tables;
    eng::Ref<eng::GameObject> CardFaceContent, CardBackContent, BackContent, TableContent;
    std::shared_ptr<eng::GameObject> itemPrefab;  // one item button (a ThemeItem)
    eng::Ref<eng::GameObject> BuyItemPopup;       // carries the BuyItemManager
    eng::Color selectedItemColor{0.2f, 1.f, 0.2f, 1.f};

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void start() override;  // builds the four categories, then UpdateUI()
    void onDestroy() override;

    void ChangeCardFaces(int i);
    void ChangeCardBacks(int i);
    void ChangeBackground(int i);
    void ChangeTable(int i);
    // Opens the purchase pop-up for item id of category ti.
    void BuyItem(int id, int ti);
    // Records a purchase and rebuilds that category's buttons.
    void AddToBoughtItemList(int id, int ti);
    // Selects item id of category ti (as pressing an owned item does).
    void Select(int id, int ti);

    void SetUpCardFaces();
    void SetUpCardBack();
    void SetUpBackground();
    void SetUpTables();
    // 0 card faces, 1 card backs, 2 backgrounds, 3 tables.
    void RefreshItems(int i);
    // Re-highlights the selected item of every category.
    void UpdateUI();

    // The catalogue and the container of a category (1..4); null for others.
    std::vector<Themes>* listOf(int ti);
    eng::GameObject* contentOf(int ti) const;

private:
    void setUp(std::vector<Themes>& list, eng::GameObject* container);
};
