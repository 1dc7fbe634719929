#include <QtTest>

#include "app/model/shell/AmbrelActions.h"
#include "app/platform/SingleInstance.h"
#include "app/platform/tests/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QProcess>

#include <thread>

using namespace ambrel;
using ambrel::test::PrivateBus;

namespace {

// Holds the name and the object of a first launch, but answers Activate only on the thread it
// lives on: a stopped or hung first launch while that thread is blocked.
class SilentOwner : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.ambrel.Ambrel")

public:
    bool claim(QDBusConnection bus)
    {
        return bus.registerObject(QString::fromLatin1(SingleInstance::objectPath), this,
                   QDBusConnection::ExportScriptableSlots)
            && bus.registerService(QString::fromLatin1(SingleInstance::serviceName));
    }

public slots:
    Q_SCRIPTABLE void Activate(const QStringList&) { }
};

// A later launch's claim, made from a thread of its own while this one is blocked until it
// ends, as the first launch's interface thread is while it makes its window.
SingleInstance::Claim claimWhileBlocked(
    PrivateBus& bus, const QStringList& arguments, QString* error = nullptr)
{
    SingleInstance::Claim claimed = SingleInstance::Claim::noBus;
    std::thread later([&] {
        SingleInstance second(bus.connect("second"));
        claimed = second.claim(arguments);
        if (error)
            *error = second.error();
    });
    later.join();
    return claimed;
}

} // namespace

// One instance per session bus: the first launch takes the name, a later one hands over its
// arguments and learns that it may exit; a silent owner or a missing bus is reported.
class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void laterLaunchHandsItsArgumentsToTheFirst()
    {
        PrivateBus bus;
        QVERIFY2(bus.running(), "dbus-daemon did not start");
        SingleInstance first(bus.connect("first"));
        QSignalSpy activated(&first, &SingleInstance::activated);
        QCOMPARE(first.claim({}), SingleInstance::Claim::first);
        QVERIFY(first.error().isEmpty());

        // The first answers on a thread of its own, also while its interface thread is busy;
        // the arguments reach that thread once it is free.
        const QStringList arguments {"--toggle-quick-search", "-AmbrelRoots", "/tmp/ä b"};
        QCOMPARE(claimWhileBlocked(bus, arguments), SingleInstance::Claim::handedOver);
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 30000);
        QCOMPARE(activated.at(0).at(0).toStringList(), arguments);

        // The first still owns the name.
        const QString owner = bus.connect("probe")
                                  .interface()
                                  ->serviceOwner(QString::fromLatin1(SingleInstance::serviceName))
                                  .value();
        QCOMPARE(owner, bus.connect("first").baseService());
    }

    // Something holds the name without answering Activate: the later launch gives up and says
    // which process holds it.
    void aSilentOwnerIsReported_data()
    {
        QTest::addColumn<bool>("withObject");
        QTest::newRow("the name alone") << false;
        QTest::newRow("an owner that never answers") << true;
    }
    void aSilentOwnerIsReported()
    {
        QFETCH(bool, withObject);
        PrivateBus bus;
        QVERIFY2(bus.running(), "dbus-daemon did not start");
        QDBusConnection squatter = bus.connect("squatter");
        SilentOwner owner;
        if (withObject)
            QVERIFY(owner.claim(squatter));
        else
            QVERIFY(squatter.registerService(QString::fromLatin1(SingleInstance::serviceName)));
        QString error;
        QCOMPARE(claimWhileBlocked(bus, {}, &error), SingleInstance::Claim::unanswered);
        QVERIFY2(error.contains("does not answer"), qPrintable(error));
        QVERIFY2(error.contains(QString("process %1").arg(QCoreApplication::applicationPid())),
            qPrintable(error));
    }

    // Any program of the session can call Activate: a quick-search text longer than a search
    // field holds is refused before it reaches the panel.
    void longQuickSearchTextsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        const QString bound(AmbrelActions::maximumTextLength, 'a');
        QTest::newRow("at the bound") << bound << false;
        QTest::newRow("one past it") << bound + "b" << true;
        QTest::newRow("a megabyte") << QString(1 << 20, 'x') << true;
    }
    void longQuickSearchTextsAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        PrivateBus bus;
        QVERIFY2(bus.running(), "dbus-daemon did not start");
        SingleInstance first(bus.connect("first"));
        QSignalSpy activated(&first, &SingleInstance::activated);
        QCOMPARE(first.claim({}), SingleInstance::Claim::first);
        QString error;
        const auto claimed = claimWhileBlocked(bus, {"-AmbrelQuickSearch", text}, &error);
        if (!refused) {
            QCOMPARE(claimed, SingleInstance::Claim::handedOver);
            QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 30000);
            return;
        }
        QCOMPARE(claimed, SingleInstance::Claim::refused);
        QCOMPARE(error, "The search text is longer than 4096 characters.");
        QTest::qWait(100); // nothing is left to happen after the answer
        QCOMPARE(activated.count(), 0);
    }

    void noBusMeansRunningAlone()
    {
        SingleInstance alone(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
        QCOMPARE(alone.claim({}), SingleInstance::Claim::noBus);
        QVERIFY(alone.error().contains("no session bus"));
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
    }

    void theNameIsFreedWhenTheFirstGoes()
    {
        PrivateBus bus;
        QVERIFY2(bus.running(), "dbus-daemon did not start");
        {
            SingleInstance first(bus.connect("first"));
            QCOMPARE(first.claim({}), SingleInstance::Claim::first);
        }
        SingleInstance next(bus.connect("next"));
        QCOMPARE(next.claim({}), SingleInstance::Claim::first);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
