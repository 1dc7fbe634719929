// ambrel-extract --socket-fd N [--memory-limit BYTES] [--classifier FOLDER]
//                [--priority background]
// Answers extraction requests (text, media facts, feature prints, thumbnails) on descriptor N
// until it is closed, confined from its start (see Sandbox.h). With AMBREL_EXTRACT_DEBUG set it
// says on standard error which layers of the sandbox are on.
//
// Built with AMBREL_EXTRACT_PLAIN_TEXT this is ambrel-extract-text, the same helper in the same
// sandbox that reads plain-text files only and links none of the decoders: a helper that loads
// them holds some 60 MB more from its start, which plain text never needs. It answers every
// other request with nothing found; the indexer sends it plain-text files only
// (ExtractionTarget::isPlainText).
//
// Built with AMBREL_EXTRACT_MEDIA this is ambrel-extract-media, the same helper in the same
// sandbox that reads media facts and draws thumbnails only: it links neither text recognition
// nor image analysis (with their libraries some 30 MB resident from its start), which those never
// need. It answers requests for text and feature prints with nothing found; the client sends it
// media facts and thumbnails only.
//
// Built with AMBREL_EXTRACT_CONTENT this is ambrel-extract-content, the same helper in the same
// sandbox that reads the text of images and PDFs (text recognition, image tags, PDF text) and
// nothing else: it links neither OpenCV's image-file reader (which brings a geographic and a
// medical imaging stack, some 20 MB resident) nor the media readers, which text never needs;
// images are decoded as in the full helper, by Qt and libheif. It answers requests for media
// facts, feature prints and thumbnails with nothing found; the client sends it text only.

#include "extract/PrivateTempFolder.h"
#include "extract/Sandbox.h"
#include "extract/readers/ExtractServer.h"

#if defined(AMBREL_EXTRACT_PLAIN_TEXT)
#include "extract/readers/PlainText.h"
#elif defined(AMBREL_EXTRACT_MEDIA)
#include "extract/readers/MediaMetadataReader.h"
#include "extract/readers/ThumbnailMaker.h"

#include <QCoreApplication>
#include <malloc.h>
#elif defined(AMBREL_EXTRACT_CONTENT)
#include "extract/readers/ContentExtractor.h"
#include "extract/readers/ImageClassifier.h"

#include <QCoreApplication>
#else
#include "extract/readers/ContentExtractor.h"
#include "extract/readers/FeaturePrintMaker.h"
#include "extract/readers/ImageClassifier.h"
#include "extract/readers/MediaMetadataReader.h"
#include "extract/readers/ThumbnailMaker.h"

#include <QCoreApplication>
#endif

#if defined(AMBREL_EXTRACT_TRIALS)
#include "extract/SandboxTrial.h"
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressLimitWorks = false; // the sanitizer reserves terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressLimitWorks = false;
#else
constexpr bool addressLimitWorks = true;
#endif
#else
constexpr bool addressLimitWorks = true;
#endif

// Below interactive work (nice 10), or with `background` at the lowest level (nice 19): the
// helpers that read the whole library for the index give way to those the user waits for.
void lowerPriority(bool background)
{
    ::setpriority(PRIO_PROCESS, 0, background ? 19 : 10);
    constexpr int ioprioClassIdle = 3;
    constexpr int ioprioClassShift = 13;
    constexpr int ioprioWhoProcess = 1;
    ::syscall(SYS_ioprio_set, ioprioWhoProcess, 0, ioprioClassIdle << ioprioClassShift);
}

// The trial named in the environment, in the tests' build; nothing otherwise.
std::optional<int> trial()
{
#if defined(AMBREL_EXTRACT_TRIALS)
    if (const char* trial = std::getenv("AMBREL_EXTRACT_TRIAL"))
        return ambrel::SandboxTrial::run(trial);
#endif
    return std::nullopt;
}

// The answers of a helper that does not read a kind of request: nothing found.
[[maybe_unused]] std::optional<ambrel::ExtractedContent> noContent(const ambrel::ExtractionTarget&)
{
    return std::nullopt;
}
[[maybe_unused]] std::optional<ambrel::MediaMetadata> noMediaFacts(const ambrel::ExtractionTarget&)
{
    return std::nullopt;
}
[[maybe_unused]] std::optional<ambrel::FeaturePrint::Data> noFeaturePrint(
    const ambrel::ExtractionTarget&)
{
    return std::nullopt;
}

#if defined(AMBREL_EXTRACT_PLAIN_TEXT)

// Reads the plain-text files the indexer asks about until it closes the socket; the exit status.
int serve(int, char**, int socket, const std::string&)
{
    if (const auto status = trial())
        return *status;
    return ambrel::ExtractServer::serve(
        socket,
        [](const ambrel::ExtractionTarget& file) {
            return file.isPlainText() ? ambrel::PlainText::read(file.path) : std::nullopt;
        },
        noMediaFacts, noFeaturePrint);
}

#elif defined(AMBREL_EXTRACT_MEDIA)

// Reads the media facts and draws the thumbnails asked for until the socket is closed; the exit
// status.
int serve(int argc, char** argv, int socket, const std::string&)
{
    // A decoded frame is handed back to the system when freed. Left to itself the allocator
    // raises its threshold for mapping a buffer apart to the size of the last one freed and
    // keeps the later ones in its heap, which the helper then holds while it waits.
    constexpr int apart = 1024 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, apart);
    ::mallopt(M_TRIM_THRESHOLD, 2 * apart);
    QCoreApplication application(argc, argv);
    if (const auto status = trial())
        return *status;
    return ambrel::ExtractServer::serve(
        socket, noContent,
        [](const ambrel::ExtractionTarget& file) {
            return ambrel::MediaMetadataReader::read(file);
        },
        noFeaturePrint,
        [](const ambrel::ExtractionTarget& file, int side) {
            return ambrel::ThumbnailMaker::make(file, side);
        });
}

#else

// The text of the files asked about; the classifier's model is read with the first image, so a
// helper that reads no image never holds it.
class ContentReader {
public:
    explicit ContentReader(std::string classifierFolder)
        : folder_(std::move(classifierFolder))
    {
    }

    std::optional<ambrel::ExtractedContent> read(const ambrel::ExtractionTarget& file)
    {
        return ambrel::ContentExtractor::text(
            file, file.category == "images" ? classifier() : nullptr);
    }

private:
    ambrel::ImageClassifier* classifier()
    {
        if (!loaded_ && !folder_.empty())
            classifier_ = ambrel::OnnxImageClassifier::load(folder_);
        loaded_ = true;
        return classifier_.get();
    }

    std::string folder_;
    std::unique_ptr<ambrel::ImageClassifier> classifier_;
    bool loaded_ = false;
};

#if defined(AMBREL_EXTRACT_CONTENT)

// Reads the text of the images and PDFs asked about until the socket is closed; the exit status.
int serve(int argc, char** argv, int socket, const std::string& classifierFolder)
{
    QCoreApplication application(argc, argv);
    if (const auto status = trial())
        return *status;
    ContentReader content(classifierFolder);
    return ambrel::ExtractServer::serve(
        socket, [&](const ambrel::ExtractionTarget& file) { return content.read(file); },
        noMediaFacts, noFeaturePrint);
}

#else

// Reads the files the indexer asks about until it closes the socket; the exit status.
int serve(int argc, char** argv, int socket, const std::string& classifierFolder)
{
    QCoreApplication application(argc, argv);
    if (const auto status = trial())
        return *status;
    ContentReader content(classifierFolder);
    return ambrel::ExtractServer::serve(
        socket, [&](const ambrel::ExtractionTarget& file) { return content.read(file); },
        [](const ambrel::ExtractionTarget& file) {
            return ambrel::MediaMetadataReader::read(file);
        },
        [](const ambrel::ExtractionTarget& file) {
            return ambrel::FeaturePrintMaker::ofFile(file.path);
        },
        [](const ambrel::ExtractionTarget& file, int side) {
            return ambrel::ThumbnailMaker::make(file, side);
        });
}

#endif
#endif

} // namespace

int main(int argc, char** argv)
{
    int socket = -1;
    unsigned long long memoryLimit = 0;
    std::string classifierFolder;
    bool background = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--socket-fd")
            socket = std::atoi(argv[i + 1]);
        else if (option == "--memory-limit")
            memoryLimit = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--classifier")
            classifierFolder = argv[i + 1];
        else if (option == "--priority")
            background = std::string(argv[i + 1]) == "background";
    }
    if (socket < 0) {
        std::fprintf(stderr,
            "usage: ambrel-extract --socket-fd N [--memory-limit BYTES] [--classifier FOLDER] "
            "[--priority background]\n");
        return 2;
    }
    // Die with the indexer; keep library chatter off the protocol.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 0;
    std::signal(SIGPIPE, SIG_IGN);
    bool confine = true;
#if defined(AMBREL_EXTRACT_TRIALS)
    confine = !std::getenv("AMBREL_EXTRACT_UNCONFINED"); // the trials' control runs
#endif
    const int closed = confine ? ambrel::Sandbox::closeInheritedDescriptors(socket) : 0;
    if (memoryLimit > 0 && addressLimitWorks) {
        const rlimit limit {memoryLimit, memoryLimit};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    lowerPriority(background);

    int status = 0;
    {
        ambrel::PrivateTempFolder temporary;
        if (!temporary.path().empty())
            ::setenv("TMPDIR", temporary.path().c_str(), 1);
#if defined(AMBREL_EXTRACT_TRIALS)
        ambrel::SandboxTrial::startEarlyThread();
#endif
        if (confine) {
            auto layers = ambrel::Sandbox::confine(temporary.path());
            layers.closedDescriptors = closed;
            if (!layers.refusal.empty()) {
                std::fprintf(
                    stderr, "ambrel-extract: refusing to run: %s\n", layers.refusal.c_str());
                status = 1;
            } else if (std::getenv("AMBREL_EXTRACT_DEBUG")) {
                std::fprintf(stderr, "ambrel-extract: %s\n", layers.describe().c_str());
            }
        }
        if (status == 0)
            status = serve(argc, argv, socket, classifierFolder);
    }
    // The sanitizers' leak check at exit stops the threads by tracing them, which the sandbox
    // refuses; there is nothing else worth running at exit.
    std::fflush(nullptr);
    ::_exit(status);
}
