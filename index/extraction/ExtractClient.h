#pragma once
// Runs extractions in the ambrel-extract helper process, so that a file that crashes, hangs or
// exhausts a decoder costs that one file and never the indexer. The helper is started on first
// use with OMP_THREAD_LIMIT=1 and a memory limit, gets a time limit per file, and is started
// again after it died. The text of plain-text files is read by a second helper built without
// the decoders (ambrel-extract-text), and media facts and thumbnails by a third one built
// without text recognition and image analysis (ambrel-extract-media), and the text of images and
// PDFs by a fourth one built without the image-file and media readers (ambrel-extract-content),
// so a client starts the helper that loads every decoder only for a feature print; a helper
// that read nothing for a while is ended. Nothing a helper says is
// believed beyond what the index keeps (see the protocol's decoders), and a helper that answers
// out of turn is ended at the cost of the file in hand (see ExtractConversation). Not for
// concurrent use: each background task owns its own client.

#include "index/extraction/ExtractConversation.h"
#include "index/extraction/ExtractProtocol.h"
#include "index/extraction/ExtractedContent.h"
#include "index/extraction/ExtractionTarget.h"
#include "index/extraction/FeaturePrint.h"
#include "index/extraction/MediaMetadata.h"
#include "index/extraction/Thumbnail.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ambrel {

class ExtractClient {
public:
    struct Options {
        // The helper program; empty means the one that came with the running program (see
        // defaultHelper).
        std::string program;
        // Arguments before the client's own (for `program` only); lets tests run a stand-in
        // helper.
        std::vector<std::string> arguments;
        // The helper that reads plain-text files (ExtractionTarget::isPlainText) and loads no
        // decoder; empty: `program` reads them too. With `program` empty, the one beside the
        // default helper (see plainTextHelperBeside).
        std::string plainTextProgram;
        // The helper that reads media facts and draws thumbnails and loads neither text
        // recognition nor image analysis; empty: `program` does. With `program` empty, the one
        // beside the default helper (see mediaHelperBeside).
        std::string mediaProgram;
        // The helper that reads the text of the files the plain-text helper does not (images,
        // PDFs) and loads neither the image-file nor the media readers; empty: `program` does.
        // With `program` empty, the one beside the default helper (see contentHelperBeside).
        std::string contentProgram;
        // Long enough for a 50-page text layer plus three pages rendered and recognised.
        std::chrono::milliseconds timeLimit {std::chrono::seconds(120)};
        // How long a starting helper may take to announce itself: generous, since it links every
        // decoder and a busy machine slows its start; a slow start is not a bad file.
        std::chrono::milliseconds startLimit {std::chrono::seconds(60)};
        std::uint64_t memoryLimit = std::uint64_t(3) << 30; // bytes of address space; 0 = none
        std::string classifierFolder; // empty: no image tags
        // For work nobody waits on (the text and media facts of the whole library): the helpers
        // run at the lowest processor priority, so that on a busy machine they give way to the
        // interface and to the helpers and searches the user waits for (a thumbnail, the
        // duplicate search's prints), which otherwise wait in the processor's queue behind
        // them. Otherwise below interactive work only. Either way reads of disk come last.
        bool background = false;
        // A helper that read nothing for this long is ended at the client's next call, so one
        // that was needed once does not hold its memory while the other one reads; 0: kept.
        std::chrono::milliseconds idleLimit {std::chrono::seconds(10)};
    };

    // The result of one extraction. `answered` is false when the helper could not be started
    // or the call was cancelled: the file was not judged and stays waiting. Otherwise `value`
    // is the helper's answer, absent when nothing was found, when the helper crashed or
    // overran its limits on this file, or when its reply was malformed.
    template<typename T> struct Answer {
        bool answered = false;
        std::optional<T> value;
    };

    explicit ExtractClient(Options options);
    ~ExtractClient();
    ExtractClient(const ExtractClient&) = delete;
    ExtractClient& operator=(const ExtractClient&) = delete;

    Answer<ExtractedContent> content(const ExtractionTarget& file, std::stop_token stop = {});
    Answer<MediaMetadata> media(const ExtractionTarget& file, std::stop_token stop = {});
    // The value may be FeaturePrint::notAnImage(): the helper read the file and no decoder
    // makes an image of it.
    Answer<FeaturePrint::Data> featurePrint(
        const ExtractionTarget& file, std::stop_token stop = {});
    // The feature prints of `files`, in their order, each as featurePrint gives it. The requests
    // go out a few ahead of the answers, so the helper goes on from one file to the next without
    // waiting for this side to wake: where most files are answered at once (a library holding
    // thousands of files under photo names that no decoder reads) the waits were most of the
    // time. A file that crashes, hangs or garbles the helper costs itself, and the files sent
    // after it go to a fresh helper. Once the helper cannot be started, or `stop` is asked for,
    // the files not answered yet are not answered.
    std::vector<Answer<FeaturePrint::Data>> featurePrints(
        const std::vector<ExtractionTarget>& files, std::stop_token stop = {});
    // A picture of the file (a PDF's first page, a video frame, an HEIF photo) whose longest
    // side is at most `side` pixels (1...Thumbnail::maxSide).
    Answer<Thumbnail> thumbnail(const ExtractionTarget& file, int side, std::stop_token stop = {});
    // Starts the helper that draws thumbnails, unless it runs: a caller that expects files to
    // draw soon pays for its start ahead of them. False when it could not be started (the first
    // thumbnail then tries again, and falls back as usual). Its idle time counts from now.
    bool startThumbnailHelper();
    // The same for the helper that makes feature prints, so that its start can overlap work
    // that comes before the first print. `stop` ends a start that turned out to be needless at
    // once: the helper is ended and false returned.
    bool startFeaturePrintHelper(std::stop_token stop = {});

    // ambrel-extract beside the running program, else ../libexec/ambrel/ambrel-extract
    // relative to it (where `cmake --install` and packages put it, whatever the prefix); empty
    // when the running program cannot be found. The build tree links the helper beside every
    // program it builds.
    static std::string defaultHelper();
    // ambrel-extract-text in the folder `helper` (a path of the full helper, links followed)
    // is in; empty when it is not there.
    static std::string plainTextHelperBeside(const std::string& helper);
    // ambrel-extract-media in that folder; empty when it is not there.
    static std::string mediaHelperBeside(const std::string& helper);
    // ambrel-extract-content in that folder; empty when it is not there.
    static std::string contentHelperBeside(const std::string& helper);
    // How many helper processes were started so far (restarts included).
    int startCount() const { return starts_; }
    // How many helper processes are running now.
    int runningCount() const;
    // Ends the helper processes now; the next call starts what it needs again.
    void endHelpers();

private:
    // One helper process and the talk with it.
    struct Helper {
        int socket = -1;
        pid_t pid = -1;
        ExtractConversation conversation;
        std::chrono::steady_clock::time_point lastUsed {};
    };
    enum class Exchange { reply, failed, unavailable, cancelled };
    Helper& helperFor(const ExtractProtocol::Request& request);
    // The program `helper` runs; empty when it has none of its own.
    std::string& programOf(const Helper& helper);
    Exchange exchange(Helper& helper, const ExtractProtocol::Request& request, std::string& reply,
        std::stop_token stop);
    template<typename T, typename Decode>
    Answer<T> ask(ExtractProtocol::Kind kind, const ExtractionTarget& file, std::stop_token stop,
        Decode decode);
    template<typename T, typename Decode>
    Answer<T> ask(const ExtractProtocol::Request& request, std::stop_token stop, Decode decode);
    // False when it could not be started or `stop` was asked for before it was ready.
    bool start(Helper& helper, std::stop_token stop = {});
    // Starts the helper that answers `kind`, unless it runs; see startThumbnailHelper.
    bool startHelperFor(ExtractProtocol::Kind kind, std::stop_token stop = {});
    static void shutdown(Helper& helper);
    // Ends the helpers other than `needed` that read nothing for longer than the idle limit.
    void endIdleBut(const Helper& needed);
    // Reads until the conversation is no longer waiting (ready, answered or at fault) or the
    // deadline: a reply means the ready message or the answer came.
    static Exchange receive(
        Helper& helper, std::chrono::steady_clock::time_point deadline, std::stop_token stop);
    // Reads what the helper sent since its last answer without waiting: true when nothing came
    // and it is still there.
    static bool quiet(Helper& helper);

    Options options_;
    Helper decoding_; // `program`: what the others do not read, feature prints
    Helper plainText_; // `plainTextProgram`
    Helper media_; // `mediaProgram`
    Helper content_; // `contentProgram`
    int starts_ = 0;
};

} // namespace ambrel
