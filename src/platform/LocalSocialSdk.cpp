/*
 * Runs a login, friend invitations and graph queries over HTTP, with its own panels on the overlay
 * layer. The public methods check the state and hand the work to Impl, which holds the session
 * token, the one open panel and a queue of answers. HTTP answers for a panel come back through
 * forPanel(), which drops them once that panel has closed, and closePanel() gives the caller its
 * result. Calls refused at once are answered from tick() instead of inside the call. init() looks
 * up a kept session first, and a login or logout made meanwhile wins over it.
 */
#include "platform/LocalSocialSdk.h"

#include <algorithm>

#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "engine/UserText.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "platform/SocialSession.h"

namespace platform {

namespace {

// Paging and layout both build on these two: the list is 6 * 58 = 348 units high, and layoutPage()
// places rows one kRowHeight apart.
constexpr int kRowsPerPage = 6;
constexpr float kRowHeight = 58;

// The single owner of the SDK object. It starts empty; socialSdk() fills it on demand, while
// setSocialSdk() and resetSocialForTests() replace or empty it.
std::unique_ptr<SocialSdk>& slotOfSdk() {
    static std::unique_ptr<SocialSdk> impl;
    return impl;
}

// Trailing slashes are stripped because callers append paths that begin with "/": a setting ending
// in "graph//" is used as "graph", so "/accounts" does not end up behind extra slashes.
std::string baseUrl() {
    std::string b = socialUrl();
    while (!b.empty() && b.back() == '/') b.pop_back();
    return b;
}

// The error text of a failed graph answer: its "error"."message" when the
// body has one, else the transport's or the status.
std::string graphErrorText(const eng::HttpResponse& r) {
    if (auto j = eng::parseJson(r.body)) {
        if (j->is_object() && j->contains("error") && (*j)["error"].is_object()) {
            const auto& e = (*j)["error"];
            if (e.contains("message") && e["message"].is_string()) return e["message"].get<std::string>();
        }
    }
    // Reached when the body is not JSON or carries no message. With no transport error either, a
    // 503 reads "HTTP 503".
    if (!r.error.empty()) return r.error;
    return "HTTP " + std::to_string(r.status);
}

// An error the graph itself wrote (an object "error" with a message), as
// opposed to an answer from something else or one that cannot be read.
bool isGraphError(const eng::HttpResponse& r) {
    const auto j = eng::parseJson(r.body);
    return j && j->is_object() && j->contains("error") && (*j)["error"].is_object() &&
           (*j)["error"].contains("message") && (*j)["error"]["message"].is_string();
}

// Keeps the raw text in both cases. Only a JSON object fills resultDictionary; an array such as
// [1,2], or text that does not parse, sets the error instead.
SocialResult jsonResult(const std::string& raw) {
    SocialResult out;
    out.rawResult = raw;
    if (auto j = eng::parseJson(raw); j && j->is_object())
        out.resultDictionary = *j;
    else
        out.error = "the graph answered something that is not a JSON object";
    return out;
}

// rawResult stays empty here; api() adds the body itself when the graph has answered with an
// error.
SocialResult failure(std::string error) {
    SocialResult r;
    r.error = std::move(error);
    return r;
}

// Built through jsonResult() so that a caller can see the cancellation in the dictionary as well
// as in the flag. The error stays empty: cancelling is not a failure.
SocialResult cancelledResult() {
    SocialResult r = jsonResult(R"({"cancelled":true})");
    r.cancelled = true;
    return r;
}

// "1234/picture?type=square" -> true.
bool isPictureQuery(const std::string& path) {
    // Without a '?' find() gives npos and substr() takes the whole path. Only the first slash
    // splits it, so "1234/picture" matches, while "picture" and "1234/albums/picture" do not.
    const size_t q = path.find('?');
    const std::string p = path.substr(0, q);
    const size_t slash = p.find('/');
    return slash != std::string::npos && p.substr(slash + 1) == "picture";
}

const eng::Color kCard = eng::Color::rgba8(28, 40, 58, 245);
const eng::Color kRow = eng::Color::rgba8(44, 62, 90, 255);
const eng::Color kBlue = eng::Color::rgba8(59, 89, 152);
const eng::Color kGreen = eng::Color::rgba8(46, 160, 90);
const eng::Color kRed = eng::Color::rgba8(200, 60, 60);
const eng::Color kGold = eng::Color::rgba8(255, 214, 90);

}  // namespace

// The state and the panel logic behind the public class. At most one panel is open at a time: kind
// tells which, and Kind::None means there is none. Panel objects are held as Refs and tested
// before use, since something else may have removed them.
struct LocalSocialSdk::Impl {
    enum class Kind { None, Login, Request };
    struct Row {
        std::string id;
        std::string name;
        eng::Ref<eng::GameObject> obj;
        // Set on the rows of a request panel only; login rows react to a button and leave it
        // empty.
        eng::Ref<eng::Toggle> toggle;
    };

    // Set as soon as init() is first called, so it is already true while the kept session is still
    // being looked up.
    bool initialized = false;
    // Takes "shown", the opposite of covered(): false when a panel opens, true when it closes.
    std::function<void(bool)> onHide;
    std::string token;  // memory, and the desktop's secret store (SocialSession.h)
    std::string user;
    // A time on the scale of socialClockNow(), in seconds, stored with the kept session.
    int64_t expiresAt = 0;
    bool restoring = false;       // the kept session is being looked up
    bool sessionSettled = false;  // a login or logout since: the kept one is not restored
    // Callbacks hold a weak_ptr to this and test it before they touch the Impl. It expires with
    // the Impl, which turns late HTTP answers and clicks into no-ops.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    uint64_t ticker = 0;
    // Answers that are known at once but must not run inside the call that asked for them; the
    // next tick() delivers them in order.
    std::vector<std::pair<Callback, SocialResult>> later;

    Kind kind = Kind::None;
    uint64_t generation = 0;  // answers for a panel that has closed are dropped
    // Moved out by closePanel(), so it runs at most once per panel.
    Callback panelDone;
    std::vector<std::string> permissions;
    std::string message, title;
    eng::Ref<eng::GameObject> panel, card, list, pager, passwordStep;
    eng::Ref<eng::Text> hint, status, pageText;
    eng::Ref<eng::Button> send, cancel;
    eng::Ref<eng::InputField> passwordField;
    std::string chosenId;  // the account whose password is asked
    std::vector<Row> rows;
    int page = 0;
    bool busy = false;  // the panel waits for an answer

    void answerLater(Callback cb, SocialResult r) { later.emplace_back(std::move(cb), std::move(r)); }

    void tick() {
        // Without this, kind would stay set, later logins and requests would be refused, and the
        // caller would wait for an answer for ever.
        if (kind != Kind::None && !panel) closePanel(cancelledResult());  // removed from outside
        // The queue is taken over before the callbacks run. One that calls the SDK again may
        // append to later; that entry waits for the next tick and does not disturb this loop.
        auto due = std::move(later);
        later.clear();
        for (auto& [cb, r] : due)
            if (cb) cb(r);
    }

    void covered(bool on) {
        if (onHide) onHide(!on);
    }

    // ---- panels ----

    void openPanel(Kind k, const std::string& titleKey, const std::string& titleText, const std::string& hintKey,
                   const std::string& hintText, Callback done) {
        // Only called while kind is None, which logInWithReadPermissions() and appRequest() check.
        // The panel starts with "Loading..." and no rows; addRows() fills it when the answer
        // arrives.
        kind = k;
        ++generation;
        panelDone = std::move(done);
        rows.clear();
        page = 0;
        // Both callers send a request straight after this, so the panel begins in the waiting
        // state and their answer handlers clear it.
        busy = true;
        chosenId.clear();
        eng::GameObject* root = overlayRoot();
        eng::GameObject* p = nullptr;
        {
            eng::LifecycleBatch batch;
            // Twice the design size each way, so the dark sheet reaches past the edges of the
            // design area.
            p = ui::rect(root, k == Kind::Login ? "SocialLogin" : "SocialRequest",
                         {eng::kDesignWidth * 2, eng::kDesignHeight * 2}, {}, eng::Color::rgba8(0, 0, 0, 170), true);
            eng::GameObject* cd = ui::rect(p, "Panel", {760, 600}, {}, kCard, true, 20);
            card = cd;
            eng::GameObject* band = ui::rect(cd, "Band", {760, 70}, {0, 265, 0}, kBlue, false, 20);
            ui::text(band, "Title", titleKey, titleText, {700, 56}, {}, 30, eng::Color::white());
            hint = ui::text(cd, "Hint", hintKey, hintText, {700, 40}, {0, 200, 0}, 22, kGold)->getComponent<eng::Text>();
            eng::GameObject* l = eng::GameObject::create("List", cd);
            l->size = {660, kRowsPerPage * kRowHeight};
            l->localPosition = {0, 10, 0};
            list = l;
            auto* st = ui::text(cd, "Status", "social_loading", "Loading...", {660, 44}, {0, 10, 0}, 24,
                                eng::Color::white());
            status = st->getComponent<eng::Text>();

            eng::GameObject* pg = eng::GameObject::create("Pager", cd);
            pg->size = {300, 50};
            pg->localPosition = {0, -190, 0};
            pager = pg;
            std::weak_ptr<bool> w = alive;
            auto* prev = ui::button(pg, "Prev", "", "<", {60, 48}, {-100, 0, 0}, kRow);
            prev->onClick.addListener([this, w] {
                if (!w.expired()) turnPage(-1);
            });
            auto* next = ui::button(pg, "Next", "", ">", {60, 48}, {100, 0, 0}, kRow);
            next->onClick.addListener([this, w] {
                if (!w.expired()) turnPage(1);
            });
            auto* pt = ui::text(pg, "Page", "", "1/1", {120, 44}, {}, 22, eng::Color::white());
            pageText = pt->getComponent<eng::Text>();
            // Hidden until addRows() finds more rows than fit on one page.
            pg->setActive(false);

            // A request panel has two 220 wide buttons centred at -130 and 130, which leaves 40
            // between them. A login panel starts with Cancel alone in the middle, and choose()
            // moves it to 130 when "Log in" appears.
            const bool request = k == Kind::Request;
            auto* cn = ui::button(cd, "Cancel", "social_cancel", "Cancel", {220, 64},
                                  {request ? 130.f : 0.f, -255, 0}, kRed);
            cn->onClick.addListener([this, w] {
                if (!w.expired()) closePanel(cancelledResult());
            });
            cancel = cn;
            if (request) {
                send = ui::button(cd, "Send", "social_send", "Send", {220, 64}, {-130, -255, 0}, kGreen);
                // Nobody is ticked yet; refreshSend() enables the button once somebody is.
                send->interactable = false;
                send->onClick.addListener([this, w] {
                    if (!w.expired()) sendChosen();
                });
            }
        }
        p->setAsLastSibling();
        panel = p;
        // Told last, when panel and kind are both set, so a game that asks from its callback finds
        // the panel shown.
        covered(true);
    }

    // Sets the font along with the text, since translate() picks the two together, and shows the
    // line again in case addRows() has hidden it.
    void showStatus(const std::string& key, const std::string& english) {
        if (auto* t = status.get()) {
            auto [text, font] = translate(key, english);
            t->text = text;
            t->font = font;
            t->go().setActive(true);
        }
    }

    // The one way a panel ends with an answer: cancel, failure and success all come here. The
    // state is reset before any outside code runs, so the game may open another panel from its
    // callback. A second call finds Kind::None and does nothing.
    void closePanel(SocialResult r) {
        if (kind == Kind::None) return;
        kind = Kind::None;
        // Makes forPanel() drop answers that are still on their way to this panel.
        ++generation;
        busy = false;
        chosenId.clear();
        // The typed password is wiped from the field before the panel is destroyed.
        if (auto* f = passwordField.get()) f->text.clear();
        if (auto* p = panel.get()) eng::GameObject::destroy(p);
        panel = nullptr;
        rows.clear();
        covered(false);
        // Moved to a local first: done may open a new panel, which writes its own callback into
        // panelDone. The game hears that it is visible again before it gets the result.
        Callback done = std::move(panelDone);
        panelDone = nullptr;
        if (done) done(r);
    }

    void addRows(const std::vector<std::pair<std::string, std::string>>& entries) {
        eng::GameObject* l = list.get();
        if (!l) return;
        std::weak_ptr<bool> w = alive;
        eng::LifecycleBatch batch;
        for (size_t i = 0; i < entries.size(); ++i) {
            // A name from the graph is shown on one line, as text.
            Row row{entries[i].first, eng::cleanLabelText(entries[i].second), {}, {}};
            // Rows are 50 high at a spacing of 58, which leaves a gap of 8. They are all created
            // at the same place; layoutPage() below spreads them out.
            eng::GameObject* r = ui::rect(l, "Row_" + std::to_string(i), {620, kRowHeight - 8}, {}, kRow, true, 10);
            // A request row leaves room for its tick box: the box covers x from -293 to -257, and
            // the name, 520 wide and shifted by 30, starts at -230. A login row has no box and
            // uses the width for the name.
            auto* name = ui::text(r, "Name", "", row.name, {kind == Kind::Request ? 520.f : 580.f, 44},
                                  {kind == Kind::Request ? 30.f : 0.f, 0, 0}, 24, eng::Color::white());
            auto* t = name->getComponent<eng::Text>();
            t->richText = false;  // names are text, never markup
            t->wrap = false;
            t->font = ui::fontFor(row.name);
            if (kind == Kind::Login) {
                // The click handler keeps its own copy of the id, because row is moved into rows
                // below.
                const std::string id = row.id;
                r->addComponent<eng::Button>()->onClick.addListener([this, w, id] {
                    if (!w.expired()) choose(id);
                });
            } else {
                eng::GameObject* box = ui::rect(r, "Box", {36, 36}, {-275, 0, 0}, eng::Color::white(), false, 6);
                eng::GameObject* check = ui::rect(box, "Check", {24, 24}, {}, kGreen, false, 4);
                auto* toggle = r->addComponent<eng::Toggle>();
                toggle->checkmark = check;
                toggle->isOn = false;
                // The toggle itself holds the choice, and chosen() reads it back; the listener
                // only brings the Send button up to date.
                toggle->onValueChanged.push_back([this, w](bool) {
                    if (!w.expired()) refreshSend();
                });
                row.toggle = toggle;
            }
            row.obj = r;
            rows.push_back(std::move(row));
        }
        // Any row replaces the "Loading..." line. With none the line stays, and the callers then
        // write into it why the list is empty.
        if (auto* st = status.get()) st->go().setActive(rows.empty());
        if (auto* pg = pager.get()) pg->setActive(static_cast<int>(rows.size()) > kRowsPerPage);
        layoutPage();
    }

    // Rounds up and gives at least one page: 0 rows make 1, 6 rows (6 + 5) / 6 = 1, and 7 rows 12
    // / 6 = 2.
    int pages() const { return std::max(1, (static_cast<int>(rows.size()) + kRowsPerPage - 1) / kRowsPerPage); }

    void turnPage(int step) {
        // Stops at both ends: "<" on the first page and ">" on the last leave the page as it is.
        page = std::clamp(page + step, 0, pages() - 1);
        layoutPage();
    }

    void layoutPage() {
        // The y of the first row, with the page centred on the list: 5 * 58 / 2 = 145, so the six
        // rows stand at 145, 87, 29, -29, -87 and -145.
        const float top = (kRowsPerPage - 1) * kRowHeight / 2;
        for (size_t i = 0; i < rows.size(); ++i) {
            eng::GameObject* r = rows[i].obj.get();
            if (!r) continue;
            // The row's place on the current page; outside 0 to 5 it is hidden. With page 1, row 6
            // gets slot 0 and row 5 gets -1.
            const int slot = static_cast<int>(i) - page * kRowsPerPage;
            const bool shown = slot >= 0 && slot < kRowsPerPage;
            r->setActive(shown);
            if (shown) r->localPosition = {0, top - slot * kRowHeight, 0};
        }
        if (auto* pt = pageText.get()) pt->text = std::to_string(page + 1) + "/" + std::to_string(pages());
    }

    // Looks at the rows of every page, so a friend ticked on page 1 still counts while page 2 is
    // shown.
    std::vector<std::string> chosen() const {
        std::vector<std::string> out;
        for (const auto& r : rows)
            if (auto* t = r.toggle.get(); t && t->isOn) out.push_back(r.id);
        return out;
    }

    void refreshSend() {
        // Depends on both busy and the ticks, so it has to be called again whenever one of them
        // changes.
        if (auto* s = send.get()) s->interactable = !busy && !chosen().empty();
    }

    // Answers for the panel of generation g, unless it has closed since.
    template <class Fn>
    eng::Http::Done forPanel(Fn fn) {
        std::weak_ptr<bool> w = alive;
        // The panel's number at the time of asking. If panel 1 closes, the number becomes 2, and
        // the next panel gets 3; a late answer for 1 then matches nothing.
        const uint64_t g = generation;
        return [this, w, g, fn](const eng::HttpResponse& r) {
            // The alive test must stand first: generation and kind are members and may only be
            // read while the Impl exists.
            if (w.expired() || g != generation || kind == Kind::None) return;
            fn(r);
        };
    }

    // Reads [{"id","name"}] (or {"data": [...]}) into id/name pairs; false
    // when the shape is wrong.
    static bool readPeople(const eng::Json& j, std::vector<std::pair<std::string, std::string>>& out) {
        // An empty array is a valid answer with no people. On false, out may already hold the
        // entries before the bad one, so callers use it only after true.
        const eng::Json* arr = &j;
        if (j.is_object() && j.contains("data")) arr = &j["data"];
        if (!arr->is_array()) return false;
        for (const auto& e : *arr) {
            if (!e.is_object() || !e.contains("id") || !e["id"].is_string() || !e.contains("name") ||
                !e["name"].is_string())
                return false;
            out.emplace_back(e["id"].get<std::string>(), e["name"].get<std::string>());
        }
        return true;
    }

    // ---- login ----

    void startLogin(std::vector<std::string> perms, Callback done) {
        // Kept until submitPassword() sends them along with the password.
        permissions = std::move(perms);
        openPanel(Kind::Login, "social_login_title", "Log in with Facebook", "social_login_hint",
                  "Choose the account to log in with", std::move(done));
        eng::Http::get(baseUrl() + "/accounts", forPanel([this](const eng::HttpResponse& r) {
                           // Cleared before the rows appear, since choose() ignores clicks while
                           // the panel is busy.
                           busy = false;
                           if (!r.ok) {
                               eng::Log::warning("Social: the login service at " + eng::urlForLog(baseUrl()) +
                                                 " cannot be reached: " + graphErrorText(r));
                               closePanel(failure("The login service cannot be reached: " + graphErrorText(r)));
                               return;
                           }
                           std::vector<std::pair<std::string, std::string>> people;
                           auto j = eng::parseJson(r.body, "the login service's accounts");
                           if (!j || !readPeople(*j, people)) {
                               closePanel(failure("The login service answered something unreadable"));
                               return;
                           }
                           addRows(people);
                           // No accounts is not treated as a failure: the panel stays open with
                           // this line, and the user leaves it with Cancel.
                           if (people.empty()) showStatus("social_no_accounts", "There is no account to log in with");
                       }));
    }

    // Choosing an account asks for its password on the same panel.
    void choose(const std::string& id) {
        // A filled chosenId means that the password step is already up, so a second click cannot
        // build it twice.
        if (kind != Kind::Login || busy || !chosenId.empty()) return;
        std::string name;
        for (auto& r : rows) {
            if (r.id == id) name = r.name;
            // The rows are hidden, not removed: listedIds() still reports them during the password
            // step.
            if (auto* o = r.obj.get()) o->setActive(false);
        }
        if (auto* pg = pager.get()) pg->setActive(false);
        if (auto* st = status.get()) st->go().setActive(false);
        chosenId = id;
        if (auto* h = hint.get()) {
            auto [text, font] = translate("social_password_hint", "Type the password of this account");
            h->text = text;
            h->font = font;
        }
        eng::GameObject* cd = card.get();
        if (!cd) return;
        std::weak_ptr<bool> w = alive;
        eng::InputField* f = nullptr;
        {
            eng::LifecycleBatch batch;
            eng::GameObject* step = eng::GameObject::create("PasswordStep", cd);
            step->size = {660, 300};
            step->localPosition = {0, 20, 0};
            eng::GameObject* who = ui::rect(step, "Account", {620, kRowHeight - 8}, {0, 110, 0}, kRow, false, 10);
            auto* whoText = ui::text(who, "Name", "", name, {580, 44}, {}, 24, eng::Color::white());
            auto* wt = whoText->getComponent<eng::Text>();
            // The same treatment as in addRows(): the name comes from the service and is shown as
            // plain text on one line.
            wt->richText = false;
            wt->wrap = false;
            wt->font = ui::fontFor(name);
            auto* label = ui::text(step, "PasswordLabel", "social_password", "Password", {520, 36}, {0, 50, 0}, 22,
                                   eng::Color::white());
            label->getComponent<eng::Text>()->align = eng::TextAlign::Left;
            eng::GameObject* box =
                ui::rect(step, "PasswordField", {520, 60}, {0, 0, 0}, eng::Color::rgba8(245, 240, 228), true, 10);
            auto* shown = ui::text(box, "Text", "", "", {490, 52}, {}, 26, eng::Color::rgba8(30, 30, 30));
            auto* st = shown->getComponent<eng::Text>();
            st->align = eng::TextAlign::Left;
            st->wrap = false;
            st->font = eng::FontFace::Latin;
            eng::GameObject* caret = ui::rect(box, "Caret", {3, 30}, {}, eng::Color::rgba8(30, 30, 30), false);
            caret->setActive(false);
            f = box->addComponent<eng::InputField>();
            f->textComponent = st;
            f->caret = caret;
            f->masked = true;
            f->characterLimit = 128;
            f->onEndEdit.push_back([this, w](const std::string&) {
                // Editing can end without Enter, for instance when the focus moves away, and that
                // alone must not send the password.
                if (!w.expired() && eng::Input::GetKeyDown(eng::Input::KeyEnter)) submitPassword();
            });
            auto* login = ui::button(cd, "LogIn", "social_login_button", "Log in", {220, 64}, {-130, -255, 0}, kGreen);
            login->onClick.addListener([this, w] {
                if (!w.expired()) submitPassword();
            });
            passwordStep = step;
        }
        passwordField = f;
        if (auto* cn = cancel.get()) cn->go().localPosition = {130, -255, 0};
        // The field is 60 high around y = 20 and would cover the status line at its old height of
        // 10, so the line moves below it.
        if (auto* stt = status.get()) stt->go().localPosition = {0, -110, 0};
        eng::Input::setFocusedInput(f);
    }

    // Reached by the "Log in" button, by Enter and by enterPassword(). A wrong password keeps the
    // panel open for another try; other failures close it.
    void submitPassword() {
        eng::InputField* f = passwordField.get();
        if (kind != Kind::Login || busy || chosenId.empty() || !f) return;
        // Copied before the field is emptied below.
        const std::string password = f->text;
        if (f->focused()) eng::Input::setFocusedInput(nullptr);
        f->setText("");  // not kept on the panel
        // An empty password is not sent; it gets the same message as a refused one, and the field
        // takes the focus again.
        if (password.empty()) {
            showStatus("social_wrong_password", "The account or its password is wrong");
            eng::Input::setFocusedInput(f);
            return;
        }
        // Blocks a second click or Enter until the answer has come.
        busy = true;
        showStatus("social_logging_in", "Logging in...");
        eng::Json body = {{"id", chosenId}, {"password", password}, {"permissions", permissions}, {"app_id", socialAppId()}};
        eng::Http::post(baseUrl() + "/login", eng::toJsonText(body), {{"Content-Type", "application/json"}},
                        forPanel([this](const eng::HttpResponse& r) {
                            busy = false;
                            // Only a 4xx written by the graph counts as a refusal. A 401 with an
                            // "error" message lets the user try again; a 404 with an HTML page, or
                            // a 500, falls through and closes the panel.
                            if (!r.ok && r.status >= 400 && r.status < 500 && isGraphError(r)) {
                                // The account or the password is wrong: try again, or cancel.
                                eng::Log::info("Social: the login was refused: " + graphErrorText(r));
                                showStatus("social_wrong_password", "The account or its password is wrong");
                                if (auto* fld = passwordField.get()) eng::Input::setFocusedInput(fld);
                                return;
                            }
                            if (!r.ok) {
                                closePanel(failure("Login failed: " + graphErrorText(r)));
                                return;
                            }
                            auto j = eng::parseJsonObject(r.body, "the login answer");
                            // The token must also be non-empty, because isLoggedIn() is nothing
                            // but a test for an empty token.
                            if (!j || !j->contains("access_token") || !(*j)["access_token"].is_string() ||
                                (*j)["access_token"].get<std::string>().empty() || !j->contains("user_id") ||
                                !(*j)["user_id"].is_string()) {
                                closePanel(failure("Login failed: the answer holds no access token"));
                                return;
                            }
                            // Session first, callback last: when closePanel() calls the game,
                            // isLoggedIn() and userId() already give the new state.
                            token = (*j)["access_token"].get<std::string>();
                            user = (*j)["user_id"].get<std::string>();
                            keepSession(*j);
                            // What the game gets to see: everything but the token.
                            eng::Json shown = *j;
                            shown.erase("access_token");
                            closePanel(jsonResult(eng::toJsonText(shown)));
                        }));
    }

    // ---- the kept session ----

    void keepSession(const eng::Json& answer) {
        int64_t lifetime = kDefaultSessionSeconds;
        // A missing, non-numeric, zero or negative "expires_in" leaves the default. The value is
        // capped at ten times the default while it is still a double, because converting one too
        // large for int64_t is undefined.
        if (answer.contains("expires_in") && answer["expires_in"].is_number() && answer["expires_in"].get<double>() > 0)
            lifetime = static_cast<int64_t>(std::min(answer["expires_in"].get<double>(), 10.0 * kDefaultSessionSeconds));
        expiresAt = socialClockNow() + lifetime;
        // A lookup of the kept session that is still running must not overwrite this login;
        // restored() checks the flag.
        sessionSettled = true;
        keepSocialSession({token, user, expiresAt});
    }

    void restored(std::optional<SocialSession> s, const std::function<void()>& done) {
        restoring = false;
        // The lookup may finish after the user has logged in or out; the newer state then stands
        // and the kept session is ignored.
        if (s && !sessionSettled && token.empty()) {
            token = s->token;
            user = s->userId;
            expiresAt = s->expiresAt;
            eng::Log::info("Social: logged in again with the kept login session");
        }
        eng::Log::info("Social: initialised (graph at " + eng::urlForLog(baseUrl()) + ")");
        // Called whether a session was found or not: the game waits for this to know that the SDK
        // is ready.
        if (done) done();
    }

    // A graph answer that says the token is no good (expired, revoked, or a
    // graph that forgot it): the session ends here and is not kept.
    void dropRefusedSession(const eng::HttpResponse& r) {
        if (token.empty()) return;
        // Status 401 is enough by itself, and so is one of the two codes below under another
        // status. Other failures, such as a plain 500, leave the session alone.
        bool refused = r.status == 401;
        if (auto j = eng::parseJson(r.body); j && j->is_object() && j->contains("error") && (*j)["error"].is_object()) {
            const auto& e = (*j)["error"];
            if (e.contains("code") && e["code"].is_number_integer()) {
                const int code = e["code"].get<int>();
                refused = refused || code == 190 || code == 2500;
            }
        }
        if (!refused) return;
        eng::Log::info("Social: the graph no longer accepts the login session; logged out");
        token.clear();
        user.clear();
        // Also keeps a lookup still under way from bringing the old session back.
        sessionSettled = true;
        forgetSocialSession();
    }

    // ---- game requests ----

    void startRequest(const std::string& msg, const std::vector<std::string>& filters, const std::string& ttl,
                      Callback done) {
        message = msg;
        title = ttl;
        openPanel(Kind::Request, "", ttl, "social_request_hint", "Choose the friends to invite", std::move(done));
        // Only the presence of "app_users" matters; it selects the friends list, and without it
        // the invitable friends are asked for.
        const bool users = std::find(filters.begin(), filters.end(), "app_users") != filters.end();
        const std::string path = users ? "/me?fields=friends" : "/me/invitable_friends";
        eng::Http::get(
            baseUrl() + path,
            forPanel([this, users](const eng::HttpResponse& r) {
                busy = false;
                if (!r.ok) {
                    closePanel(failure("The friends list cannot be loaded: " + graphErrorText(r)));
                    return;
                }
                std::vector<std::pair<std::string, std::string>> people;
                auto j = eng::parseJson(r.body, "the friends list");
                // The two queries answer in different shapes: the first holds the list under
                // "friends", the second is the list itself. readPeople() accepts either with or
                // without a "data" wrapper.
                const bool ok = j && (users ? j->is_object() && j->contains("friends") && readPeople((*j)["friends"], people)
                                            : readPeople(*j, people));
                if (!ok) {
                    closePanel(failure("The friends list is unreadable"));
                    return;
                }
                addRows(people);
                if (people.empty())
                    showStatus("social_no_friends", "None of your friends can be invited right now");
                refreshSend();
            }),
            {{"Authorization", "Bearer " + token}});
    }

    void sendChosen() {
        if (kind != Kind::Request || busy) return;
        const std::vector<std::string> to = chosen();
        if (to.empty()) return;
        // Set before refreshSend(), which reads it and so disables the button while the request is
        // under way.
        busy = true;
        refreshSend();
        eng::Json body = {{"message", message}, {"title", title}, {"to", to}};
        eng::Http::post(baseUrl() + "/me/apprequests", eng::toJsonText(body),
                        {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}},
                        forPanel([this](const eng::HttpResponse& r) {
                            busy = false;
                            // Unlike a refused login, a failed sending closes the panel, and the
                            // caller gets the error.
                            if (!r.ok) {
                                closePanel(failure("The request was not sent: " + graphErrorText(r)));
                                return;
                            }
                            auto j = eng::parseJsonObject(r.body, "the request answer");
                            if (!j || !j->contains("to") || !(*j)["to"].is_array()) {
                                closePanel(failure("The request answer is unreadable"));
                                return;
                            }
                            // The SDK's own form: the recipients as one text.
                            std::string joined;
                            // ["1","2"] becomes "1,2"; entries that are not strings are skipped.
                            for (const auto& t : (*j)["to"])
                                if (t.is_string()) joined += (joined.empty() ? "" : ",") + t.get<std::string>();
                            // Stays empty when the answer has no text id; that does not count as a
                            // failure.
                            std::string id;
                            if (j->contains("request") && (*j)["request"].is_string())
                                id = (*j)["request"].get<std::string>();
                            eng::Json shown = {{"request", id}, {"to", joined}};
                            closePanel(jsonResult(eng::toJsonText(shown)));
                        }));
    }
};

LocalSocialSdk::LocalSocialSdk() : impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    // The ticker holds a plain pointer to the Impl, so the destructor has to remove it before the
    // Impl goes.
    impl_->ticker = addTicker([impl] { impl->tick(); });
}

// Takes down an open panel without calling its callback, and answers still queued are dropped with
// the Impl.
LocalSocialSdk::~LocalSocialSdk() {
    removeTicker(impl_->ticker);
    if (auto* p = impl_->panel.get()) eng::GameObject::destroy(p);
}

void LocalSocialSdk::init(std::function<void()> onInitComplete, std::function<void(bool shown)> onHideUnity) {
    // Replaced on every call, even when the SDK is already initialised.
    impl_->onHide = std::move(onHideUnity);
    // Once the lookup is over, a further init() only has to answer, on the next tick. A call made
    // while it is running goes through the lookup as well, so its callback does not come too
    // early.
    if (impl_->initialized && !impl_->restoring) {
        impl_->answerLater([done = std::move(onInitComplete)](const SocialResult&) {
            if (done) done();
        },
                           {});
        return;
    }
    impl_->initialized = true;
    impl_->restoring = true;
    // A session kept by an earlier run logs in again before the game hears
    // that the SDK is ready.
    std::weak_ptr<bool> w = impl_->alive;
    Impl* impl = impl_.get();
    restoreSocialSession([w, impl, done = std::move(onInitComplete)](std::optional<SocialSession> s) {
        // impl is a plain pointer and may be used only after the alive test.
        if (!w.expired()) impl->restored(std::move(s), done);
    });
}

bool LocalSocialSdk::isInitialized() const { return impl_->initialized; }

void LocalSocialSdk::activateApp() { eng::Log::info("Social: app activated"); }

bool LocalSocialSdk::isLoggedIn() const { return !impl_->token.empty(); }

std::string LocalSocialSdk::userId() const { return isLoggedIn() ? impl_->user : ""; }

std::string LocalSocialSdk::accessToken() const { return impl_->token; }

void LocalSocialSdk::logInWithReadPermissions(const std::vector<std::string>& permissions, Callback done) {
    // One panel at a time: the second caller is told so through its callback on the next tick, and
    // the open panel is not disturbed.
    if (impl_->kind != Impl::Kind::None) {
        impl_->answerLater(std::move(done), failure("Another screen of the SDK is open"));
        return;
    }
    impl_->startLogin(permissions, std::move(done));
}

void LocalSocialSdk::logOut() {
    // Done even without a token in memory, so that a session still being looked up is neither
    // restored nor kept for the next run.
    impl_->sessionSettled = true;
    forgetSocialSession();
    if (impl_->token.empty()) return;
    // The stand-in forgets the token too; the answer does not matter.
    eng::Http::post(baseUrl() + "/logout", "", {{"Authorization", "Bearer " + impl_->token}},
                    [](const eng::HttpResponse&) {});
    // Cleared only after the request above has been built, since its header carries the token.
    impl_->token.clear();
    impl_->user.clear();
}

// Decides what may be appended to the base address: 1 to 512 characters of printable ASCII without
// spaces, "..", "://" or the three characters below. "me?fields=id" passes, "me fields" does not.
bool LocalSocialSdk::acceptableQuery(const std::string& query) {
    if (query.empty() || query.size() > 512) return false;
    if (query.find("..") != std::string::npos || query.find("://") != std::string::npos) return false;
    // As unsigned char, bytes from 0x80 up count as large values and fall under c >= 0x7f.
    for (unsigned char c : query)
        if (c <= 0x20 || c >= 0x7f || c == '#' || c == '@' || c == '\\') return false;
    return true;
}

void LocalSocialSdk::api(const std::string& query, Callback done) {
    std::string q = query;
    // "/me" and "me" are the same query; the slash is put back when the address is built.
    if (!q.empty() && q.front() == '/') q.erase(0, 1);
    if (!acceptableQuery(q)) {
        eng::Log::warning("Social: refused the graph query \"" + query.substr(0, 80) + "\"");
        impl_->answerLater(std::move(done), failure("refused graph query"));
        return;
    }
    const std::string url = baseUrl() + "/" + q;
    std::weak_ptr<bool> w = impl_->alive;
    // Pictures are handled before the login check and requested without the token, so they load
    // for a player who is not logged in.
    if (isPictureQuery(q)) {
        eng::Http::getPicture(url, [w, done = std::move(done)](eng::Sprite s, const eng::HttpResponse& r) {
            if (w.expired() || !done) return;
            SocialResult out;
            // A missing sprite has two causes: the request succeeded but its data was no usable
            // picture, or the request itself failed.
            if (s)
                out.texture = std::move(s);
            else
                out.error = r.ok ? "the picture could not be decoded" : graphErrorText(r);
            done(out);
        });
        return;
    }
    if (!isLoggedIn()) {
        impl_->answerLater(std::move(done), failure("not logged in"));
        return;
    }
    eng::Http::get(
        url,
        [w, impl = impl_.get(), done = std::move(done)](const eng::HttpResponse& r) {
            if (w.expired()) return;
            // Runs before the callback and even without one, so a caller told of a refused token
            // already sees isLoggedIn() as false.
            if (!r.ok) impl->dropRefusedSession(r);
            if (!done) return;
            if (!r.ok) {
                SocialResult out = failure(graphErrorText(r));
                // The body goes along, so the caller can read more of the graph's error than its
                // message.
                out.rawResult = r.body;
                done(out);
                return;
            }
            done(jsonResult(r.body));
        },
        {{"Authorization", "Bearer " + impl_->token}});
}

void LocalSocialSdk::appRequest(const std::string& message, const std::vector<std::string>& filters,
                                const std::string& title, Callback done) {
    if (!isLoggedIn()) {
        impl_->answerLater(std::move(done), failure("not logged in"));
        return;
    }
    if (impl_->kind != Impl::Kind::None) {
        impl_->answerLater(std::move(done), failure("Another screen of the SDK is open"));
        return;
    }
    impl_->startRequest(message, filters, title, std::move(done));
}

// Tests the panel object too: if it was removed from outside, kind stays set until the next tick()
// notices.
bool LocalSocialSdk::loginPanelShown() const { return impl_->kind == Impl::Kind::Login && impl_->panel; }
bool LocalSocialSdk::requestDialogShown() const { return impl_->kind == Impl::Kind::Request && impl_->panel; }

// The ids of every page, not only the visible one, in the order of the answer.
std::vector<std::string> LocalSocialSdk::listedIds() const {
    std::vector<std::string> ids;
    for (const auto& r : impl_->rows) ids.push_back(r.id);
    return ids;
}

bool LocalSocialSdk::chooseAccount(const std::string& id) {
    // The same conditions under which choose() silently does nothing; here the caller learns of
    // them through false.
    if (!loginPanelShown() || impl_->busy || !impl_->chosenId.empty()) return false;
    for (const auto& r : impl_->rows)
        if (r.id == id) {
            impl_->choose(id);
            return true;
        }
    return false;
}

bool LocalSocialSdk::passwordAsked() const { return loginPanelShown() && !impl_->chosenId.empty(); }

// True means that the password was entered and submitted, not that it was accepted;
// passwordAsked() stays true after a refusal.
bool LocalSocialSdk::enterPassword(const std::string& password) {
    eng::InputField* f = impl_->passwordField.get();
    if (!passwordAsked() || impl_->busy || !f) return false;
    f->setText(password);
    impl_->submitPassword();
    return true;
}

// Works for rows on hidden pages too. False means that no request dialog is shown or that no row
// has this id.
bool LocalSocialSdk::setRecipient(const std::string& id, bool on) {
    if (!requestDialogShown()) return false;
    for (auto& r : impl_->rows)
        if (r.id == id)
            if (auto* t = r.toggle.get()) {
                t->setIsOn(on);
                return true;
            }
    return false;
}

bool LocalSocialSdk::sendRequest() {
    if (!requestDialogShown() || impl_->busy || impl_->chosen().empty()) return false;
    impl_->sendChosen();
    return true;
}

bool LocalSocialSdk::cancelPanel() {
    // Checks kind instead of the panel object, so it also works when the panel was removed from
    // outside. The caller's callback runs before this returns.
    if (impl_->kind == Impl::Kind::None) return false;
    impl_->closePanel(cancelledResult());
    return true;
}

// Creates the local SDK on first use, and again after a reset. The reference holds only until
// setSocialSdk() or resetSocialForTests() replaces the object.
SocialSdk& socialSdk() {
    auto& impl = slotOfSdk();
    if (!impl) impl = std::make_unique<LocalSocialSdk>();
    return *impl;
}

// Destroys the previous SDK. With null the slot is empty, and the next socialSdk() makes a new
// LocalSocialSdk.
void setSocialSdk(std::unique_ptr<SocialSdk> impl) { slotOfSdk() = std::move(impl); }

void resetSocialForTests() { slotOfSdk().reset(); }

}  // namespace platform
