#include <QtTest>

#include "app/platform/RenderBackend.h"

#include <QDir>
#include <QFile>
#include <QQuickWindow>

using namespace ambrel;

namespace {

// The processes this one has started and not yet waited for.
QStringList childProcesses()
{
    QStringList children;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly))
            children
                += QString::fromLatin1(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return children;
}

} // namespace

class RenderBackendTest : public QObject {
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<bool>("software");

        const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        QTest::newRow("llvmpipe") << llvmpipe << QString() << QString() << true;
        QTest::newRow("softpipe") << QStringLiteral("softpipe") << QString() << QString() << true;
        QTest::newRow("classic swrast")
            << QStringLiteral("Software Rasterizer") << QString() << QString() << true;
        QTest::newRow("zink over lavapipe")
            << QStringLiteral("zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))")
            << QString() << QString() << true;
        QTest::newRow("no OpenGL at all") << QString() << QString() << QString() << true;
        QTest::newRow("Intel") << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
                               << QString() << QString() << false;
        QTest::newRow("AMD") << QStringLiteral(
            "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)")
                             << QString() << QString() << false;
        QTest::newRow("NVIDIA") << QStringLiteral("NVIDIA GeForce GTX 1650/PCIe/SSE2") << QString()
                                << QString() << false;
        QTest::newRow("virtual GPU drawn by the host")
            << QStringLiteral("virgl (AMD Radeon RX 6600)") << QString() << QString() << false;
        QTest::newRow("user names the OpenGL backend over llvmpipe")
            << llvmpipe << QStringLiteral("rhi") << QString() << false;
        QTest::newRow("user names an API over llvmpipe")
            << llvmpipe << QString() << QStringLiteral("opengl") << false;
        QTest::newRow("user names software over hardware")
            << QStringLiteral("NVIDIA GeForce GTX 1650/PCIe/SSE2") << QStringLiteral("software")
            << QString() << false; // Qt reads it itself; the choice is left to it
    }
    // The software renderer only where OpenGL is drawn by the processor, and never against what
    // the user named.
    void choice()
    {
        QFETCH(QString, renderer);
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(bool, software);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/someone"));
        if (!quickBackend.isNull())
            environment.insert(QStringLiteral("QT_QUICK_BACKEND"), quickBackend);
        if (!rhiBackend.isNull())
            environment.insert(QStringLiteral("QSG_RHI_BACKEND"), rhiBackend);
        QCOMPARE(RenderBackend::useSoftware(renderer, environment), software);
    }

    void applied_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("left open") << QByteArray() << QByteArray();
        QTest::newRow("QT_QUICK_BACKEND") << QByteArray("QT_QUICK_BACKEND") << QByteArray("rhi");
        QTest::newRow("QSG_RHI_BACKEND") << QByteArray("QSG_RHI_BACKEND") << QByteArray("opengl");
    }
    // What start-up does with this machine's own OpenGL: the windows' API follows the choice, and
    // an environment that names a backend is left to Qt.
    void applied()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        const QByteArray quick = qgetenv("QT_QUICK_BACKEND");
        const QByteArray rhi = qgetenv("QSG_RHI_BACKEND");
        qunsetenv("QT_QUICK_BACKEND");
        qunsetenv("QSG_RHI_BACKEND");
        if (!variable.isEmpty())
            qputenv(variable.constData(), value);
        QQuickWindow::setSceneGraphBackend(QString());

        const bool chose = RenderBackend::choose();
        const bool expected = variable.isEmpty()
            && RenderBackend::isSoftwareRenderer(RenderBackend::openGlRenderer());
        QCOMPARE(chose, expected);
        QCOMPARE(QQuickWindow::sceneGraphBackend(), chose ? QStringLiteral("software") : QString());

        qunsetenv(variable.constData());
        if (!quick.isNull())
            qputenv("QT_QUICK_BACKEND", quick);
        if (!rhi.isNull())
            qputenv("QSG_RHI_BACKEND", rhi);
    }

    void serverFacts_data()
    {
        QTest::addColumn<bool>("glx");
        QTest::addColumn<bool>("directRendering");
        QTest::addColumn<QByteArray>("vendors");
        QTest::addColumn<bool>("device");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("softwareOnly");
        const QByteArray none;
        QTest::newRow("Mesa without DRI on a machine without a device")
            << true << false << QByteArray("mesa") << false << none << true;
        QTest::newRow("Mesa on every screen")
            << true << false << QByteArray("mesa mesa") << false << none << true;
        QTest::newRow("no GLX: no context can be made")
            << false << false << QByteArray() << true << none << true;
        QTest::newRow("DRI3 or DRI2 offered")
            << true << true << QByteArray("mesa") << false << none << false;
        QTest::newRow("a graphics device on this machine")
            << true << false << QByteArray("mesa") << true << none << false;
        QTest::newRow("NVIDIA's GLX (drawn on its device, even remotely)")
            << true << false << QByteArray("nvidia") << false << none << false;
        QTest::newRow("Mesa on one screen, another vendor on the other")
            << true << false << QByteArray("mesa nvidia") << false << none << false;
        QTest::newRow("a server that names no vendor")
            << true << false << QByteArray() << false << none << false;
        QTest::newRow("Gallium driver named") << true << false << QByteArray("mesa") << false
                                              << QByteArray("GALLIUM_DRIVER") << false;
        QTest::newRow("Mesa's loader told another driver")
            << true << false << QByteArray("mesa") << false
            << QByteArray("MESA_LOADER_DRIVER_OVERRIDE") << false;
        QTest::newRow("indirect rendering asked for")
            << true << false << QByteArray("mesa") << false << QByteArray("LIBGL_ALWAYS_INDIRECT")
            << false;
        QTest::newRow("GLX vendor library named")
            << true << false << QByteArray("mesa") << false
            << QByteArray("__GLX_VENDOR_LIBRARY_NAME") << false;
    }
    // OpenGL is taken for the processor's from the X server's facts alone only where no device
    // can draw it; anything else is left to reading the renderer, so hardware OpenGL is kept.
    void serverFacts()
    {
        QFETCH(bool, glx);
        QFETCH(bool, directRendering);
        QFETCH(QByteArray, vendors);
        QFETCH(bool, device);
        QFETCH(QByteArray, variable);
        QFETCH(bool, softwareOnly);
        RenderBackend::GlxServer server;
        server.glx = glx;
        server.directRendering = directRendering;
        server.vendors = vendors;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/someone"));
        if (!variable.isEmpty())
            environment.insert(QString::fromLatin1(variable), QStringLiteral("1"));
        QCOMPARE(RenderBackend::drawsOnlyInSoftware(server, environment, device), softwareOnly);
    }

    // The facts are read from the X server as they are: where they say the processor draws,
    // the renderer Qt's own context names is a software rasteriser, and start-up loads no driver
    // in a copy of the process to learn it. Run on X11 as well as offscreen.
    void serverFactsAgreeWithTheRenderer()
    {
        QVERIFY(!RenderBackend::glxServer(":12345").has_value());
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Qt draws on X11 only in the X11 run of this test");
        const std::optional<RenderBackend::GlxServer> server
            = RenderBackend::glxServer(qgetenv("DISPLAY"));
        QVERIFY(server.has_value());
        // The test's own X server (Xvfb) offers Mesa's GLX and names its vendor.
        QVERIFY(server->glx);
        QCOMPARE(server->vendors, QByteArray("mesa"));
        const bool softwareOnly = RenderBackend::drawsOnlyInSoftware(
            *server, QProcessEnvironment::systemEnvironment(), RenderBackend::hasGraphicsDevice());
        if (softwareOnly)
            QVERIFY(RenderBackend::isSoftwareRenderer(RenderBackend::openGlRenderer()));

        QQuickWindow::setSceneGraphBackend(QString());
        const QStringList before = childProcesses();
        QByteArray program("ambrel");
        std::array<char*, 2> argv {program.data(), nullptr};
        RenderBackend::startChoosing(1, argv.data());
        const QStringList started = childProcesses();
        const bool chose = RenderBackend::choose();
        if (softwareOnly) {
            QCOMPARE(started, before);
            QVERIFY(chose);
            QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
        } else {
            QCOMPARE(chose, RenderBackend::isSoftwareRenderer(RenderBackend::openGlRenderer()));
        }
    }

    // The renderer read early, in a copy of the process on a connection of its own, chooses as
    // a context made at the choice does, whatever the environment: the early reading is used only
    // where the windows draw through GLX on X11, and otherwise set aside. Run on X11 as well as
    // offscreen.
    void earlyReadingChoosesAlike_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("arguments");
        const QStringList plain {QStringLiteral("ambrel")};
        QTest::newRow("left open") << QByteArray() << QByteArray() << plain;
        QTest::newRow("QT_QUICK_BACKEND")
            << QByteArray("QT_QUICK_BACKEND") << QByteArray("rhi") << plain;
        QTest::newRow("QSG_RHI_BACKEND")
            << QByteArray("QSG_RHI_BACKEND") << QByteArray("opengl") << plain;
        QTest::newRow("EGL on X11")
            << QByteArray("QT_XCB_GL_INTEGRATION") << QByteArray("xcb_egl") << plain;
        QTest::newRow("a Wayland session")
            << QByteArray("WAYLAND_DISPLAY") << QByteArray("wayland-0") << plain;
        QTest::newRow("another platform named")
            << QByteArray() << QByteArray()
            << QStringList {QStringLiteral("ambrel"), QStringLiteral("-platform"),
                   QStringLiteral("offscreen")};
        QTest::newRow("another display named")
            << QByteArray() << QByteArray()
            << QStringList {QStringLiteral("ambrel"), QStringLiteral("--display=:12345")};
        // A launch that hands its arguments over ends the reading; were it to choose after all,
        // it would make a context itself.
        QTest::newRow("reading ended") << QByteArray("stop") << QByteArray() << plain;
    }
    void earlyReadingChoosesAlike()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(QStringList, arguments);
        const bool stop = variable == "stop";
        if (stop)
            variable.clear();
        const QByteArray saved = variable.isEmpty() ? QByteArray() : qgetenv(variable.constData());
        if (!variable.isEmpty())
            qputenv(variable.constData(), value);
        QQuickWindow::setSceneGraphBackend(QString());
        std::vector<QByteArray> words;
        std::vector<char*> argv;
        for (const QString& argument : arguments)
            words.push_back(argument.toLocal8Bit());
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        RenderBackend::startChoosing(int(words.size()), argv.data());
        if (stop)
            RenderBackend::stopChoosing();
        const bool chose = RenderBackend::choose();
        const bool userNamed = variable == "QT_QUICK_BACKEND" || variable == "QSG_RHI_BACKEND";
        const bool expected
            = !userNamed && RenderBackend::isSoftwareRenderer(RenderBackend::openGlRenderer());
        const QString backend = QQuickWindow::sceneGraphBackend();

        if (!variable.isEmpty())
            qunsetenv(variable.constData());
        if (!saved.isNull())
            qputenv(variable.constData(), saved);
        QCOMPARE(chose, expected);
        QCOMPARE(backend, chose ? QStringLiteral("software") : QString());
    }

    // On X11 the early reading names the renderer Qt's own context names; a display that cannot
    // be reached names nothing.
    void earlyReadingNamesTheSameRenderer()
    {
        QVERIFY(!RenderBackend::glxRenderer(":12345").has_value());
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Qt draws on X11 only in the X11 run of this test");
        const std::optional<QString> early = RenderBackend::glxRenderer(qgetenv("DISPLAY"));
        QVERIFY(early.has_value());
        QCOMPARE(*early, RenderBackend::openGlRenderer());
    }
};

QTEST_MAIN(RenderBackendTest)
#include "RenderBackendTest.moc"
