// The CPUs helpers and worker threads are counted from: the affinity mask, lowered by the
// tightest cgroup quota on the way from the process's cgroup to the root.
#include "index/platform/UsableCpus.h"

#include <QMap>
#include <QTest>

#include <pthread.h>
#include <sched.h>
#include <thread>

using namespace ambrel;

using CgroupFiles = QMap<QString, QString>;

// UsableCpus::fromMaskAndCgroups is checked against a table of cgroup layouts through a map that
// plays the file reader. UsableCpus::measure is checked live, on a thread kept to part of the CPUs
// this process may use.
class UsableCpusTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds four columns. The first is the CPU count of the affinity mask and the second
    // the text of /proc/self/cgroup. The third holds the cgroup files, keyed by path below the
    // cgroup mount, and the fourth the count expected.
    void fromMaskAndCgroups_data()
    {
        QTest::addColumn<unsigned>("inMask");
        QTest::addColumn<QString>("procSelfCgroup");
        QTest::addColumn<CgroupFiles>("files");
        QTest::addColumn<unsigned>("expected");

        // A cgroup v2 line (hierarchy 0, no controllers) naming the process's cgroup; cpu.max is
        // looked up at this path and at each level above it.
        const QString v2 = QStringLiteral("0::/user.slice/app.scope\n");
        const QString level = QStringLiteral("user.slice/app.scope/cpu.max");
        QTest::newRow("2 of 8 in the mask, no quota")
            << 2u << v2 << CgroupFiles {{level, "max 100000\n"}} << 2u;
        QTest::newRow("one CPU") << 1u << v2 << CgroupFiles {} << 1u;
        // A mask count of 0 still yields 1, so no row expects a count below one.
        QTest::newRow("mask unknown") << 0u << v2 << CgroupFiles {} << 1u;
        // cpu.max holds the quota over the period: 200000 / 100000 = 2 CPUs, which is below the
        // mask's 8.
        QTest::newRow("quota below the mask")
            << 8u << v2 << CgroupFiles {{level, "200000 100000\n"}} << 2u;
        // The quota allows 4 but the mask only 2, and the smaller of the two wins.
        QTest::newRow("quota above the mask")
            << 2u << v2 << CgroupFiles {{level, "400000 100000\n"}} << 2u;
        // 150000 / 100000 = 1.5 CPUs, rounded up to 2.
        QTest::newRow("fraction of a CPU rounds up")
            << 8u << v2 << CgroupFiles {{level, "150000 100000\n"}} << 2u;
        // 20000 / 100000 = 0.2 CPUs, which rounds up to 1.
        QTest::newRow("below one CPU: still one")
            << 8u << v2 << CgroupFiles {{level, "20000 100000\n"}} << 1u;
        // The period need not be 100000: 150000 / 50000 = 3. A missing final newline is accepted
        // too.
        QTest::newRow("other period") << 8u << v2 << CgroupFiles {{level, "150000 50000"}} << 3u;

        // An odd file sets no limit: the mask counts.
        for (const char* odd : {"", "max", "200000", "200000 0", "-200000 100000", "0 100000",
                 "two hundred", "200000 100000 1", "0x30000 100000"}) {
            // These rows cover an empty file, a lone field, a zero period, a negative or zero
            // quota, words, an extra field and a hexadecimal quota. Each must leave the mask's 8
            // in force.
            QTest::addRow("malformed cpu.max \"%s\"", odd)
                << 8u << v2 << CgroupFiles {{level, odd}} << 8u;
        }

        // Every level on the way up counts: user.slice allows 4 and app.scope allows 3, so the
        // result is 3.
        QTest::newRow("nested: the deeper level tighter")
            << 8u << v2
            << CgroupFiles {{"user.slice/cpu.max", "400000 100000"}, {level, "300000 100000"}}
            << 3u;
        // Here the ancestor's 2 is below the deeper level's 3, so the result is 2.
        QTest::newRow("nested: the higher level tighter")
            << 8u << v2
            << CgroupFiles {{"user.slice/cpu.max", "200000 100000"}, {level, "300000 100000"}}
            << 2u;
        // "max" at the deeper level lifts nothing: the ancestor's limit of 2 still holds.
        QTest::newRow("nested: no limit below a limit")
            << 8u << v2
            << CgroupFiles {{"user.slice/cpu.max", "200000 100000"}, {level, "max 100000"}} << 2u;
        // A container with its own cgroup namespace sees its cgroup as the root.
        QTest::newRow("quota at the root")
            << 8u << QStringLiteral("0::/\n") << CgroupFiles {{"cpu.max", "300000 100000\n"}} << 3u;
        QTest::newRow("no cgroup files") << 8u << v2 << CgroupFiles {} << 8u;
        // With no cgroup text there is no path to follow, so even a cpu.max at the level's path is
        // not read.
        QTest::newRow("no /proc/self/cgroup")
            << 8u << QString() << CgroupFiles {{level, "100000 100000"}} << 8u;
        // A path that climbs above the namespace root with ".." makes no file count, not even the
        // root's cpu.max.
        QTest::newRow("cgroup outside the namespace: nothing read")
            << 8u << QStringLiteral("0::/../../system.slice\n")
            << CgroupFiles {{"cpu.max", "100000 100000"},
                   {"../../system.slice/cpu.max", "100000 100000"}}
            << 8u;

        // cgroup v1: the cpu controller's quota over its period, -1 for none.
        const QString v1 = QStringLiteral("9:name=systemd:/docker/c1\n"
                                          "3:cpuset:/docker/c1\n"
                                          "2:cpu,cpuacct:/docker/c1\n"
                                          "0::/docker/c1\n");
        // v1 files sit under "cpu/" followed by the path on the line whose controller list holds
        // cpu.
        const QString quota = QStringLiteral("cpu/docker/c1/cpu.cfs_quota_us");
        const QString period = QStringLiteral("cpu/docker/c1/cpu.cfs_period_us");
        // 300000 / 100000 = 3 CPUs.
        QTest::newRow("v1 quota") << 8u << v1
                                  << CgroupFiles {{quota, "300000\n"}, {period, "100000\n"}} << 3u;
        QTest::newRow("v1 -1: no limit")
            << 8u << v1 << CgroupFiles {{quota, "-1\n"}, {period, "100000\n"}} << 8u;
        // 50000 / 100000 = 0.5 CPUs, rounded up to 1.
        QTest::newRow("v1 fraction")
            << 8u << v1 << CgroupFiles {{quota, "50000\n"}, {period, "100000\n"}} << 1u;
        // A quota with no readable period sets no limit.
        QTest::newRow("v1 quota without its period")
            << 8u << v1 << CgroupFiles {{quota, "100000\n"}} << 8u;
        // The process's own v1 folder has no files, but the mount's root does, so v1 is also
        // walked up to the root: 200000 / 100000 = 2.
        QTest::newRow("v1 quota at the mount's root")
            << 8u << v1
            << CgroupFiles {{"cpu/cpu.cfs_quota_us", "200000"}, {"cpu/cpu.cfs_period_us", "100000"}}
            << 2u;
        // v1 gives 3 and the v2 file at docker/, an ancestor of /docker/c1, gives 2; the smaller,
        // 2, wins.
        QTest::newRow("v1 and v2 both: the tighter")
            << 8u << v1
            << CgroupFiles {{quota, "300000"}, {period, "100000"},
                   {"docker/cpu.max", "200000 100000"}}
            << 2u;
        // The controller list must name cpu itself: a line listing only cpuacct makes the files
        // under cpu/x unread.
        QTest::newRow("v1 cpuacct alone is not the cpu controller")
            << 8u << QStringLiteral("2:cpuacct:/x\n")
            << CgroupFiles {{"cpu/x/cpu.cfs_quota_us", "100000"},
                   {"cpu/x/cpu.cfs_period_us", "100000"}}
            << 8u;
    }

    void fromMaskAndCgroups()
    {
        QFETCH(unsigned, inMask);
        QFETCH(QString, procSelfCgroup);
        QFETCH(CgroupFiles, files);
        QFETCH(unsigned, expected);

        // A path missing from the map reads as a file that does not exist.
        const auto read = [&files](const std::string& path) -> std::optional<std::string> {
            const auto found = files.constFind(QString::fromStdString(path));
            if (found == files.constEnd())
                return std::nullopt;
            return found->toStdString();
        };
        QCOMPARE(
            UsableCpus::fromMaskAndCgroups(inMask, procSelfCgroup.toStdString(), read), expected);
    }

    // The real count on a thread kept to some of the CPUs this process may use: never more.
    void measureFollowsTheAffinityMask_data()
    {
        QTest::addColumn<int>("cpus");
        QTest::newRow("one CPU") << 1;
        QTest::newRow("two CPUs") << 2;
    }

    void measureFollowsTheAffinityMask()
    {
        QFETCH(int, cpus);
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        QCOMPARE(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
        // Skipped unless the process may use more CPUs than the thread will be kept to, so that a
        // count taken from the full set could not pass.
        if (CPU_COUNT(&allowed) <= cpus)
            QSKIP("This process may not use more CPUs than the thread would be kept to");
        cpu_set_t kept;
        CPU_ZERO(&kept);
        // Keeps the first `cpus` allowed CPUs, in index order.
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &kept);
                ++taken;
            }
        }
        int status = -1;
        unsigned measured = 0;
        // The mask is set inside a new thread so the test thread's own mask stays unchanged.
        // status and measured are read only after the join.
        std::thread thread([&] {
            status = ::pthread_setaffinity_np(::pthread_self(), sizeof kept, &kept);
            measured = UsableCpus::measure();
        });
        thread.join();
        QCOMPARE(status, 0);
        // Only an upper bound is checked: a cgroup quota on the machine may lower the count
        // further, but never above the thread's mask.
        QVERIFY2(measured >= 1 && measured <= unsigned(cpus),
            qPrintable(QStringLiteral("measured %1").arg(measured)));
    }
};

QTEST_GUILESS_MAIN(UsableCpusTest)
#include "UsableCpusTest.moc"
