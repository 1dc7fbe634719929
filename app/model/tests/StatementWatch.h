#pragma once
// StatementWatch: counts the SQL statements of every index connection opened after it was
// installed, by whether they run on the main thread, and can make each one slow, so a test can
// show that the interface thread never waits for the index. Install it before the store opens
// its connections (before TemporaryLibrary).
//
//   StatementWatch::install();
//   TemporaryLibrary library;
//   StatementWatch::start(std::chrono::milliseconds(20));   // every statement sleeps 20 ms
//   ... drive the screens ...
//   QCOMPARE(StatementWatch::mainThreadStatements(), 0);

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include <sqlite3.h>

namespace ambrel::test {

class StatementWatch {
public:
    static void install()
    {
        static const bool installed = [] {
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceConnection));
            return true;
        }();
        Q_UNUSED(installed);
    }

    // Counts from zero from now on, each statement delayed by `delay`.
    static void start(std::chrono::milliseconds delay = {})
    {
        state().main = 0;
        state().workers = 0;
        state().delay = delay.count();
        state().watching = true;
    }
    static void stop() { state().watching = false; }

    static int mainThreadStatements() { return state().main.load(); }
    static int workerStatements() { return state().workers.load(); }

private:
    struct State {
        std::atomic<bool> watching {false};
        std::atomic<int> main {0};
        std::atomic<int> workers {0};
        std::atomic<long long> delay {0};
    };

    static State& state()
    {
        static State watched;
        return watched;
    }

    static int countStatement(unsigned, void*, void*, void*)
    {
        State& watched = state();
        if (!watched.watching)
            return 0;
        const bool onMain = QCoreApplication::instance()
            && QThread::currentThread() == QCoreApplication::instance()->thread();
        ++(onMain ? watched.main : watched.workers);
        if (watched.delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(watched.delay.load()));
        return 0;
    }

    static int traceConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &countStatement, nullptr);
        return SQLITE_OK;
    }
};

} // namespace ambrel::test
