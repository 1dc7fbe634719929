#include <QtTest>

#include "app/platform/SingleInstance.h"
#include "app/platform/tests/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QProcess>

#include <thread>

using namespace ambrel;
using ambrel::test::PrivateBus;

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

        // The later launch blocks in its call, as its process would; the first answers here.
        std::optional<SingleInstance::Claim> claimed;
        std::thread later([&] {
            SingleInstance second(bus.connect("second"));
            claimed = second.claim({"--toggle-quick-search", "-AmbrelRoots", "/tmp/ä b"});
        });
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 30000);
        later.join();
        QCOMPARE(claimed, std::optional(SingleInstance::Claim::handedOver));
        QCOMPARE(activated.at(0).at(0).toStringList(),
            (QStringList {"--toggle-quick-search", "-AmbrelRoots", "/tmp/ä b"}));

        // The first still owns the name.
        const QString owner = bus.connect("probe")
                                  .interface()
                                  ->serviceOwner(QString::fromLatin1(SingleInstance::serviceName))
                                  .value();
        QCOMPARE(owner, bus.connect("first").baseService());
    }

    void aSilentOwnerIsReported()
    {
        PrivateBus bus;
        QVERIFY2(bus.running(), "dbus-daemon did not start");
        // Something holds the name without answering Activate.
        QDBusConnection squatter = bus.connect("squatter");
        QVERIFY(squatter.registerService(QString::fromLatin1(SingleInstance::serviceName)));
        SingleInstance later(bus.connect("later"));
        QCOMPARE(later.claim({}), SingleInstance::Claim::unanswered);
        QVERIFY(later.error().contains("does not answer"));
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
