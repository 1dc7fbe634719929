// ambrel-extract --socket-fd N [--memory-limit BYTES] [--classifier FOLDER]
// Answers extraction requests (text, media facts, feature prints, thumbnails) on descriptor N
// until it is closed.

#include "extract/readers/ContentExtractor.h"
#include "extract/readers/ExtractServer.h"
#include "extract/readers/FeaturePrintMaker.h"
#include "extract/readers/ImageClassifier.h"
#include "extract/readers/MediaMetadataReader.h"
#include "extract/readers/ThumbnailMaker.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

void lowerPriority()
{
    ::setpriority(PRIO_PROCESS, 0, 10);
    constexpr int ioprioClassIdle = 3;
    constexpr int ioprioClassShift = 13;
    constexpr int ioprioWhoProcess = 1;
    ::syscall(SYS_ioprio_set, ioprioWhoProcess, 0, ioprioClassIdle << ioprioClassShift);
}

} // namespace

int main(int argc, char** argv)
{
    int socket = -1;
    unsigned long long memoryLimit = 0;
    std::string classifierFolder;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--socket-fd")
            socket = std::atoi(argv[i + 1]);
        else if (option == "--memory-limit")
            memoryLimit = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--classifier")
            classifierFolder = argv[i + 1];
    }
    if (socket < 0) {
        std::fprintf(stderr,
            "usage: ambrel-extract --socket-fd N [--memory-limit BYTES] [--classifier FOLDER]\n");
        return 2;
    }
    // Die with the indexer; keep library chatter off the protocol.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 0;
    std::signal(SIGPIPE, SIG_IGN);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    if (memoryLimit > 0 && addressLimitWorks) {
        const rlimit limit {memoryLimit, memoryLimit};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    lowerPriority();

    QCoreApplication application(argc, argv);
    std::unique_ptr<ambrel::ImageClassifier> classifier;
    if (!classifierFolder.empty())
        classifier = ambrel::OnnxImageClassifier::load(classifierFolder);

    return ambrel::ExtractServer::serve(
        socket,
        [&](const ambrel::ExtractionTarget& file) {
            return ambrel::ContentExtractor::text(file, classifier.get());
        },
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
