/*
 * Checks that a document as received parses to the same nodes as its copy with CR LF pairs
 * removed. ReadSignedDocument starts a SignedReading, whose thread parses the stripped copy and
 * passes nodes through a NodeChannel in batches. Meanwhile the calling thread parses the received
 * text into a Comparison, which pulls signed nodes one by one and stops at the first difference.
 * The channel bounds how far the thread runs ahead, and it lets either side end the other: Stop
 * ends the producer, Finish ends the consumer's wait.
 */
#include "tools/xmlsign/document_reading.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/text/utf8.h"
#include "platform/xml/node_reading.h"

namespace xmlsign {

namespace {
namespace reading {

using xmldom::NodeReading;
using xmldom::ReadNode;
using Kind = ReadNode::Kind;

// 512 × 8: at most about 4,096 signed nodes wait in the queue, besides the batch being filled and
// the batch being read.
constexpr std::size_t kBatch = 512;      // nodes handed over at a time
constexpr std::size_t kBatchesAhead = 8;  // how far the signed reading may run ahead

// Nodes from the reading on the other thread, in batches, with how that reading ended.
class NodeChannel {
public:
    // false when the reader should stop.
    bool Put(std::vector<ReadNode>&& batch) {
        std::unique_lock lock(mutex_);
        // Blocks the reader thread while eight batches wait. After Stop it drops the batch and
        // returns false, so the sink ends the reading.
        changed_.wait(lock, [&] { return batches_.size() < kBatchesAhead || stopped_; });
        if (stopped_) return false;
        batches_.push_back(std::move(batch));
        changed_.notify_all();
        return true;
    }
    // Called once, by Run, after its last Put; it wakes a waiting Take so that Take can see the
    // end.
    void Finish(NodeReading result) {
        std::lock_guard lock(mutex_);
        finished_ = true;
        result_ = result;
        changed_.notify_all();
    }
    // false once the reading has ended and every batch was taken.
    bool Take(std::vector<ReadNode>* batch) {
        std::unique_lock lock(mutex_);
        // Queued batches are handed out before the end is reported, so no node read is lost.
        changed_.wait(lock, [&] { return !batches_.empty() || finished_; });
        if (batches_.empty()) return false;
        *batch = std::move(batches_.front());
        batches_.pop_front();
        // Wakes a Put that is waiting for room.
        changed_.notify_all();
        return true;
    }
    // Wakes a blocked Put; Take never looks at stopped_.
    void Stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    // Meaningful only once Finish has run; before that it is the initial kRead.
    NodeReading result() {
        std::lock_guard lock(mutex_);
        return result_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<ReadNode>> batches_;
    bool finished_ = false;
    bool stopped_ = false;
    NodeReading result_ = NodeReading::kRead;
};

class ChannelSink : public xmldom::NodeSink {
public:
    explicit ChannelSink(NodeChannel& channel) : channel_(channel) {}
    bool OnNode(const ReadNode& node) override {
        batch_.push_back(node);
        // A full batch of 512 is sent at once; a false from Put becomes OnNode's false and asks
        // ReadNodes to stop.
        return batch_.size() < kBatch || Send();
    }
    bool Send() {
        // An empty batch sends nothing and counts as success. batch_ is reset because a moved-from
        // vector's state is unspecified.
        const bool more = batch_.empty() || channel_.Put(std::move(batch_));
        batch_ = {};
        return more;
    }

private:
    NodeChannel& channel_;
    std::vector<ReadNode> batch_;
};

// Reads the text on a thread of its own into the channel; joined when it goes.
class SignedReading {
public:
    // Member order matters: utf8_ and channel_ are constructed before thread_ starts Run.
    explicit SignedReading(std::string utf8) : utf8_(std::move(utf8)), thread_([this] { Run(); }) {}
    // Stop comes first, so a reader blocked in Put returns and join cannot hang when the
    // comparison ended early.
    ~SignedReading() {
        channel_.Stop();
        thread_.join();
    }
    SignedReading(const SignedReading&) = delete;
    SignedReading& operator=(const SignedReading&) = delete;

    // The next node, or null at the end.
    const ReadNode* Peek() {
        // Refills from the channel when the current batch is used up; returns nullptr once the
        // channel has ended and is empty.
        while (at_ == batch_.size()) {
            at_ = 0;
            batch_.clear();
            if (!channel_.Take(&batch_)) return nullptr;
        }
        return &batch_[at_];
    }
    // Valid only after a Peek that returned a node.
    void Pop() { ++at_; }
    // Meaningful after Peek has returned null, because the thread has then called Finish.
    bool Refused() { return channel_.result() == NodeReading::kRefused; }

private:
    void Run() {
        // Starts as refused, so an exception thrown inside the try leaves that result.
        NodeReading result = NodeReading::kRefused;
        try {
            ChannelSink sink(channel_);
            // After ReadNodes, the partial last batch is sent, even after a refusal; if that send
            // is refused by Stop, the result becomes kStopped.
            result = xmldom::ReadNodes(utf8_, sink);
            // The nodes read before a refusal count too: the other reading may be refused there.
            if (result != NodeReading::kStopped && !sink.Send()) result = NodeReading::kStopped;
        } catch (...) {  // out of memory: the reading ends there, as refused
        }
        // Finish runs on every path, so a Take never waits forever.
        channel_.Finish(result);
    }

    std::string utf8_;
    NodeChannel channel_;
    std::vector<ReadNode> batch_;
    std::size_t at_ = 0;
    std::thread thread_;  // last: it starts once everything it uses stands
};

std::string Shown(const std::string& text) {
    // Quotes at most 40 characters, with CR, LF and tab escaped; a 50-character text shows its
    // first 40 followed by "...".
    constexpr std::size_t kShown = 40;
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        if (text[i] == '\n') shown += "\\n";
        else if (text[i] == '\r') shown += "\\r";
        else if (text[i] == '\t') shown += "\\t";
        else shown += text[i];
    }
    return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

std::string Describe(const ReadNode* node) {
    // Null stands for the end of a reading, as Peek gives it.
    if (node == nullptr) return "the end of the document";
    switch (node->kind) {
        case Kind::kStartElement: return "the element <" + node->name + ">";
        case Kind::kEndElement: return "the end of <" + node->name + ">";
        case Kind::kText: return "the text " + Shown(node->value);
        case Kind::kComment: return "the comment " + Shown(node->value);
        case Kind::kInstruction: return "the processing instruction <?" + node->name + " " + Shown(node->value) + "?>";
        case Kind::kDeclaration: return "the declaration <!" + node->name + " " + Shown(node->value) + ">";
    }
    return "a node";
}

// Whether signed is text less some of its line breaks.
bool LessLineBreaks(const std::string& text, const std::string& fewer) {
    // Walks text once, matching fewer in order and skipping only LF. Text "\n  \n" against "  \n"
    // matches, but not against " x". Against "", it matches only an all-LF text.
    std::size_t j = 0;
    for (char c : text) {
        if (j < fewer.size() && fewer[j] == c) ++j;
        else if (c != '\n') return false;
    }
    return j == fewer.size();
}

bool IsWhiteSpace(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Compares the document as received, node by node as it is read, with the signed reading.
class Comparison : public xmldom::NodeSink {
public:
    explicit Comparison(SignedReading& signedNodes) : signed_(signedNodes) {}

    bool OnNode(const ReadNode& received) override {
        // A text node is held, not compared, until the next node shows whether the text sits
        // beside an element.
        if (received.kind == Kind::kText) return pendingText_ = received.value, true;
        // The text is beside an element when the previous node closed one or the next node opens
        // one; for example, "\n  " between </a> and <b>.
        if (pendingText_ && !Text(previous_ == Kind::kEndElement || received.kind == Kind::kStartElement)) return false;
        const ReadNode* other = signed_.Peek();
        // A missing or unlike signed node records the difference, and the false stops the received
        // reading.
        if (other == nullptr || !Same(received, *other)) return Differs(&received, other);
        signed_.Pop();
        // The first start element at the top is the root, and its Id attribute gives rootId.
        if (received.kind == Kind::kStartElement && path_.empty() && !rootSeen_) Root(received);
        if (received.kind == Kind::kStartElement) path_ += "/" + received.name;
        // Drops the last "/name"; path_ reads like "/root/child".
        if (received.kind == Kind::kEndElement) path_.resize(path_.rfind('/'));
        previous_ = received.kind;
        return true;
    }
    // After the last node of the received reading: the signed one must end there too.
    void Finish() {
        // Runs only after a complete read. Held text is compared as not beside an element, then
        // any signed node left over is a difference.
        if (!difference_.empty() || (pendingText_ && !Text(false))) return;
        if (const ReadNode* other = signed_.Peek()) Differs(nullptr, other);
    }
    const std::string& difference() const { return difference_; }
    bool rootSeen() const { return rootSeen_; }
    const std::optional<std::u16string>& rootId() const { return rootId_; }

private:
    void Root(const ReadNode& root) {
        rootSeen_ = true;
        for (const auto& [name, value] : root.attributes)
            if (name == "Id") rootId_ = text::FromUtf8(value);
    }

    // The pending run of text against the signed reading; beside a child element, white space
    // may have lost line breaks, or all of it.
    bool Text(bool besideElement) {
        ReadNode received;
        // Moved out, so the held text is compared exactly once.
        received.value = std::move(*pendingText_);
        pendingText_.reset();
        const bool mayLoseLineBreaks = besideElement && IsWhiteSpace(received.value);
        const ReadNode* other = signed_.Peek();
        if (other != nullptr && other->kind == Kind::kText &&
            (other->value == received.value || (mayLoseLineBreaks && LessLineBreaks(received.value, other->value))))
            return signed_.Pop(), true;
        // White space made only of LFs may be missing entirely from the signed reading; then no
        // signed node is consumed.
        if (mayLoseLineBreaks && LessLineBreaks(received.value, "")) return true;
        return Differs(&received, other);
    }

    bool Same(const ReadNode& a, const ReadNode& b) {
        return a.kind == b.kind && a.name == b.name && a.namespaceUri == b.namespaceUri && a.value == b.value &&
               a.attributes == b.attributes;
    }

    bool Differs(const ReadNode* received, const ReadNode* other) {
        const std::string where = "at " + (path_.empty() ? std::string("the top") : path_) + ", ";
        // A signed reading that ended in refusal explains the difference, whatever node was
        // received.
        if (other == nullptr && signed_.Refused()) {
            difference_ = where + "the document as signed (its CR LF pairs removed) is not well-formed XML";
        } else if (received && other && received->kind == Kind::kStartElement && other->kind == Kind::kStartElement &&
                   received->name == other->name) {
            // The same element name means attributes or namespace differ, so the detail is spelled
            // out.
            difference_ = where + AttributeDifference(*received, *other);
        } else {
            difference_ = where + "it reads " + Describe(received) + " as received but " + Describe(other) + " as signed";
        }
        return false;
    }

    static std::string AttributeDifference(const ReadNode& received, const ReadNode& other) {
        const auto& a = received.attributes;
        const auto& b = other.attributes;
        // Compares attributes pairwise in order. The first unequal pair is told by value when the
        // names agree, and by name otherwise. If every pair agrees, only the namespace differs.
        for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
            if (i < a.size() && i < b.size() && a[i] == b[i]) continue;
            if (i < a.size() && i < b.size() && a[i].first == b[i].first)
                return "the attribute " + a[i].first + " of <" + received.name + "> reads " + Shown(a[i].second) +
                       " as received but " + Shown(b[i].second) + " as signed";
            return "<" + received.name + "> has " + (i < a.size() ? "the attribute " + a[i].first : "no more attributes") +
                   " as received but " + (i < b.size() ? "the attribute " + b[i].first : "no more attributes") +
                   " as signed";
        }
        return "<" + received.name + "> is in the namespace " + Shown(received.namespaceUri) + " as received but " +
               Shown(other.namespaceUri) + " as signed";
    }

    SignedReading& signed_;
    std::optional<std::string> pendingText_;
    Kind previous_ = Kind::kDeclaration;
    std::string path_;
    std::string difference_;
    bool rootSeen_ = false;
    std::optional<std::u16string> rootId_;
};

// Removes both characters of each CR LF pair and keeps a lone CR: "a\r\nb\rc" becomes "ab\rc".
std::string WithoutCrLfPairs(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0;;) {
        const std::size_t pair = utf8.find("\r\n", at);
        out.append(utf8.substr(at, pair == std::string_view::npos ? std::string_view::npos : pair - at));
        if (pair == std::string_view::npos) return out;
        at = pair + 2;
    }
}

}  // namespace reading
}  // namespace

DocumentReading ReadSignedDocument(std::u16string_view document) {
    // The received text is converted once; the signed reading gets its own stripped copy.
    const std::string received = text::ToUtf8(document);
    reading::SignedReading signedNodes(reading::WithoutCrLfPairs(received));
    reading::Comparison comparison(signedNodes);
    // The received parse drives the comparison, and the signed thread keeps pace through the
    // channel.
    const xmldom::NodeReading result = xmldom::ReadNodes(received, comparison);
    // On refusal or stop, any difference was already recorded, so Finish runs only after a
    // complete read.
    if (result == xmldom::NodeReading::kRead) comparison.Finish();
    DocumentReading reading;
    // A read that Comparison stopped at a difference still counts as well-formed so far; only
    // kRefused does not.
    reading.wellFormed = result != xmldom::NodeReading::kRefused;
    reading.rootSeen = comparison.rootSeen();
    reading.rootId = comparison.rootId();
    reading.difference = comparison.difference();
    return reading;
}

}  // namespace xmlsign
