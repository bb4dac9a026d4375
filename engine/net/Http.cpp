/*
 * Runs HTTP requests side by side on the main thread through one libcurl multi handle. PostForm,
 * GetText and GetFile each fill a Transfer and pass it to Start, which configures curl and queues
 * it; Poll, hooked into the world's input phase, moves the data and passes finished transfers to
 * Complete. The caller holds a shared HttpReply that outlives the Transfer and watches its done
 * flag. Transfers stay in the shared state until they finish or are cancelled.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Curl keeps raw pointers to this object and to postBody, so it must stay at one address, with the
// body unchanged, until its easy handle is cleaned up. The unique_ptr in the transfer list ensures
// that even when the vector grows.
struct Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<HttpReply> reply;
    bool isPost = false;
    std::string postBody;
    std::string filePath;
    std::unique_ptr<std::ofstream> file;
    size_t received = 0;
    size_t limit = 0;
    bool tooLarge = false;
    bool writeFailed = false;  // the download could not be written out in full
};

struct HttpState {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    uint64_t hookedWorld = 0;
    HttpState() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    // Curl wants easy handles detached and cleaned up before their multi handle, and the global
    // cleanup last.
    ~HttpState() {
        for (auto& t : transfers) {
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
        }
        curl_multi_cleanup(multi);
        curl_global_cleanup();
    }
};

HttpState& State() {
    static HttpState s;
    return s;
}

// Curl calls this for each chunk received. Returning fewer bytes than were offered makes it fail
// with a general write error, so the flags record the real cause for Complete. The count is
// checked before storing: a reply of exactly limit bytes passes, one byte more aborts.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->received += n;
    if (t->received > t->limit) {
        t->tooLarge = true;
        return 0;  // makes curl abort the transfer
    }
    if (t->file) {
        if (!t->file->write(data, static_cast<std::streamsize>(n))) {
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->reply->body.append(data, n);
    }
    return n;
}

// Hooks belong to a world, so a new generation needs its own. Comparing generations keeps repeated
// requests from adding a second Poll to the same world.
void EnsureHook() {
    auto& s = State();
    World& world = World::Get();
    if (s.hookedWorld == world.generation()) return;
    s.hookedWorld = world.generation();
    world.AddHook(World::Phase::Input, [] { Http::Poll(); });
}

std::shared_ptr<HttpReply> Start(std::unique_ptr<Transfer> t, const std::string& url, const HttpOptions& o) {
    auto& s = State();
    t->easy = curl_easy_init();
    t->limit = o.maxReplyBytes;
    auto reply = t->reply;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for timeouts, which don't mix with threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without this a redirect could lead to another scheme that curl supports.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (t->isPost) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // Curl doesn't copy the body; it reads from postBody while sending. The explicit size
        // below also lets it contain zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postBody.size()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_multi_add_handle(s.multi, e);
    s.transfers.push_back(std::move(t));
    EnsureHook();
    return reply;
}

// Settles the reply once curl has finished: closes the file, records the status or error, then
// renames or removes the .part file. An error status such as 404 is not a network error, but it
// does discard the download.
void Complete(Transfer& t, CURLcode code) {
    HttpReply& r = *t.reply;
    if (t.file) {
        t.file->close();  // flushes: a full disk may only show here
        if (t.file->fail()) t.writeFailed = true;
        t.file.reset();
    }
    if (code == CURLE_OK) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    } else {
        r.networkError = true;
        // The flags come first because curl's own text for both cases would only mention a failed
        // write.
        r.error = t.tooLarge      ? "reply larger than " + std::to_string(t.limit) + " bytes"
                  : t.writeFailed ? "cannot write " + t.filePath + ".part"
                                  : curl_easy_strerror(code);
        r.body.clear();
    }
    if (!t.filePath.empty()) {
        std::error_code ec;
        std::string part = t.filePath + ".part";
        // A file cut short is never stored under its final name.
        bool success = !r.networkError && r.status >= 200 && r.status < 300;
        // Reached when curl succeeded but the final flush on close did not.
        if (t.writeFailed && success) {
            r.networkError = true;
            r.error = "cannot write " + part;
            success = false;
        }
        if (success)
            std::filesystem::rename(part, t.filePath, ec);
        else
            std::filesystem::remove(part, ec);
        if (ec) {
            r.networkError = true;
            r.error = "cannot store " + t.filePath + ": " + ec.message();
        }
    }
    // Set last, since waiting routines take it as the sign that the other fields are final.
    r.done = true;
}
}  // namespace

std::string Http::UrlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned matters here: a negative char would be invalid for isalnum and would index hex
    // below zero. In the default locale "a b&" becomes "a+b%26".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::shared_ptr<HttpReply> Http::PostForm(const std::string& url, const Form& fields, HttpOptions options) {
    auto t = std::make_unique<Transfer>();
    t->reply = std::make_shared<HttpReply>();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) t->postBody += '&';
        t->postBody += UrlEncode(fields[i].first) + "=" + UrlEncode(fields[i].second);
    }
    t->isPost = true;
    return Start(std::move(t), url, options);
}

std::shared_ptr<HttpReply> Http::GetText(const std::string& url, HttpOptions options) {
    auto t = std::make_unique<Transfer>();
    t->reply = std::make_shared<HttpReply>();
    return Start(std::move(t), url, options);
}

std::shared_ptr<HttpReply> Http::GetFile(const std::string& url, const std::string& path,
                                         HttpOptions options) {
    auto t = std::make_unique<Transfer>();
    t->reply = std::make_shared<HttpReply>();
    t->filePath = path;
    t->file = std::make_unique<std::ofstream>(path + ".part", std::ios::binary | std::ios::trunc);
    // No transfer is started in this case; the caller gets a reply that is already done.
    if (!*t->file) {
        auto reply = t->reply;
        reply->networkError = true;
        reply->error = "cannot write " + path;
        reply->done = true;
        return reply;
    }
    return Start(std::move(t), url, options);
}

void Http::Poll() {
    auto& s = State();
    if (s.transfers.empty()) return;
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // Copied first, because removing the handle invalidates the message.
        CURLcode code = msg->data.result;
        curl_multi_remove_handle(s.multi, msg->easy_handle);
        Complete(*t, code);
        curl_easy_cleanup(t->easy);
        // Null marks the transfer as finished; the list itself is trimmed after the loop.
        t->easy = nullptr;
    }
    std::erase_if(s.transfers, [](const std::unique_ptr<Transfer>& t) { return t->easy == nullptr; });
}

int Http::pendingCount() {
    return static_cast<int>(State().transfers.size());
}

// Unlike Cancel, this leaves done false on the replies, so a routine waiting for one is not
// resumed by it.
void Http::CancelAll() {
    auto& s = State();
    for (auto& t : s.transfers) {
        curl_multi_remove_handle(s.multi, t->easy);
        curl_easy_cleanup(t->easy);
        if (t->file) {
            t->file.reset();
            std::error_code ec;
            std::filesystem::remove(t->filePath + ".part", ec);
        }
    }
    s.transfers.clear();
}

void Http::Cancel(const std::shared_ptr<HttpReply>& reply) {
    auto& s = State();
    auto it = std::find_if(s.transfers.begin(), s.transfers.end(),
                           [&](const std::unique_ptr<Transfer>& t) { return t->reply == reply; });
    // Finished transfers have left the list already, so their replies stay untouched.
    if (it == s.transfers.end()) return;
    Transfer& t = **it;
    curl_multi_remove_handle(s.multi, t.easy);
    curl_easy_cleanup(t.easy);
    if (t.file) {
        // Closed before removal, since some systems refuse to delete an open file.
        t.file.reset();
        std::error_code ec;
        std::filesystem::remove(t.filePath + ".part", ec);
    }
    reply->networkError = true;
    reply->error = "cancelled";
    reply->body.clear();
    reply->done = true;
    s.transfers.erase(it);
}

}  // namespace engine
