// Card rules at the command line.
//   rummy-cards classify [--joker RANK] CARD...
//       builds one group of the human's hand from the cards and prints its
//       meld, its points and the cards in display order:
//       "SecondRun 12 5S PJ 7S"
// CARD: rank 2-10, J, Q, K, A and suit C, D, H, S ("9C", "10H"), "PJ" for a
// printed joker, a trailing '*' for a wild joker ("9C*"). --joker RANK marks
// every card of that rank as a wild joker, as the cut does.
//   rummy-cards arrange [--joker RANK] [--stake P] [--seed N] CARD...
//       gives the cards to one bot seat in this order, arranges them as after
//       the deal (the wild rank marked as the cut does), re-arranges and
//       prints the seat's groups and analysis as JSON; a hand of 14 counts as
//       drawn and not yet discarded; the bot's random choices come from
//       --seed N (0 when not given), so the same input gives the same answer
//   rummy-cards draw [--joker RANK] [--stake P] [--seed N] --waste CARD CARD...
//       arranges the same way and prints the row of the bot's draw table
//       (1 to 7) that takes the waste card
//   rummy-cards solve [--joker RANK] CARD...
//       the hand solver: the arrangement of fewest points as JSON (groups in
//       display order, deadwood, points); a hand of 14 also names the card to
//       throw
//   rummy-cards classify --batch
//       the same for one group per line of standard input (a line holds the
//       classify arguments), one result line per group, "Error" for a
//       malformed line (the reason goes to standard error with its number);
//       the answers are written out together once the input has ended; a
//       line over 1024 characters is a malformed one, and an input over
//       16 MiB ends the program with status 2
//   rummy-cards --help
// A hand holds at most two of each card and four printed jokers (a shoe of
// two decks); more is refused as an impossible hand.
// Exit status: 0 on success, 2 for a malformed command line or an impossible
// hand (for --batch: a malformed or impossible line).
// classify --batch and solve run on the rules alone; classify with cards,
// arrange and draw need the game's headless table and run in the program
// rummy-cards-table beside this one.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Version.h"
#include "human/SolveCommand.h"
#include "rules/CardText.h"
#include "rules/MeldRules.h"

namespace {

// Bounds of classify --batch's standard input.
constexpr size_t kMaxBatchBytes = size_t{16} << 20;
constexpr size_t kMaxBatchLine = 1024;

int fail(const std::string& message) {
    std::fprintf(stderr, "rummy-cards: %s\n", message.c_str());
    return 2;
}

// One line of classify --batch: its words, parsed and classified by the
// rules alone over plain values (the human group sorts its cards, classifies
// them with these rules and shows them in the classification's display
// order, so the line is the one classifyGroup prints). The lists are kept
// from line to line.
class BatchLine {
public:
    // The result line appended to out; false with the reason in `error` for
    // a malformed or impossible group (parseGroup's reasons).
    template <class Out>
    bool classify(std::string_view line, Out& out, std::string& error) {
        cards_.clear();
        int jokerRank = 0;
        bool wantRank = false;
        for (size_t at = 0;;) {
            while (at < line.size() && isSpace(line[at])) ++at;
            if (at >= line.size()) break;
            size_t end = at;
            while (end < line.size() && !isSpace(line[end])) ++end;
            const std::string_view word = line.substr(at, end - at);
            at = end;
            if (wantRank) {
                auto r = parseRank(word);
                if (!r) {
                    error = "'" + std::string(word) + "' is not a rank (2-10, J, Q, K, A)";
                    return false;
                }
                jokerRank = *r;
                wantRank = false;
                continue;
            }
            if (word == "--joker") {
                wantRank = true;
                continue;
            }
            auto cv = parseCardValue(word);
            if (!cv) {
                error = "'" + std::string(word) +
                        "' is not a card (rank 2-10, J, Q, K, A and suit C, D, H, S; PJ; '*' for a wild joker)";
                return false;
            }
            cards_.push_back(*cv);
        }
        if (wantRank) {
            error = "--joker needs a rank (2-10, J, Q, K, A)";
            return false;
        }
        if (cards_.empty()) {
            error = "classify needs at least one card";
            return false;
        }
        if (std::string why = impossibleCards(cards_); !why.empty()) {
            error = "impossible hand: " + why;
            return false;
        }
        if (jokerRank)
            for (auto& cv : cards_)
                if (cv.rank == jokerRank) cv.setJoker(true);

        meld::sortGroupOrder(cards_);
        view_.clear();
        for (const CardValue& cv : cards_) view_.push_back(&cv);
        meld::classify(view_, meld::Variant::Human, result_);

        // "<meld> <points> <card>...": written into a buffer of the line's
        // size, then appended at once.
        if (text_.size() < 32 + (1 + kMaxCardText) * result_.displayOrder.size())
            text_.resize(32 + (1 + kMaxCardText) * result_.displayOrder.size());
        char* p = text_.data();
        for (const char* m = meldName(result_.meld); *m;) *p++ = *m++;
        *p++ = ' ';
        p = std::to_chars(p, p + 16, result_.points).ptr;
        for (int i : result_.displayOrder) {
            *p++ = ' ';
            p = appendCardText(p, cards_[static_cast<size_t>(i)]);
        }
        *p++ = '\n';
        out.append(text_.data(), static_cast<size_t>(p - text_.data()));
        return true;
    }

private:
    // The separators of words on a line, as the stream's word reading has them.
    static bool isSpace(char c) { return kSpace[static_cast<unsigned char>(c)]; }
    static constexpr std::array<bool, 256> kSpace = [] {
        std::array<bool, 256> t{};
        for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[static_cast<unsigned char>(c)] = true;
        return t;
    }();

    std::vector<CardValue> cards_;
    std::vector<char> text_;
    std::vector<const CardValue*> view_;
    meld::Classification result_;
};

// The answers of classify --batch, held until the input has ended: one
// region of address space reserved at once (huge pages where the system
// gives them), so that growing it neither copies nor takes a page fault per
// page; a plain string past it or without it.
class Answers {
public:
    Answers() {
        void* p = mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return;
        base_ = static_cast<char*>(p);
        madvise(p, kReserve, MADV_HUGEPAGE);
    }
    ~Answers() {
        if (base_) munmap(base_, kReserve);
    }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    void append(const char* text, size_t n) {
        if (base_ && used_ + n <= kReserve) {
            std::memcpy(base_ + used_, text, n);
            used_ += n;
            return;
        }
        if (base_) {  // past the region: on in a string
            spill_.assign(base_, used_);
            munmap(base_, kReserve);
            base_ = nullptr;
        }
        spill_.append(text, n);
    }
    void write(std::FILE* out) const {
        if (base_)
            std::fwrite(base_, 1, used_, out);
        else
            std::fwrite(spill_.data(), 1, spill_.size(), out);
    }

private:
    // Every line's answer is at most six times its length ("Error" for an
    // empty line), so this holds the answers to the largest input taken.
    static constexpr size_t kReserve = 6 * kMaxBatchBytes + (size_t{1} << 21);
    char* base_ = nullptr;
    size_t used_ = 0;
    std::string spill_;
};

// classify --batch: one group per line of standard input, one result line
// per group ("Error" for a malformed one, its reason on standard error),
// written out together at the end.
int classifyBatch(std::FILE* in) {
    Answers out;
    std::string error, held;  // held: the start of a line that goes on in the next block
    std::vector<char> block(size_t{1} << 16);
    BatchLine batch;
    int lineNo = 0, bad = 0;
    // One line, of which at most kMaxBatchLine + 1 characters count.
    const auto answer = [&](std::string_view line) {
        ++lineNo;
        if (line.size() > kMaxBatchLine + 1) line = line.substr(0, kMaxBatchLine + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        bool ok = false;
        if (line.size() > kMaxBatchLine)
            error = "longer than " + std::to_string(kMaxBatchLine) + " characters";
        else
            ok = batch.classify(line, out, error);
        if (!ok) {
            std::fprintf(stderr, "rummy-cards: line %d: %s\n", lineNo, error.c_str());
            out.append("Error\n", 6);
            ++bad;
        }
    };
    // The input is bounded so that an endless one (a device, say) ends with
    // an error instead of growing without end; a line is answered once its
    // end is read within the bound, and a line cut by the bound never is.
    bool open = false;  // a line has begun and not ended
    for (size_t read = 0;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got == 0) break;
        const size_t allowed = read >= kMaxBatchBytes ? 0 : std::min(got, kMaxBatchBytes - read);
        const char* p = block.data();
        const char* const end = p + allowed;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = nl ? nl : end;
            if (!open && nl) {
                answer(std::string_view(p, static_cast<size_t>(nl - p)));
            } else {
                // Part of a line: keep what counts of it.
                const size_t room = held.size() <= kMaxBatchLine ? kMaxBatchLine + 1 - held.size() : 0;
                held.append(p, std::min(room, static_cast<size_t>(stop - p)));
                open = true;
                if (nl) {
                    answer(held);
                    held.clear();
                    open = false;
                }
            }
            p = stop + (nl ? 1 : 0);
        }
        if (allowed < got) {
            std::fprintf(stderr, "rummy-cards: standard input is larger than %zu bytes\n", kMaxBatchBytes);
            return 2;
        }
        read += got;
    }
    if (open) answer(held);
    out.write(stdout);
    std::fflush(stdout);
    return bad ? 2 : 0;
}

// The commands that need the game's headless table run in rummy-cards-table,
// the program beside this one, with the same arguments; it never returns
// here unless it cannot be started.
char** gArgv = nullptr;

int runOnTable() {
    std::string path = "rummy-cards-table";
    char self[4096];
    if (const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1); n > 0) {
        const std::string exe(self, static_cast<size_t>(n));
        if (const size_t slash = exe.rfind('/'); slash != std::string::npos) path = exe.substr(0, slash + 1) + path;
    }
    std::fflush(stdout);
    execv(path.c_str(), gArgv);
    return fail("cannot start " + path + ": " + std::strerror(errno));
}

int cmdClassify(const std::vector<std::string>& args) {
    if (!args.empty() && args.front() == "--batch") {
        if (args.size() > 1) return fail("classify --batch reads its groups from standard input, one per line");
        return classifyBatch(stdin);
    }
    return runOnTable();
}

int cmdArrange(const std::vector<std::string>&) { return runOnTable(); }
int cmdDraw(const std::vector<std::string>&) { return runOnTable(); }
int cmdSolve(const std::vector<std::string>& args) { return meld::inspectSolve(args, std::cout, std::cerr); }

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"classify",
     "classify [--joker RANK] CARD...\n"
     "  rummy-cards classify --batch   (one [--joker RANK] CARD... per line of standard input)",
     cmdClassify},
    {"arrange", "arrange [--joker RANK] [--stake P] [--seed N] CARD...", cmdArrange},
    {"draw", "draw [--joker RANK] [--stake P] [--seed N] --waste CARD CARD...", cmdDraw},
    {"solve", "solve [--joker RANK] CARD...", cmdSolve},
};

std::string usageText() {
    std::string text = "usage:";
    for (const auto& c : kCommands) text += std::string("\n  rummy-cards ") + c.usage;
    return text + "\n";
}

int usage() {
    std::fputs(usageText().c_str(), stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (eng::printVersionIfAsked(argc, argv, "rummy-cards")) return 0;
    gArgv = argv;
    if (argc < 2) return usage();
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h") {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kCommands)
        if (name == c.name) return c.run(args);
    std::fprintf(stderr, "rummy-cards: unknown command '%s'\n", argv[1]);
    return usage();
}
