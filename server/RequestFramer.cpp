/*
 * Finds a request's end in two phases, with the progress kept in members between calls. feed()
 * scans for the blank line, hands the whole head to parseHead(), which settles the kind of body,
 * and then either compares sizes or lets feedChunks() walk on from cursor_. Offsets count from the
 * first byte of the request, so the caller must keep the earlier bytes in front until reset().
 * Complete and Refused are final until then. request() relies on length_ and dropped_, so it
 * belongs after Complete.
 */
#include "RequestFramer.h"

#include <algorithm>
#include <cctype>

#include "ServerLog.h"

namespace rserver {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A token character of a method or a header name.
bool tokenChar(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 0x7f.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return tokenChar(static_cast<unsigned char>(c)); });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The refusal sticks: feed() returns at once while state_ is not NeedMore, so the first status and
// reason are the ones that stay.
RequestFramer::State RequestFramer::refuse(int status, std::string reason) {
    status_ = status;
    reason_ = std::move(reason);
    state_ = State::Refused;
    return state_;
}

RequestFramer::State RequestFramer::feed(std::string_view bytes) {
    if (state_ != State::NeedMore) return state_;
    if (headEnd_ == 0) {
        // Bytes past maxHeaderBytes are not searched, so a blank line that ends beyond the limit
        // counts as not found and leads to the 431 below.
        const size_t limit = std::min(bytes.size(), limits_.maxHeaderBytes);
        size_t i = scanned_;
        for (; i < limit; ++i) {
            if (bytes[i] != '\n') continue;
            ++lines_;
            if (lines_ == 1) {
                // i is the index of the LF, so the line without its CR has i - 1 bytes. With a
                // limit of 8192, an LF at index 8193 still passes.
                if (i > limits_.maxRequestLine + 1)
                    return refuse(414, "the request line is longer than " + std::to_string(limits_.maxRequestLine) +
                                           " bytes");
                // Known from here on for the log, whatever follows.
                const std::string_view line = bytes.substr(0, i);
                const size_t sp1 = line.find(' ');
                if (sp1 != std::string_view::npos && isToken(line.substr(0, sp1)) && sp1 <= 32) {
                    method_ = std::string(line.substr(0, sp1));
                    target_ = std::string(line.substr(sp1 + 1, line.find(' ', sp1 + 1) - sp1 - 1));
                }
            }
            // The head ends at LF CR LF, which is an empty line after another line. A CR LF at the
            // very start does not match; parseHead() then refuses that head for its empty request
            // line.
            if (i >= 2 && bytes[i - 1] == '\r' && bytes[i - 2] == '\n') {
                headEnd_ = i + 1;
                break;
            }
            // The request line is not a header, hence the - 1. The blank line has already left the
            // loop and is not counted.
            if (lines_ - 1 > limits_.maxHeaders)
                return refuse(431, "more than " + std::to_string(limits_.maxHeaders) + " header lines");
        }
        // The next call goes on from here, so each byte of the head is looked at once.
        scanned_ = i;
        if (headEnd_ == 0) {
            // The same limit for a request line whose LF has not come: once 8194 bytes hold none,
            // the line must be too long, and waiting longer cannot help.
            if (lines_ == 0 && scanned_ > limits_.maxRequestLine + 1)
                return refuse(414, "the request line is longer than " + std::to_string(limits_.maxRequestLine) + " bytes");
            if (bytes.size() >= limits_.maxHeaderBytes)
                return refuse(431, "the request line and headers are larger than " +
                                       std::to_string(limits_.maxHeaderBytes) + " bytes");
            return State::NeedMore;
        }
        // NeedMore from parseHead() only means that the head was accepted. The switch below then
        // decides, perhaps completing the request in this same call.
        if (parseHead(bytes.substr(0, headEnd_)) == State::Refused) return state_;
        cursor_ = headEnd_;
    }
    switch (body_) {
        case Body::None:
            length_ = headEnd_;
            return state_ = State::Complete;
        case Body::Length:
            // The sum stays small because parseHead() refused lengths above maxBodyBytes. Bytes
            // beyond the sum are left for the next request.
            if (bytes.size() < headEnd_ + contentLength_) return State::NeedMore;
            length_ = headEnd_ + contentLength_;
            return state_ = State::Complete;
        case Body::Chunked:
            return feedChunks(bytes);
    }
    return state_;
}

RequestFramer::State RequestFramer::parseHead(std::string_view head) {
    // Every line ends with CR LF; the last one is the blank line.
    std::vector<std::pair<size_t, std::string_view>> lines;
    for (size_t at = 0; at < head.size();) {
        const size_t nl = head.find('\n', at);
        // The scan above accepts a bare LF inside the head, so the strict line ends are enforced
        // here. nl == at is tested first, which keeps nl - 1 from going below zero.
        if (nl == std::string_view::npos || nl == at || head[nl - 1] != '\r')
            return refuse(400, "a line of the request's head does not end with CR LF");
        lines.emplace_back(at, head.substr(at, nl - 1 - at));
        at = nl + 1;
    }
    lines.pop_back();  // the blank line
    if (lines.empty()) return refuse(400, "the request line is missing");

    const std::string_view requestLine = lines.front().second;
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    // Exactly two spaces are allowed, so a doubled space or a target containing one is refused
    // rather than guessed at.
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos)
        return refuse(400, "the request line is malformed");
    const std::string_view method = requestLine.substr(0, sp1);
    const std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = requestLine.substr(sp2 + 1);
    if (!isToken(method) || method.size() > 32 || target.empty() ||
        std::any_of(target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return refuse(400, "the request line is malformed");
    method_ = std::string(method);
    target_ = std::string(target);
    if (version == "HTTP/1.0")
        http10_ = true;
    else if (version != "HTTP/1.1")
        return refuse(505, "the HTTP version '" + printable(version, 20) + "' is not supported");

    bool close = false, keepAlive = false, haveLength = false, haveEncoding = false;
    for (size_t n = 1; n < lines.size(); ++n) {
        const auto [from, line] = lines[n];
        const size_t colon = line.find(':');
        // A space is not a token character, so both "Name : value" and a continuation line
        // starting with a space are refused here.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return refuse(400, "a header line is malformed");
        const std::string name = lower(line.substr(0, colon));
        const std::string_view value = trim(line.substr(colon + 1));
        if (name == "content-length") {
            // Eighteen digits fit into 64 bits, so stoull cannot overflow or throw. Signs and
            // lists such as "5, 5" fail the digit test.
            if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string_view::npos)
                return refuse(400, "the Content-Length is not a number");
            const size_t length = std::stoull(std::string(value));
            // A repeated header with the same number is accepted; "5" and "05" also agree, since
            // the values are compared.
            if (haveLength && length != contentLength_) return refuse(400, "two different Content-Lengths");
            haveLength = true;
            contentLength_ = length;
        } else if (name == "transfer-encoding") {
            if (haveEncoding) return refuse(400, "more than one Transfer-Encoding");
            haveEncoding = true;
            if (lower(value) != "chunked")
                return refuse(501, "the transfer encoding '" + printable(value, 40) + "' is not supported");
        } else if (name == "connection") {
            // With "keep-alive, close" the comma is at 10, the second round takes " close" from
            // 11, and at becomes 18, past the size of 17. The <= lets an empty value run once and
            // still end.
            for (size_t at = 0; at <= value.size();) {
                size_t comma = value.find(',', at);
                if (comma == std::string_view::npos) comma = value.size();
                const std::string option = lower(trim(value.substr(at, comma - at)));
                close |= option == "close";
                keepAlive |= option == "keep-alive";
                at = comma + 1;
            }
        } else if (name == "expect" && lower(value) == "100-continue") {
            expectContinue_ = true;
            // The range covers the whole line with its CR LF, so that cutting it out leaves the
            // neighbouring lines intact.
            dropped_.emplace_back(from, from + line.size() + 2);
        }
    }
    // Each header would give its own end for the same request, so neither is preferred.
    if (haveLength && haveEncoding) return refuse(400, "Content-Length and Transfer-Encoding together");
    // An explicit close wins over keep-alive when both are given.
    wantsClose_ = close || (http10_ && !keepAlive);
    if (haveEncoding) {
        body_ = Body::Chunked;
    } else if (haveLength && contentLength_ > 0) {
        // Checked only for a non-zero length; a Content-Length of 0 leaves body_ at None, and the
        // request ends with its head.
        if (contentLength_ > limits_.maxBodyBytes)
            return refuse(413, "the body is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
        body_ = Body::Length;
    }
    return State::NeedMore;
}

// Steps through size line, data and trailer, moving cursor_ only past pieces that are complete. On
// NeedMore the unfinished piece is simply looked at again next time. Nothing is decoded or copied;
// only the sizes are added up.
RequestFramer::State RequestFramer::feedChunks(std::string_view bytes) {
    const std::string tooLarge = "the body is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes";
    for (;;) {
        if (chunk_ == Chunk::Data) {
            // Waits for the data together with its CR LF, so both bytes read below exist.
            if (bytes.size() < cursor_ + chunkSize_ + 2) return State::NeedMore;
            if (bytes[cursor_ + chunkSize_] != '\r' || bytes[cursor_ + chunkSize_ + 1] != '\n')
                return refuse(400, "a chunk does not end with CR LF");
            decoded_ += chunkSize_;
            cursor_ += chunkSize_ + 2;
            chunk_ = Chunk::SizeLine;
            continue;
        }
        // The window bounds the search for a line end. A size line gets its limit plus CR LF,
        // while the trailer lines share what is left of maxHeaderBytes, down to zero.
        const size_t room = chunk_ == Chunk::SizeLine ? limits_.maxChunkLine + 2
                                                       : limits_.maxHeaderBytes - std::min(limits_.maxHeaderBytes, trailerBytes_);
        const std::string_view ahead = bytes.substr(cursor_, room);
        const size_t nl = ahead.find('\n');
        if (nl == std::string_view::npos) {
            // A window that is not full may still receive its LF; a full one without it can only
            // be too long.
            if (ahead.size() < room) return State::NeedMore;
            if (chunk_ == Chunk::SizeLine)
                return refuse(400, "a chunk size line is longer than " + std::to_string(limits_.maxChunkLine) + " bytes");
            return refuse(431, "the trailer lines are larger than " + std::to_string(limits_.maxHeaderBytes) + " bytes");
        }
        if (nl == 0 || ahead[nl - 1] != '\r') return refuse(400, "a line of the chunked body does not end with CR LF");
        const std::string_view line = ahead.substr(0, nl - 1);
        cursor_ += nl + 1;
        if (chunk_ == Chunk::Trailer) {
            if (line.empty()) {
                length_ = cursor_;
                return state_ = State::Complete;
            }
            trailerBytes_ += nl + 1;
            if (++trailerLines_ > limits_.maxHeaders)
                return refuse(431, "more than " + std::to_string(limits_.maxHeaders) + " trailer lines");
            continue;
        }
        // A size line: hexadecimal digits, then perhaps extensions after ';'.
        size_t digits = 0, size = 0;
        while (digits < line.size() && hexValue(line[digits]) >= 0) {
            // Holding the value at one above the limit keeps long digit strings from overflowing.
            // With a limit of 4096, "1000" gives 4096, while "10000" is held at 4097 and refused
            // below.
            size = std::min(size * 16 + static_cast<size_t>(hexValue(line[digits])), limits_.maxBodyBytes + 1);
            ++digits;
        }
        if (digits == 0 || (digits < line.size() && line[digits] != ';' && line[digits] != ' ' && line[digits] != '\t'))
            return refuse(400, "a chunk size is not a hexadecimal number");
        // Any run of zeros is the last chunk. It is not counted in chunks_, and the trailer
        // follows even when it is just the blank line.
        if (size == 0) {
            chunk_ = Chunk::Trailer;
            continue;
        }
        // decoded_ holds the finished chunks only, so the new size is added before its data is
        // awaited.
        if (decoded_ + size > limits_.maxBodyBytes) return refuse(413, tooLarge);
        if (++chunks_ > limits_.maxChunks)
            return refuse(413, "the body comes in more than " + std::to_string(limits_.maxChunks) + " chunks");
        chunkSize_ = size;
        chunk_ = Chunk::Data;
    }
}

std::string RequestFramer::request(std::string_view bytes) const {
    std::string out;
    out.reserve(length_);
    size_t at = 0;
    // dropped_ is in ascending order because parseHead() fills it line by line. With [30, 52)
    // dropped and a length of 100, bytes 0 to 29 and 52 to 99 are joined. A chunked body stays
    // chunked.
    for (const auto& [from, to] : dropped_) {
        out.append(bytes.substr(at, from - at));
        at = to;
    }
    out.append(bytes.substr(at, length_ - at));
    return out;
}

}  // namespace rserver
