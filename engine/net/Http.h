#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

// What came back from one request. `done` turns true on the main thread during a frame; a
// routine waits for it with `co_await Http::Wait(reply)`.
struct HttpReply {
    bool done = false;
    bool networkError = false;  // no reply at all (refused, timed out, TLS failure, too large)
    long status = 0;            // HTTP status when a reply came, error statuses included
    std::string body;           // text reply (empty for file downloads)
    std::string error;          // what went wrong, for the log
    bool ok() const { return done && !networkError && status >= 200 && status < 300; }
};

struct HttpOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    size_t maxReplyBytes = 4 * 1024 * 1024;
};

// An HTTP client on libcurl's multi interface, polled once per frame; nothing blocks the frame.
// TLS peers are always verified.
class Http {
public:
    using Form = std::vector<std::pair<std::string, std::string>>;

    // URL-encoded form POST; the reply is text.
    static std::shared_ptr<HttpReply> PostForm(const std::string& url, const Form& fields,
                                               HttpOptions options = {});
    static std::shared_ptr<HttpReply> GetText(const std::string& url, HttpOptions options = {});
    // Downloads into PATH: written to PATH.part and renamed when complete, so a failed download
    // never leaves a half file under the final name.
    static std::shared_ptr<HttpReply> GetFile(const std::string& url, const std::string& path,
                                              HttpOptions options = {});

    // Drives transfers and completes finished ones; the frame loop calls it (installed on first use).
    static void Poll();
    static int pendingCount();
    // Stops every transfer without completing it.
    static void CancelAll();
    // Stops the transfer of REPLY: it turns done as a network error ("cancelled"), and a
    // download's .part file is removed. Nothing happens when it is done already.
    static void Cancel(const std::shared_ptr<HttpReply>& reply);

    static std::string UrlEncode(const std::string& text);

    // Resumes the routine once REPLY is done.
    static detail::WaitAwaiter Wait(std::shared_ptr<HttpReply> reply) {
        return WaitUntil([reply] { return reply->done; });
    }
};

}  // namespace engine
