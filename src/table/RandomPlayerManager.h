#pragma once
// Bot names and avatar numbers: filled when the component is created,
// before the table set-up reads them.
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "table/TableSettings.h"

class RandomPlayerManager : public eng::ComponentOf<RandomPlayerManager> {
public:
    static constexpr const char* kPlayerNames =
        "Emma,Olivia,Ava,Isabella,Sophia,Charlotte,Amelia,Evelyn,Abigail,Harper,Emily,Elizabeth,Avery,Sofia,"
        "Scarlett,Victoria,Aria,Grace,Camila,Riley,Layla,Lillian,Nora,Zoey,Natalie,Luna,Ellie,Audrey,Skylar,"
        "Lucy,Anna,Samantha,Caroline,Genesis,Mariah,Julianna,Rachel,Daniela,Gracie,Catherine,Angelina";

    std::string playerNamesString = kPlayerNames;

    // Three empty entries until a manager is created.
    static inline TableSetting<std::vector<std::string>, &TableSettings::playerNames> playerNames;
    static inline TableSetting<std::vector<int>, &TableSettings::dp> dp;

    // Number of avatar pictures; empty = art::avatars().size(). The profile
    // part may point it at its own list.
    static inline TableSetting<std::function<int()>, &TableSettings::avatarCount> avatarCount;

    void awake() override;

    // The integers 4 .. count - 1 in random order (clock-seeded generator).
    static std::vector<int> shuffledAvatars(int count);
};
