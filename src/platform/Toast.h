#pragma once
// The native short toast: a message shown for a moment over the game.
// Every message shown is also kept in history() (tests, tools).
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class ToastLength { Short, Long };

class ToastService {
public:
    virtual ~ToastService() = default;
    // Records the message (as written: history() and the log keep it so)
    // and displays it. The overlay toast shows the message looked up
    // through the translator (Overlay.h), the message itself being the key.
    void show(const std::string& message, ToastLength length = ToastLength::Short);
    const std::vector<std::string>& history() const { return history_; }
    void clearHistory() { history_.clear(); }

protected:
    virtual void display(const std::string& message, ToastLength length) = 0;

private:
    std::vector<std::string> history_;
};

// The local toast: a dark rounded strip near the bottom edge on the overlay
// layer, about 2 seconds (Short) or 3.5 seconds (Long) of real time, so it
// also runs out while the game is paused. Toasts shown in a row are separate
// strips stacked upwards; each disappears after its own time. A message that
// is already on screen is not stacked again: its strip stays for the longer
// of the two times.
class OverlayToast : public ToastService {
public:
    static constexpr double kShortSeconds = 2.0;
    static constexpr double kLongSeconds = 3.5;
    OverlayToast();
    ~OverlayToast() override;
    OverlayToast(const OverlayToast&) = delete;
    OverlayToast& operator=(const OverlayToast&) = delete;
    int visibleCount() const;

protected:
    void display(const std::string& message, ToastLength length) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The program's toast service (the overlay toast unless replaced).
ToastService& toast();
void setToast(std::unique_ptr<ToastService> impl);
// Shorthand for toast().show(message).
void showToast(const std::string& message, ToastLength length = ToastLength::Short);

}  // namespace platform
