#include "extract/FileSystemRules.h"
#include "extract/tests/ExtractionFixtures.h"
#include "index/extraction/ExtractClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace ambrel;
using namespace std::chrono_literals;

namespace {

constexpr int worked = 0;
constexpr int refused = 3;

struct Run {
    int status = -1; // the exit status; -1 when it did not exit by itself in time
    QByteArray errors;
};

// The helpers built with the trials: the one with every decoder, the one for plain text, the one
// for media facts and thumbnails and the one for the text of images and PDFs.
void addHelperColumn()
{
    QTest::addColumn<QString>("helper");
}
const std::vector<std::pair<const char*, QString>>& trialHelpers()
{
    static const std::vector<std::pair<const char*, QString>> helpers {
        {"", AMBREL_EXTRACT_TRIAL_HELPER}, {"plain text, ", AMBREL_EXTRACT_TEXT_TRIAL_HELPER},
        {"media, ", AMBREL_EXTRACT_MEDIA_TRIAL_HELPER},
        {"content, ", AMBREL_EXTRACT_CONTENT_TRIAL_HELPER}};
    return helpers;
}

// Runs a test helper with a socket on 3, as the indexer starts it, plus the extra environment;
// its exit status and what it wrote to standard error.
Run runHelper(const QString& helper, const std::vector<std::string>& extraEnvironment)
{
    Run run;
    int pair[2];
    int errors[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0
        || ::pipe2(errors, O_CLOEXEC) != 0)
        return run;
    std::vector<std::string> words {helper.toStdString(), "--socket-fd", "3"};
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = extraEnvironment;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    ::close(errors[1]);
    if (spawned == 0) {
        // Generous: the helper links every decoder and starts slowly under the sanitizers.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        int status = 0;
        pid_t ended = 0;
        while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0
            && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ended == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        } else if (ended == pid && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
        }
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(errors[0], buffer, sizeof buffer)) > 0)
            run.errors.append(buffer, static_cast<int>(n));
    }
    ::close(pair[0]);
    ::close(errors[0]);
    return run;
}

// Whether this kernel offers the layer, "landlock" or "seccomp" (an empty name: yes).
bool kernelOffers(const QString& layer)
{
    if (layer == "landlock")
        return FileSystemRules::kernelVersion() > 0;
    if (layer == "seccomp")
        return ::prctl(PR_GET_SECCOMP, 0, 0, 0, 0) >= 0;
    return true;
}

// A TCP listener on the loopback address; its port, or 0.
struct Listener {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;

    Listener()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0
            && ::listen(socket, 4) == 0
            && ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(socket); }
};

} // namespace

// The helper's sandbox, from inside: a test build of the helper tries, where a decoder taken
// over by a hostile file would, what the sandbox must refuse. Each trial also runs unconfined
// and must work there, so a refusal is the sandbox's doing and not a broken trial.
class SandboxTest : public QObject {
    Q_OBJECT

private slots:
    void trials_data()
    {
        addHelperColumn();
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("layer"); // the layer that refuses it
        QTest::addColumn<int>("confined");

        struct Trial {
            const char* row;
            const char* what;
            const char* layer;
            int confined;
        };
        const Trial trials[] {
            {"a network connection", "connect", "seccomp", refused},
            {"running a program", "execute", "seccomp", refused},
            {"a new process", "fork", "seccomp", refused},
            {"a file written into the home folder", "write", "landlock", refused},
            {"a descriptor its parent left open", "descriptor", "", refused},
            // The one place it may write.
            {"a file in its temporary folder", "temporary", "", worked},
        };
        for (const auto& [prefix, helper] : trialHelpers()) {
            for (const Trial& trial : trials)
                QTest::addRow("%s%s", prefix, trial.row)
                    << helper << trial.what << trial.layer << trial.confined;
        }
    }

    void trials()
    {
        QFETCH(QString, helper);
        QFETCH(QString, what);
        QFETCH(QString, layer);
        QFETCH(int, confined);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        Listener listener;
        QVERIFY(listener.port > 0);
        // Left open across the helper's start, as a careless parent would.
        QFile secret(home.filePath("secret"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        secret.close();
        const int inherited = ::open(secret.fileName().toLocal8Bit().constData(), O_RDONLY);
        QVERIFY(inherited > 2);

        std::string argument;
        if (what == "connect")
            argument = std::to_string(listener.port);
        else if (what == "execute")
            argument = "/bin/true";
        else if (what == "write")
            argument = home.filePath("written").toStdString();
        else if (what == "descriptor")
            argument = std::to_string(inherited);
        const std::string trial = "AMBREL_EXTRACT_TRIAL=" + what.toStdString() + ":" + argument;
        const std::string homeVariable = "HOME=" + home.path().toStdString();

        const Run free = runHelper(helper, {trial, homeVariable, "AMBREL_EXTRACT_UNCONFINED=1"});
        QVERIFY2(free.status == worked, free.errors.constData());
        QFile::remove(home.filePath("written"));

        const Run run = runHelper(helper, {trial, homeVariable, "AMBREL_EXTRACT_DEBUG=1"});
        ::close(inherited);
        if (!kernelOffers(layer))
            QSKIP(qPrintable("this kernel offers no " + layer + ": nothing refuses this here"));
        QVERIFY2(run.status == confined, run.errors.constData());
        if (confined == refused) {
            // Refused with an error the trial could read, not by ending the helper.
            QVERIFY2(run.errors.contains("refused ("), run.errors.constData());
            QVERIFY(!QFile::exists(home.filePath("written")));
        }
    }

    // The file-system rules bind the thread that sets them up and the threads it starts later,
    // not a thread that ran before: a helper with a second thread at that point would read
    // hostile files with a thread that may write anywhere. It refuses to run instead.
    void refusesToRunWithAnEarlierThread_data()
    {
        addHelperColumn();
        for (const auto& [prefix, helper] : trialHelpers())
            QTest::addRow("%shelper", prefix) << helper;
    }
    void refusesToRunWithAnEarlierThread()
    {
        QFETCH(QString, helper);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const std::string written = home.filePath("written").toStdString();
        const std::vector<std::string> onAnEarlyThread {
            "AMBREL_EXTRACT_TRIAL=write:" + written, "AMBREL_EXTRACT_TRIAL_THREAD=1"};

        // Unconfined, the early thread writes: the trial works.
        auto environment = onAnEarlyThread;
        environment.emplace_back("AMBREL_EXTRACT_UNCONFINED=1");
        const Run free = runHelper(helper, environment);
        QVERIFY2(free.status == worked, free.errors.constData());
        QVERIFY(QFile::remove(QString::fromStdString(written)));

        const Run run = runHelper(helper, onAnEarlyThread);
        QVERIFY2(run.status != worked && run.status != refused && run.status > 0,
            run.errors.constData());
        QVERIFY2(run.errors.contains("ambrel-extract: refusing to run: 2 threads"),
            run.errors.constData());
        QVERIFY(!QFile::exists(QString::fromStdString(written)));
    }

    // The debug output names the layers that are on; here every layer the kernel offers.
    void saysWhichLayersAreOn_data()
    {
        addHelperColumn();
        for (const auto& [prefix, helper] : trialHelpers())
            QTest::addRow("%shelper", prefix) << helper;
    }
    void saysWhichLayersAreOn()
    {
        QFETCH(QString, helper);
        // A trial that fails on any kernel: the helper ends once it has confined itself.
        const Run run
            = runHelper(helper, {"AMBREL_EXTRACT_TRIAL=descriptor:1000", "AMBREL_EXTRACT_DEBUG=1"});
        QCOMPARE(run.status, refused);
        QVERIFY2(run.errors.contains("no_new_privs on"), run.errors.constData());
        QVERIFY2(run.errors.contains("core files and large files on"), run.errors.constData());
        QVERIFY2(run.errors.contains("inherited descriptors closed"), run.errors.constData());
        for (const char* layer : {"landlock", "seccomp"}) {
            const QByteArray said = layer + QByteArray(kernelOffers(layer) ? " on" : " off");
            QVERIFY2(run.errors.contains(said), run.errors.constData());
        }
    }

    // Where the kernel lacks a layer the helper goes without it and reads as before.
    void readsWhereTheKernelLacksLayers_data()
    {
        QTest::addColumn<QString>("lacking");
        QTest::addColumn<QStringList>("saying");

        QTest::newRow("no Landlock") << "landlock" << QStringList {"landlock off", "seccomp on"};
        QTest::newRow("no seccomp") << "seccomp" << QStringList {"landlock on", "seccomp off"};
        QTest::newRow("neither") << "both" << QStringList {"landlock off", "seccomp off"};
    }

    void readsWhereTheKernelLacksLayers()
    {
        QFETCH(QString, lacking);
        QFETCH(QStringList, saying);
        if (!kernelOffers("seccomp"))
            QSKIP("this kernel offers no seccomp, which stands in for the lacking kernel here");
        if (lacking != "landlock" && !kernelOffers("landlock"))
            saying.replace(0, "landlock off");

        QTemporaryDir folder;
        const QString errors = folder.filePath("errors");
        ExtractClient::Options options;
        options.program = AMBREL_KERNEL_WITHOUT_LAYERS;
        options.arguments
            = {lacking.toStdString(), errors.toStdString(), AMBREL_EXTRACT_TRIAL_HELPER};
        options.timeLimit = 180s;
        options.startLimit = 180s;
        qputenv("AMBREL_EXTRACT_DEBUG", "1");
        ExtractClient client(options);
        const std::string data = AMBREL_SOURCE_DIR "/extract/tests/data";
        const auto pdf = client.content(fixtures::target(data + "/text.pdf", "documents", "pdf"));
        const auto video = client.media(fixtures::target(data + "/rotated.mp4", "videos", "mov"));
        qunsetenv("AMBREL_EXTRACT_DEBUG");
        QVERIFY(pdf.value && pdf.value->text);
        QVERIFY(pdf.value->text->starts_with("Annual report"));
        QVERIFY(video.value);
        QCOMPARE(video.value->pixelWidth, std::optional<std::int64_t>(48));
        QCOMPARE(client.startCount(), 1);

        QFile said(errors);
        QVERIFY(said.open(QIODevice::ReadOnly));
        const QByteArray text = said.readAll();
        QVERIFY2(text.contains("no_new_privs on"), text.constData());
        for (const QString& layer : saying)
            QVERIFY2(text.contains(layer.toUtf8()), text.constData());
    }
};

QTEST_GUILESS_MAIN(SandboxTest)
#include "SandboxTest.moc"
