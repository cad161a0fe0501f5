#pragma once
// The cross-promotion ("more games") panel. For now only the two flags that
// the main menu's exit sets when a saved list of the maker's apps exists; the
// panel itself fills the pop-up from them.
class MoreGames {
public:
    static inline bool isLoaded = false;
    static inline bool startLoading = false;
};
