#pragma once
// ScreenHarness: runs one QML component of the Ambrel module headless for a screen test.
//
//   ScreenFixture fixture;                 // a model over a real temporary index (optional)
//   ScreenHarness screen;                  // offscreen window, software renderer
//   QVERIFY(screen.load("CountPill", {{"count", 1234}}));
//   auto* text = screen.find<QQuickItem>("countPillText");
//   screen.click(button);  screen.key(Qt::Key_Right);
//   screen.screenshot("grouped");          // <build>/screenshots/<Test>-grouped.png
//
// Any warning while the harness lives (a QML binding error, a missing property, a failed
// image) fails the running test function: the harness records it and fails the test at its
// next step and when it goes away. Expected warnings are allowed with allowWarning().
// The harness sets the software scene graph, and the window follows the Theme's palette; the
// test runs with QT_QPA_PLATFORM=offscreen.

#include "app/model/tests/ModelFixture.h"
#include "app/views/Theme.h"
#include "app/views/Views.h"
#include "app/views/tests/RecordingFileActions.h"

#include <QDir>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <memory>

namespace ambrel::test {

// A model over a small real index (TemporaryLibrary) and file actions that record what would
// have reached the desktop, made the QML singletons AppModel and FileActions. Make it before the
// harness so that the harness's engine sees them. `Actions` records in `opened` and `shown`; the
// platform's tests put its own file actions over a recording desktop there.
template<typename Actions> struct ScreenFixtureWith {
    TemporaryLibrary library;
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model = library.model(environment);
    Actions fileActions;
    QList<QUrl>& opened = fileActions.opened;
    QList<QList<QUrl>>& shown = fileActions.shown;

    ScreenFixtureWith() { Views::setServices({model.get(), &fileActions}); }
    ~ScreenFixtureWith() { Views::setServices({}); }
};
using ScreenFixture = ScreenFixtureWith<RecordingFileActions>;

// The look the screen tests start from, and return to when a test changed it: the light
// palette (or `appearance`) in the colourful style.
inline void resetLook(const QString& appearance = QStringLiteral("light"))
{
    Theme::instance()->setAppearance(appearance);
    Theme::instance()->setStyle(QStringLiteral("colorful"));
}

class ScreenHarness {
public:
    explicit ScreenHarness(QSize windowSize = {800, 600})
    {
        static const bool software = [] {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            return true;
        }();
        Q_UNUSED(software);
        Views::prepare();
        instance() = this;
        previousHandler_ = qInstallMessageHandler(&ScreenHarness::record);
        engine_ = std::make_unique<QQmlEngine>();
        Views::setUpEngine(*engine_);
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(windowSize);
        window_->setColor(Qt::white);
        Theme::instance()->follow(window_.get());
    }

    ~ScreenHarness()
    {
        root_.reset();
        window_.reset();
        engine_.reset();
        qInstallMessageHandler(previousHandler_);
        instance() = nullptr;
        failOnWarnings();
    }

    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // Loads the module's type with these initial properties into the window, filling it, and
    // shows the window. False (with the errors as warnings) when it does not load.
    bool load(const QString& type, const QVariantMap& properties = {})
    {
        return create(*Views::component(*engine_, u"Ambrel", type), properties);
    }

    // Loads QML text (which imports what it needs), as above.
    bool loadQml(const QByteArray& qml, const QVariantMap& properties = {})
    {
        QQmlComponent component(engine_.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/screen-test/Screen.qml")));
        return create(component, properties);
    }

    // Makes the component's object with these initial properties into the window, as above.
    bool create(QQmlComponent& component, const QVariantMap& properties = {})
    {
        if (component.isError()) {
            for (const auto& error : component.errors())
                qWarning("%s", qPrintable(error.toString()));
            return false;
        }
        QObject* object = component.createWithInitialProperties(properties);
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            for (const auto& error : component.errors())
                qWarning("%s", qPrintable(error.toString()));
            delete object;
            return false;
        }
        root_.reset(item);
        item->setParentItem(window_->contentItem());
        if (item->width() <= 0 || item->height() <= 0)
            item->setSize(window_->size());
        window_->show();
        return settle();
    }

    QQuickWindow* window() const { return window_.get(); }
    QQuickItem* root() const { return root_.get(); }
    QQmlEngine* engine() const { return engine_.get(); }

    // The first item (or object) under the root with this objectName, delegates included.
    template<typename T = QQuickItem> T* find(const QString& objectName)
    {
        failOnWarnings();
        return qobject_cast<T*>(search(root_.get(), objectName));
    }

    // The visible items with this objectName under `under` (the root when none), in tree order;
    // nothing under a hidden item counts.
    QList<QQuickItem*> shown(const QString& objectName, QQuickItem* under = nullptr)
    {
        failOnWarnings();
        QList<QQuickItem*> found;
        collectShown(under ? under : root_.get(), objectName, found);
        return found;
    }

    // The `text` of an item; empty for none.
    static QString textOf(const QObject* item)
    {
        return item ? item->property("text").toString() : QString();
    }

    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(window_.get(), button, modifiers, centreOf(item));
        settle();
    }
    void doubleClick(QQuickItem* item, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseDClick(window_.get(), Qt::LeftButton, modifiers, centreOf(item));
        settle();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window_.get(), Qt::Key(key), modifiers);
        settle();
    }

    // Lets posted events, polish, a frame and what the screen makes asynchronously (a slice at
    // a time, see SlicedIncubation) happen, until neither is left; false after a warning.
    // A delegate made asynchronously may make its own children only when it is first laid out
    // (a list inside a list row fills itself in its polish), and on a loaded machine the frame
    // that polishes may come after any fixed wait: so a scheduled polish counts as unsettled.
    bool settle()
    {
        const auto incubating
            = [this] { return engine_->incubationController()->incubatingObjectCount() > 0; };
        const auto unsettled = [&] {
            return incubating()
                || (window_->isVisible() && QQuickTest::qIsPolishScheduled(window_.get()));
        };
        for (int round = 0; round == 0 || (unsettled() && round < 20); ++round) {
            if (!QTest::qWaitFor([&] { return !incubating(); }, 10000))
                qWarning("what the screen makes asynchronously is not made after 10 s");
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (window_->isVisible()) {
                window_->requestUpdate();
                QTest::qWait(50);
                if (!QQuickTest::qWaitForPolish(window_.get(), 10000))
                    qWarning("the screen is not laid out after 10 s");
            }
        }
        return failOnWarnings();
    }

    // Draws the window and saves it as <build>/screenshots/<test executable>-<name>.png;
    // returns the path (empty when it could not be saved).
    QString screenshot(const QString& name)
    {
        settle();
        // Icons are read on Qt's image threads: the picture shows them once they are in.
        if (QTest::qWaitFor([this] { return !loadingImage(window_->contentItem()); }, 10000))
            settle();
        const QImage image = window_->grabWindow();
        QDir().mkpath(QStringLiteral(AMBREL_SCREENSHOT_DIR));
        const QString path = QStringLiteral(AMBREL_SCREENSHOT_DIR "/%1-%2.png")
                                 .arg(QCoreApplication::applicationName(), name);
        return !image.isNull() && image.save(path) ? path : QString();
    }

    // A warning matching this is expected and does not fail the test.
    void allowWarning(const QRegularExpression& pattern)
    {
        QMutexLocker lock(&mutex_);
        allowed_ << pattern;
    }

    // Takes the warnings recorded so far.
    QStringList takeWarnings()
    {
        QMutexLocker lock(&mutex_);
        return std::exchange(warnings_, {});
    }

private:
    // Whether an image under `item` is still being read.
    static bool loadingImage(QQuickItem* item)
    {
        if (!item)
            return false;
        // QQuickImageBase::Loading
        if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2)
            return true;
        const QList<QQuickItem*> children = item->childItems();
        return std::any_of(children.begin(), children.end(), &ScreenHarness::loadingImage);
    }

    static ScreenHarness*& instance()
    {
        static ScreenHarness* current = nullptr;
        return current;
    }

    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        ScreenHarness* harness = instance();
        if (harness && type != QtDebugMsg && type != QtInfoMsg) {
            QMutexLocker lock(&harness->mutex_);
            bool allowed = false;
            for (const auto& pattern : harness->allowed_)
                allowed = allowed || pattern.match(message).hasMatch();
            if (!allowed)
                harness->warnings_ << message;
        }
        if (harness && harness->previousHandler_)
            harness->previousHandler_(type, context, message);
    }

    bool failOnWarnings()
    {
        const QStringList warnings = takeWarnings();
        if (warnings.isEmpty())
            return true;
        QTest::qFail(qPrintable(QStringLiteral("warnings while showing the screen:\n")
                         + warnings.join(QLatin1Char('\n'))),
            __FILE__, __LINE__);
        return false;
    }

    static QObject* search(QObject* object, const QString& objectName)
    {
        if (!object)
            return nullptr;
        if (object->objectName() == objectName)
            return object;
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems()) {
                if (QObject* found = search(child, objectName))
                    return found;
            }
        }
        // Child items were searched above; searching them again through their QObject parent
        // would visit a tree of depth d up to 2^d times.
        for (QObject* child : object->children()) {
            auto* childItem = qobject_cast<QQuickItem*>(child);
            if (childItem && childItem->parentItem() == object)
                continue;
            if (QObject* found = search(child, objectName))
                return found;
        }
        return nullptr;
    }

    static void collectShown(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found)
    {
        if (!item || !item->isVisible())
            return;
        if (item->objectName() == objectName)
            found << item;
        for (QQuickItem* child : item->childItems())
            collectShown(child, objectName, found);
    }

    QPoint centreOf(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    QtMessageHandler previousHandler_ = nullptr;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> root_;
    QMutex mutex_;
    QStringList warnings_;
    QList<QRegularExpression> allowed_;
};

} // namespace ambrel::test
