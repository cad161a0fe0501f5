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

// The answers of classify --batch, held until the input has ended: their
// text is written through one small buffer into a file in memory (or, where
// the system has none, a string), then read back to the output. Filling
// fresh memory of the program's own with them took a third of a batch's
// time (the first write to each page is slow; pages made ready in advance
// or huge pages cost as much), while the kernel fills its own pages cheaply.
class Answers {
public:
    Answers() : fd_(memfd_create("rummy-cards-answers", MFD_CLOEXEC)), buffer_(kBuffer) {}
    ~Answers() {
        if (fd_ >= 0) close(fd_);
    }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    // Room for n characters of text (n at most kLongest), then the end of
    // what was written there.
    char* room(size_t n) {
        if (used_ + n > buffer_.size()) flush();
        return buffer_.data() + used_;
    }
    void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }

    // Everything to out; false with the reason in `error` when the held
    // answers cannot be read back.
    bool write(std::FILE* out, std::string& error) {
        flush();
        if (fd_ < 0) {
            std::fwrite(spill_.data(), 1, spill_.size(), out);
            return true;
        }
        for (off_t at = 0;;) {
            const ssize_t got = pread(fd_, buffer_.data(), buffer_.size(), at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                error = std::string("cannot read back the answers: ") + std::strerror(errno);
                return false;
            }
            if (got == 0) return true;
            std::fwrite(buffer_.data(), 1, static_cast<size_t>(got), out);
            at += got;
        }
    }

    // The longest answer: "SecondRun", its points and the cards of a line.
    static constexpr size_t kLongest = 32 + (1 + kMaxCardText) * (kMaxBatchLine + 1);

private:
    static constexpr size_t kBuffer = std::max(size_t{1} << 16, 2 * kLongest);

    // The buffer to the file; to the string when the file takes no more
    // (what it holds is moved there first).
    void flush() {
        size_t done = 0;
        while (fd_ >= 0 && done < used_) {
            const ssize_t put = ::write(fd_, buffer_.data() + done, used_ - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                toString();
                break;
            }
            done += static_cast<size_t>(put);
        }
        if (fd_ < 0) spill_.append(buffer_.data() + done, used_ - done);
        used_ = 0;
    }
    void toString() {
        std::vector<char> held(static_cast<size_t>(std::max<off_t>(lseek(fd_, 0, SEEK_END), 0)));
        size_t got = 0;
        while (got < held.size()) {
            const ssize_t n = pread(fd_, held.data() + got, held.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        spill_.assign(held.data(), got);
        close(fd_);
        fd_ = -1;
    }

    int fd_;
    std::vector<char> buffer_;
    size_t used_ = 0;
    std::string spill_;
};

// One line of classify --batch: its words, parsed and classified by the
// rules alone over plain values (the human group sorts its cards, classifies
// them with these rules and shows them in the classification's display
// order, so the line is the one classifyGroup prints). The lists are kept
// from line to line.
class BatchLine {
public:
    // The result added to out; false with the reason in `error` for a
    // malformed or impossible group (parseGroup's reasons).
    bool classify(std::string_view line, Answers& out, std::string& error) {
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
            CardValue& cv = cards_.emplace_back(0, 0);
            if (!parseCardValue(word, cv)) {
                error = "'" + std::string(word) +
                        "' is not a card (rank 2-10, J, Q, K, A and suit C, D, H, S; PJ; '*' for a wild joker)";
                return false;
            }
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

        // "<meld> <points> <card>...", written in place.
        char* p = out.room(Answers::kLongest);
        for (const char* m = meldName(result_.meld); *m;) *p++ = *m++;
        *p++ = ' ';
        p = std::to_chars(p, p + 16, result_.points).ptr;
        for (int i : result_.displayOrder) {
            *p++ = ' ';
            p = appendCardText(p, cards_[static_cast<size_t>(i)]);
        }
        *p++ = '\n';
        out.commit(p);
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
    std::vector<const CardValue*> view_;
    meld::Classification result_;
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
            char* p = out.room(6);
            std::memcpy(p, "Error\n", 6);
            out.commit(p + 6);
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
    if (!out.write(stdout, error)) return fail(error);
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
