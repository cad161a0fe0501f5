/*
 * Lets the player pick a picture file, through an external file chooser or a panel in the game
 * where a path is typed. pickImage starts one of them and returns; the answer comes later through
 * the Done callback, as a path or as nothing. A ticker drives the waiting: it delivers postponed
 * answers, reads the chooser's output without blocking, and notices a panel that disappeared. One
 * pick runs at a time, and a chooser that ends abnormally passes its callback on to the panel.
 * Everything lives in Impl, which the ticker and the panel's handlers point to.
 */
#include "platform/GalleryPicker.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"

extern char** environ;

namespace platform {

namespace {

// Limit on the chooser output that is kept. It is checked before a block is added, so the text can
// pass it by less than one 4096-byte read.
constexpr size_t kMaxOutput = 64 * 1024;

std::unique_ptr<GalleryPicker>& slotOfPicker() {
    static std::unique_ptr<GalleryPicker> impl;
    return impl;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path || !*path) return false;
    std::string all = path;
    size_t start = 0;
    // The <= lets the last entry through: when no ':' is left, end becomes the size and start then
    // moves one past it, ending the loop. In "/usr/bin::/bin" the empty middle entry is skipped.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            if (::access(full.c_str(), X_OK) == 0) return true;
        }
        start = end + 1;
    }
    return false;
}

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

std::string trim(std::string s) {
    const char* ws = " \t\r\n";
    size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

// A typed path: blanks and one pair of surrounding quotes removed, a leading
// "~/" taken as the home folder.
std::string cleanTypedPath(std::string p) {
    p = trim(std::move(p));
    // Quotes are removed only as a matching pair, so the size check keeps a lone quote character
    // from being taken for both ends.
    if (p.size() >= 2 && (p.front() == '"' || p.front() == '\'') && p.back() == p.front()) p = trim(p.substr(1, p.size() - 2));
    // The substr keeps the slash: with HOME "/home/p", "~/a.png" becomes "/home/p/a.png". Without
    // a HOME the path stays as typed.
    if (p.rfind("~/", 0) == 0)
        if (const char* home = std::getenv("HOME"); home && *home) p = std::string(home) + p.substr(1);
    return p;
}

}  // namespace

struct DesktopGalleryPicker::Impl {
    struct Answer {
        Done done;
        std::optional<std::string> path;
    };
    uint64_t ticker = 0;
    // Pairs a callback with its result when pickImage can't start a pick, so the caller isn't
    // called back from inside its own request.
    std::vector<Answer> answers;  // delivered at the next tick
    std::vector<std::string> testCommand;

    // The running chooser.
    bool running = false;
    pid_t pid = -1;
    int fd = -1;
    bool eof = false;
    std::string output;
    Done done;
    std::string title;

    // The in-game panel.
    eng::Ref<eng::GameObject> panel;
    eng::Ref<eng::InputField> field;
    Done panelDone;

    // Impl holds the only strong reference. The panel's handlers keep a weak one and do nothing
    // once Impl is gone, even if the panel's objects live a little longer.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    bool busy() const { return running || static_cast<bool>(panel); }

    void answerLater(Done d, std::optional<std::string> path) { answers.push_back({std::move(d), std::move(path)}); }

    bool startChooser(const std::vector<std::string>& argv) {
        if (argv.empty()) return false;
        int fds[2];
        // Close-on-exec keeps both pipe ends out of the chooser; the dup2 action below gives it
        // the write end as its standard output.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            eng::Log::warning(std::string("Gallery picker: no pipe for the file chooser: ") + std::strerror(errno));
            return false;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The spawn call wants writable char pointers, so the arguments are copied. cargv points
        // into args, which must stay unchanged until the call returns. No shell is involved, so a
        // title with spaces remains one argument.
        std::vector<std::string> args = argv;
        std::vector<char*> cargv;
        for (auto& a : args) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        pid_t child = -1;
        const int rc = posix_spawnp(&child, cargv[0], &fa, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        // The write end had to be closed on this side, or the reads would never reach the end of
        // the output. posix_spawnp returns its error code, so rc is used for the message instead
        // of errno.
        if (rc != 0) {
            ::close(fds[0]);
            eng::Log::warning("Gallery picker: could not start " + argv[0] + ": " + std::strerror(rc));
            return false;
        }
        ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        running = true;
        pid = child;
        fd = fds[0];
        eof = false;
        output.clear();
        return true;
    }

    // Called on each tick; does nothing unless a chooser is running. It collects output until the
    // pipe ends, then waits for the exit status and settles the pick.
    void pollChooser() {
        if (!running) return;
        char buf[4096];
        while (!eof) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                // Reading goes on past the limit and drops the excess, so a talkative chooser
                // doesn't block on a full pipe.
                if (output.size() < kMaxOutput) output.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n == 0) {
                eof = true;
                break;
            }
            if (errno == EINTR) continue;
            // Nothing more for now: the output so far stays in the member and the next tick
            // carries on.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            eof = true;  // a read error: treat as the end
        }
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // eof stays true, so later ticks skip the read loop and only ask for the exit status
        // again.
        if (r == 0) return;  // output closed, process not gone yet
        ::close(fd);
        fd = -1;
        running = false;
        // The state is reset and the callback moved out before it is called, so the callback may
        // start a new pick without being told that one is running.
        Done d = std::move(done);
        done = nullptr;
        // Being ended by a signal, or a failed waitpid, gives -1, which leads to the in-game panel
        // like any exit code other than 0 and 1.
        const int code = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == 0) {
            // Only the first line is used: "/home/p/a.png\n" gives "/home/p/a.png". Without a
            // newline the whole output is taken, and a blank line counts as no choice.
            std::string first = output.substr(0, output.find('\n'));
            first = trim(first);
            if (!first.empty()) {
                if (d) d(first);
                return;
            }
            if (d) d(std::nullopt);
            return;
        }
        if (code == 1) {  // the player cancelled
            if (d) d(std::nullopt);
            return;
        }
        eng::Log::warning("Gallery picker: the file chooser ended with status " + std::to_string(code) +
                          "; asking for a path in the game instead");
        openPanel(title, std::move(d));
    }

    // Asks the chooser to end and forgets it, without calling the waiting callback.
    void stopChooser() {
        if (!running) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, WNOHANG);
        if (fd >= 0) ::close(fd);
        fd = -1;
        running = false;
    }

    void openPanel(const std::string& panelTitle, Done d) {
        panelDone = std::move(d);
        eng::GameObject* root = overlayRoot();
        eng::GameObject* p = nullptr;
        eng::InputField* f = nullptr;
        {
            eng::LifecycleBatch batch;
            p = ui::rect(root, "PathEntry", {eng::kDesignWidth * 2, eng::kDesignHeight * 2}, {},
                         eng::Color::rgba8(0, 0, 0, 170), true);
            eng::GameObject* card = ui::rect(p, "Panel", {800, 340}, {}, eng::Color::rgba8(28, 40, 58, 245), true, 20);
            ui::text(card, "Title", "", panelTitle, {740, 50}, {0, 120, 0}, 30, eng::Color::rgba8(255, 214, 90));
            ui::text(card, "Hint", "picker_hint", "Type the full path of a PNG or JPEG picture", {740, 40}, {0, 65, 0},
                     22, eng::Color::white());
            eng::GameObject* box =
                ui::rect(card, "PathField", {700, 56}, {0, 0, 0}, eng::Color::rgba8(245, 240, 228), true, 10);
            auto* label = ui::text(box, "Text", "", "", {680, 50}, {}, 22, eng::Color::rgba8(30, 30, 30));
            label->getComponent<eng::Text>()->align = eng::TextAlign::Left;
            label->getComponent<eng::Text>()->wrap = false;
            f = box->addComponent<eng::InputField>();
            f->textComponent = label->getComponent<eng::Text>();
            f->characterLimit = 4096;
            std::weak_ptr<bool> w = alive;
            // Editing can also end for other reasons, such as losing the focus, so the text is
            // submitted only when Enter was pressed in this frame.
            f->onEndEdit.push_back([this, w](const std::string& text) {
                if (!w.expired() && eng::Input::GetKeyDown(eng::Input::KeyEnter)) submit(text);
            });
            auto* ok = ui::button(card, "PathOk", "picker_ok", "OK", {200, 64}, {-120, -110, 0},
                                  eng::Color::rgba8(46, 160, 90));
            ok->onClick.addListener([this, w] {
                if (w.expired()) return;
                if (auto* fld = field.get()) submit(fld->text);
            });
            auto* cancel = ui::button(card, "PathCancel", "picker_cancel", "Cancel", {200, 64}, {120, -110, 0},
                                      eng::Color::rgba8(200, 60, 60));
            cancel->onClick.addListener([this, w] {
                if (!w.expired()) closePanel(std::nullopt);
            });
        }
        p->setAsLastSibling();
        panel = p;
        field = f;
        eng::Input::setFocusedInput(f);
    }

    void submit(const std::string& text) {
        // A path that is empty after cleaning closes the panel with no value, just as Cancel does.
        // Whether the file exists isn't checked here.
        std::string path = cleanTypedPath(text);
        closePanel(path.empty() ? std::nullopt : std::optional<std::string>(path));
    }

    // Every way of closing the panel from this code that gives an answer ends here. The callback
    // runs last, after the panel and its references are cleared, so it may open a new pick.
    void closePanel(std::optional<std::string> path) {
        if (!panel) return;
        if (auto* f = field.get()) {
            // Handlers go first, since taking the focus away may end the editing and would
            // otherwise submit again.
            f->onEndEdit.clear();
            if (eng::Input::focusedInput() == f) eng::Input::setFocusedInput(nullptr);
        }
        if (auto* p = panel.get()) eng::GameObject::destroy(p);
        panel = nullptr;
        field = nullptr;
        Done d = std::move(panelDone);
        panelDone = nullptr;
        if (d) d(std::move(path));
    }

    void tick() {
        if (!answers.empty()) {
            // The list is moved out before the calls: a callback that asks again while a pick is
            // running adds to answers, and that entry waits for the next tick.
            auto list = std::move(answers);
            answers.clear();
            for (auto& a : list)
                if (a.done) a.done(std::move(a.path));
        }
        pollChooser();
        // closePanel empties panelDone itself, so an answer already given isn't repeated here.
        if (panelDone && !panel) {  // the panel went away from outside (engine reset)
            Done d = std::move(panelDone);
            panelDone = nullptr;
            if (d) d(std::nullopt);
        }
    }
};

DesktopGalleryPicker::DesktopGalleryPicker() : impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    impl_->ticker = addTicker([impl] { impl->tick(); });
}

DesktopGalleryPicker::~DesktopGalleryPicker() {
    // The ticker holds a plain pointer to Impl, so it must be removed before Impl goes away. Picks
    // still waiting are dropped without calling their callbacks.
    removeTicker(impl_->ticker);
    *impl_->alive = false;
    impl_->stopChooser();
    if (auto* p = impl_->panel.get()) eng::GameObject::destroy(p);
}

bool DesktopGalleryPicker::busy() const { return impl_->busy(); }

// The command line for the first chooser found, zenity before kdialog. Empty without a display or
// when neither is on the PATH, which makes pickImage turn to its other choices.
std::vector<std::string> DesktopGalleryPicker::chooserCommand(const std::string& title) {
    if (!hasDisplay()) return {};
    if (onPath("zenity"))
        return {"zenity", "--file-selection", "--title=" + title,
                "--file-filter=Pictures | *.png *.jpg *.jpeg *.PNG *.JPG *.JPEG"};
    if (onPath("kdialog")) {
        const char* home = std::getenv("HOME");
        return {"kdialog", "--title", title, "--getopenfilename", home && *home ? home : "/",
                "*.png *.jpg *.jpeg *.PNG *.JPG *.JPEG|Pictures"};
    }
    return {};
}

void DesktopGalleryPicker::setChooserCommandForTests(std::vector<std::string> argv) {
    impl_->testCommand = std::move(argv);
}

void DesktopGalleryPicker::pickImage(const std::string& title, const std::string& mimeType, int maxSize, Done done) {
    overlayRoot();
    if (impl_->busy()) {
        eng::Log::warning("Gallery picker: a picture is already being chosen");
        impl_->answerLater(std::move(done), std::nullopt);
        return;
    }
    eng::Log::info("Gallery picker: \"" + title + "\" (" + mimeType + ", up to " + std::to_string(maxSize) + " px)");
    // Kept for the whole pick, because pollChooser needs it if it has to open the panel later.
    impl_->title = title;
    const std::string mode = pickerMode();
    // "ingame" goes straight to the panel. "chooser" answers with nothing when no chooser starts,
    // and other modes then fall back to the panel.
    if (mode != "ingame") {
        std::vector<std::string> cmd =
            impl_->testCommand.empty() ? chooserCommand(title) : impl_->testCommand;
        if (!cmd.empty() && impl_->startChooser(cmd)) {
            // Moved only once the chooser has started; after a failed start the callback is still
            // needed below.
            impl_->done = std::move(done);
            return;
        }
        if (mode == "chooser") {
            eng::Log::warning("Gallery picker: no file chooser could be started");
            impl_->answerLater(std::move(done), std::nullopt);
            return;
        }
    }
    impl_->openPanel(title, std::move(done));
}

bool DesktopGalleryPicker::entryPanelShown() const { return static_cast<bool>(impl_->panel); }

// Takes the same route as the panel's OK button, including the cleaning of the path. Returns false
// when no panel is open.
bool DesktopGalleryPicker::submitEntry(const std::string& path) {
    if (!impl_->panel) return false;
    impl_->submit(path);
    return true;
}

bool DesktopGalleryPicker::cancelEntry() {
    if (!impl_->panel) return false;
    impl_->closePanel(std::nullopt);
    return true;
}

GalleryPicker& galleryPicker() {
    auto& impl = slotOfPicker();
    // Created on first use, and again after the slot was emptied, so a caller always gets a
    // picker.
    if (!impl) impl = std::make_unique<DesktopGalleryPicker>();
    return *impl;
}

// The previous picker is destroyed here, so references obtained earlier from galleryPicker() must
// not be used afterwards.
void setGalleryPicker(std::unique_ptr<GalleryPicker> impl) { slotOfPicker() = std::move(impl); }

void resetPickerForTests() { slotOfPicker().reset(); }

}  // namespace platform
