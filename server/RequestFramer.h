#pragma once
// Finds where one HTTP/1.x request ends in the bytes read so far, under the
// limits that bound what a client may send: the request line, the number and
// the size of the header lines, and the size of the body (Content-Length, or
// chunked, counted chunk by chunk as the chunks arrive). It never keeps more
// than it is shown and never reads ahead of a refusal: a body that is too
// large is refused as soon as its declared length (or the chunk that passes
// the limit) is seen, not once it has arrived.
//
// feed() is called with the same request's bytes each time, longer by what
// has arrived since (bytes after the request, a pipelined next one, may be
// included); the work already done is not repeated, so a client that sends
// one byte at a time costs no more than one that sends all at once.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rserver {

struct FrameLimits {
    size_t maxRequestLine = 8192;     // the request line, without its line end
    size_t maxHeaderBytes = 16384;    // request line, header lines and the blank line together
    size_t maxHeaders = 64;           // header lines (and trailer lines of a chunked body)
    size_t maxBodyBytes = 4096;       // the body, after taking the chunks apart
    size_t maxChunks = 256;           // chunks of a chunked body
    size_t maxChunkLine = 64;         // one chunk's size line, with its extensions
};

class RequestFramer {
public:
    enum class State { NeedMore, Complete, Refused };

    explicit RequestFramer(FrameLimits limits = {}) : limits_(limits) {}

    // Looks at the bytes of the request so far. Complete: the request is the
    // first length() bytes. Refused: status() and reason() say why.
    State feed(std::string_view bytes);
    // Forgets the request, for the next one on the same connection.
    void reset() { *this = RequestFramer(limits_); }

    bool headComplete() const { return headEnd_ != 0; }
    size_t length() const { return length_; }
    int status() const { return status_; }
    const std::string& reason() const { return reason_; }

    // Known once the request line has been read ("" before).
    const std::string& method() const { return method_; }
    const std::string& target() const { return target_; }
    // Known once the head is complete.
    bool http10() const { return http10_; }
    // The client asked to close after this request (Connection: close, or
    // HTTP/1.0 without Connection: keep-alive).
    bool wantsClose() const { return wantsClose_; }
    // The client waits for "100 Continue" before it sends the body.
    bool expectsContinue() const { return expectContinue_; }
    bool hasBody() const { return body_ != Body::None; }

    // The complete request as it is handed on: the bytes without the
    // Expect: 100-continue header lines (the interim answer is given here).
    std::string request(std::string_view bytes) const;

private:
    enum class Body { None, Length, Chunked };
    enum class Chunk { SizeLine, Data, Trailer };

    State refuse(int status, std::string reason);
    State parseHead(std::string_view head);
    State feedChunks(std::string_view bytes);

    FrameLimits limits_;
    State state_ = State::NeedMore;
    size_t scanned_ = 0;      // bytes of the head searched for its end
    size_t lines_ = 0;        // line ends seen in them
    size_t headEnd_ = 0;      // end of the blank line, 0 until found
    size_t length_ = 0;
    int status_ = 0;
    std::string reason_;
    std::string method_, target_;
    bool http10_ = false, wantsClose_ = false, expectContinue_ = false;
    std::vector<std::pair<size_t, size_t>> dropped_;  // [from, to) of lines left out of request()
    Body body_ = Body::None;
    size_t contentLength_ = 0;
    Chunk chunk_ = Chunk::SizeLine;
    size_t cursor_ = 0;       // where the chunk parser goes on
    size_t chunkSize_ = 0;
    size_t chunks_ = 0;
    size_t decoded_ = 0;
    size_t trailerLines_ = 0, trailerBytes_ = 0;
};

}  // namespace rserver
