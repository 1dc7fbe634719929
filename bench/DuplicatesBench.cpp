// The identical-file finder against jdupes on one generated tree, measured in one run:
//
//   DuplicatesBench [--dir DIR] [--files N] [--bytes TOTAL]
//
// Writes (once) a tree of N files of at least 10000 bytes totalling about TOTAL bytes, where one
// file in ten is a copy of another and many sizes collide by chance, indexes it, warms the page
// cache, and then times `jdupes -r -q` on the tree, a first run of the finder (no stored
// digests) and a second run (with the digests the first stored), each best of three, with the
// bytes each of our runs read (index database included) and the candidates that still have no
// digest, whose quick windows every run reads again. Last, SHA-256 of one large file: the
// finder's hashing against `openssl dgst`.
#include "index/tidy/DuplicateFinder.h"
#include "index/tidy/FileHasher.h"
#include "index/store/IndexStore.h"
#include "index/indexer/Scanner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double bestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        best = std::min(best, secondsOf(work));
    }
    return best;
}

// Bytes this process has read through read() and pread() so far.
long long bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return -1;
}

void writeRandom(const std::string& path, std::size_t size, std::uint64_t seed)
{
    std::vector<std::uint64_t> block((size + 7) / 8);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& word : block) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        word = state;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(size));
}

void makeTree(const std::string& root, int files, double totalBytes)
{
    std::mt19937_64 random(42);
    // Sizes log-uniform from 10 kB; a few large files make up the rest of the total.
    const double low = 10000, high = 300000;
    std::vector<std::size_t> sizes;
    double sum = 0;
    for (int i = 0; i < files; ++i) {
        const double u = std::uniform_real_distribution<double>(0, 1)(random);
        sizes.push_back(std::size_t(low * std::pow(high / low, u)));
        sum += double(sizes.back());
    }
    const int large = std::max(1, files / 1000);
    const double perLarge = std::max(0.0, (totalBytes - sum) / large);
    for (int i = 0; i < large; ++i)
        sizes[std::size_t(i) * 997 % sizes.size()] = std::size_t(perLarge) + std::size_t(i);

    const char* folders[] = {"Documents", "Documents/Work", "Downloads", "Pictures/2024", "Desktop",
        "Music", "Videos", "Documents/Archive/2021"};
    for (const char* folder : folders)
        fs::create_directories(root + "/" + folder);
    std::vector<std::string> written;
    for (int i = 0; i < files; ++i) {
        const std::string path = root + "/" + folders[random() % std::size(folders)] + "/file-"
            + std::to_string(i) + ".bin";
        // One in ten is a copy of an earlier file.
        if (i > 10 && random() % 10 == 0) {
            fs::copy_file(written[random() % written.size()], path);
        } else {
            writeRandom(path, sizes[std::size_t(i)], std::uint64_t(i) + 1);
        }
        written.push_back(path);
    }
}

int runCommand(const std::vector<std::string>& command)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const auto& part : command)
            argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir = "/tmp/ambrel-duplicates-bench";
    int files = 20000;
    double totalBytes = 2e9;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--dir")
            dir = argv[i + 1];
        else if (option == "--files")
            files = std::atoi(argv[i + 1]);
        else if (option == "--bytes")
            totalBytes = std::atof(argv[i + 1]);
    }
    const std::string tree = dir + "/tree";
    const std::string marker = dir + "/tree-" + std::to_string(files) + "-"
        + std::to_string(static_cast<long long>(totalBytes));
    if (!fs::exists(marker)) {
        fs::remove_all(dir);
        fs::create_directories(tree);
        std::printf("writing %d files (%.1f GB) to %s\n", files, totalBytes / 1e9, tree.c_str());
        makeTree(tree, files, totalBytes);
        std::ofstream {marker};
    }

    fs::remove(dir + "/index.sqlite");
    fs::remove(dir + "/index.sqlite-wal");
    fs::remove(dir + "/index.sqlite-shm");
    IndexStore store(dir + "/index.sqlite");
    std::vector<FileRecord> batch;
    long long treeBytes = 0;
    Scanner::scan(tree, {}, [&](FileRecord&& record) {
        treeBytes += record.size;
        batch.push_back(std::move(record));
        if (batch.size() == 1000) {
            store.upsert(batch);
            batch.clear();
        }
    });
    store.upsert(batch);
    std::printf("indexed %lld files, %.2f GB\n", static_cast<long long>(store.count()),
        double(treeBytes) / 1e9);

    // Warm the page cache so that every contender reads from memory.
    runCommand({"sh", "-c", "find '" + tree + "' -type f -exec cat {} + > /dev/null"});

    const double jdupes = bestOf(3, {}, [&] { runCommand({"jdupes", "-r", "-q", tree}); });
    std::size_t groups = 0;
    long long firstRead = 0;
    const auto clearDigests = [&] {
        store.pool().write(
            [](DatabaseConnection& db) { db.execute("UPDATE file SET contentHash = NULL"); });
    };
    const double first = bestOf(3, clearDigests, [&] {
        const long long before = bytesRead();
        groups = DuplicateFinder::findIdentical(store, std::nullopt, {}).size();
        firstRead = bytesRead() - before;
    });
    long long secondRead = 0;
    std::size_t secondGroups = 0;
    const double second = bestOf(3, {}, [&] {
        const long long before = bytesRead();
        secondGroups = DuplicateFinder::findIdentical(store, std::nullopt, {}).size();
        secondRead = bytesRead() - before;
    });
    const auto undigested = store.pool().read([](DatabaseConnection& db) {
        return db
            .fetchValue("SELECT COUNT(*) FROM (" + DuplicateFinder::identicalCandidatesQuery()
                    + ") WHERE contentHash IS NULL",
                {DuplicateFinder::minimumSize, DuplicateFinder::minimumSize})
            .value_or(SqlValue {})
            .toInteger()
            .value_or(-1);
    });
    std::printf("jdupes -r:             %.3f s\n", jdupes);
    std::printf("finder, first run:     %.3f s (%.2f x jdupes), %zu groups, read %.1f MB\n", first,
        first / jdupes, groups, double(firstRead) / 1e6);
    std::printf("finder, second run:    %.3f s (%.1f %% of the first), %zu groups, read %.1f MB\n",
        second, 100 * second / first, secondGroups, double(secondRead) / 1e6);
    std::printf("candidates without a stored digest: %lld\n", static_cast<long long>(undigested));

    const std::string large = dir + "/large.bin";
    if (!fs::exists(large))
        writeRandom(large, std::size_t(1) << 30, 7);
    runCommand({"cat", large});
    const double openssl = bestOf(3, {}, [&] {
        runCommand({"openssl", "dgst", "-sha256", large});
    });
    const double ours = bestOf(3, {}, [&] { FileHasher::full(large); });
    const double gigabytes = double(fs::file_size(large)) / 1e9;
    std::printf("SHA-256 of 1 GiB:      openssl %.2f GB/s, finder %.2f GB/s (%.2f x openssl)\n",
        gigabytes / openssl, gigabytes / ours, openssl / ours);
    return 0;
}
