// The identical-file finder against jdupes on one tree, measured in one run:
//
//   DuplicatesBench [--dir DIR] [--shape spread|sizes] [--files N] [--bytes TOTAL]
//                   [--tree PATH] [--rounds R] [--dump FILE] [--no-sha]
//
// Writes (once) a generated tree under DIR, or takes an existing one with --tree (such as one
// written by bench/make-tree), indexes it, and then times in R interleaved rounds (default 3)
// `jdupes -r -q` on the tree, a first run of the finder (no stored digests) and a second run
// (with the digests the first stored), reporting medians, with the bytes each of our runs read
// (index database included) and the candidates that still have no digest, whose quick windows
// every run reads again. Shapes: `spread` (default), N files of at least 10000 bytes totalling
// about TOTAL bytes, one in ten a copy of another and many sizes colliding by chance; `sizes`,
// N files (default 3000) sharing five sizes, a third of them copies and one in ten the same as
// an earlier file but for its middle. --dump writes the groups of the last first run and the
// digests it stored, to compare two builds. Last, unless --no-sha, SHA-256 of one large file:
// the finder's hashing against `openssl dgst`.
#include "index/indexer/Scanner.h"
#include "index/store/IndexStore.h"
#include "index/store/WorkQueueSQL.h"
#include "index/tidy/DuplicateFinder.h"
#include "index/tidy/FileHasher.h"

#include <algorithm>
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
#include <sys/resource.h>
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

// Processor time of this process and its waited-for children so far, in seconds.
double processorSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage {};
        ::getrusage(who, &usage);
        for (const timeval& time : {usage.ru_utime, usage.ru_stime})
            total += double(time.tv_sec) + double(time.tv_usec) / 1e6;
    }
    return total;
}

// The wall and processor seconds of each time a contender ran.
struct Times {
    std::vector<double> wall;
    std::vector<double> processor;

    void measure(const std::function<void()>& work)
    {
        const double before = processorSeconds();
        wall.push_back(secondsOf(work));
        processor.push_back(processorSeconds() - before);
    }
};

double bestOf(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, secondsOf(work));
    return best;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

std::vector<char> randomBytes(std::size_t size, std::uint64_t seed)
{
    std::vector<std::uint64_t> block((size + 7) / 8);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& word : block) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        word = state;
    }
    const auto* bytes = reinterpret_cast<const char*>(block.data());
    return std::vector<char>(bytes, bytes + size);
}

void writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void writeRandom(const std::string& path, std::size_t size, std::uint64_t seed)
{
    writeBytes(path, randomBytes(size, seed));
}

const char* const folders[] = {"Documents", "Documents/Work", "Downloads", "Pictures/2024",
    "Desktop", "Music", "Videos", "Documents/Archive/2021"};

void makeFolders(const std::string& root)
{
    for (const char* folder : folders)
        fs::create_directories(root + "/" + folder);
}

void makeSpreadTree(const std::string& root, int files, double totalBytes)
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

    makeFolders(root);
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

// Every file has one of five sizes (within one quick window, within two, and beyond), so every
// file shares its size with hundreds of others: a third are copies of an earlier file of their
// size and one in ten equals an earlier one but for a few bytes in its middle.
void makeSizesTree(const std::string& root, int files)
{
    const std::size_t sizes[] = {20000, 50000, 100000, 140000, 250000};
    std::mt19937_64 random(7);
    makeFolders(root);
    std::vector<std::vector<std::string>> written(std::size(sizes));
    for (int i = 0; i < files; ++i) {
        const std::size_t kind = std::size_t(i) % std::size(sizes);
        const std::size_t size = sizes[kind];
        const std::string path = root + "/" + folders[random() % std::size(folders)] + "/file-"
            + std::to_string(i) + ".bin";
        auto& same = written[kind];
        const auto roll = random() % 30;
        if (!same.empty() && roll < 10) {
            fs::copy_file(same[random() % same.size()], path);
        } else if (!same.empty() && roll < 13) {
            std::ifstream in(same[random() % same.size()], std::ios::binary);
            std::vector<char> bytes(size);
            in.read(bytes.data(), std::streamsize(size));
            for (std::size_t at = size / 2; at < size / 2 + 16; ++at)
                bytes[at] = char(bytes[at] ^ char(random() | 1));
            writeBytes(path, bytes);
        } else {
            writeRandom(path, size, std::uint64_t(i) + 1);
        }
        same.push_back(path);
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

// The groups of a run and every stored digest, sorted, so two builds can be compared.
void dump(const std::string& path, const std::vector<DuplicateGroup>& groups, IndexStore& store)
{
    std::ofstream out(path);
    for (const DuplicateGroup& group : groups) {
        out << "group " << group.reclaimableBytes() << " " << group.id << "\n";
        for (const FileRecord& file : group.files)
            out << "  " << file.path << "\n";
    }
    store.pool().read([&](DatabaseConnection& db) {
        db.forEachRow("SELECT path, contentHash FROM file WHERE contentHash IS NOT NULL ORDER BY "
                      "path",
            {}, [&](const SqlRow& row) {
                out << "digest " << row.text("path") << " " << row.text("contentHash") << "\n";
            });
    });
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir = "/tmp/ambrel-duplicates-bench";
    std::string shape = "spread";
    std::string tree;
    std::string dumpPath;
    int files = 0;
    int rounds = 3;
    bool sha = true;
    double totalBytes = 2e9;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--no-sha")
            sha = false;
        else if (option == "--dir" && hasValue)
            dir = argv[++i];
        else if (option == "--shape" && hasValue)
            shape = argv[++i];
        else if (option == "--tree" && hasValue)
            tree = argv[++i];
        else if (option == "--dump" && hasValue)
            dumpPath = argv[++i];
        else if (option == "--files" && hasValue)
            files = std::atoi(argv[++i]);
        else if (option == "--rounds" && hasValue)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (option == "--bytes" && hasValue)
            totalBytes = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "DuplicatesBench: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (shape != "spread" && shape != "sizes") {
        std::fprintf(stderr, "DuplicatesBench: unknown shape %s\n", shape.c_str());
        return 2;
    }
    if (files <= 0)
        files = shape == "sizes" ? 3000 : 20000;
    fs::create_directories(dir);
    if (tree.empty()) {
        tree = dir + "/tree";
        const std::string marker = dir + "/tree-" + shape + "-" + std::to_string(files) + "-"
            + std::to_string(static_cast<long long>(totalBytes));
        if (!fs::exists(marker)) {
            fs::remove_all(dir);
            fs::create_directories(tree);
            std::printf(
                "writing a %s tree of %d files to %s\n", shape.c_str(), files, tree.c_str());
            if (shape == "sizes")
                makeSizesTree(tree, files);
            else
                makeSpreadTree(tree, files, totalBytes);
            std::ofstream {marker};
        }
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
    std::printf("indexed %lld files, %.2f GB, under %s\n", static_cast<long long>(store.count()),
        double(treeBytes) / 1e9, tree.c_str());

    // An untimed jdupes run first brings whatever the contenders read into the page cache.
    runCommand({"jdupes", "-r", "-q", tree});

    Times jdupesTimes, firstTimes, secondTimes;
    std::vector<DuplicateGroup> groups;
    std::size_t secondGroups = 0;
    long long firstRead = 0;
    long long secondRead = 0;
    for (int round = 0; round < rounds; ++round) {
        jdupesTimes.measure([&] { runCommand({"jdupes", "-r", "-q", tree}); });
        store.pool().write(
            [](DatabaseConnection& db) { db.execute("UPDATE file SET contentHash = NULL"); });
        firstTimes.measure([&] {
            const long long before = bytesRead();
            groups = DuplicateFinder::findIdentical(store, std::nullopt, {});
            firstRead = bytesRead() - before;
        });
        if (round == rounds - 1 && !dumpPath.empty())
            dump(dumpPath, groups, store);
        secondTimes.measure([&] {
            const long long before = bytesRead();
            secondGroups = DuplicateFinder::findIdentical(store, std::nullopt, {}).size();
            secondRead = bytesRead() - before;
        });
        std::printf("round %d: jdupes %.3f s, first %.3f s, second %.3f s\n", round + 1,
            jdupesTimes.wall.back(), firstTimes.wall.back(), secondTimes.wall.back());
    }
    const auto undigested = store.pool().read([](DatabaseConnection& db) {
        return db
            .fetchValue("SELECT COUNT(*) FROM file WHERE contentHash IS NULL AND id IN "
                        "(SELECT id FROM ("
                    + DuplicateFinder::identicalCandidatesQuery()
                    + ") WHERE size IN (SELECT size FROM file WHERE size >= ?1 AND "
                    + WorkQueueSQL::duplicateCandidateCondition()
                    + " GROUP BY size HAVING COUNT(*) > 1))",
                {DuplicateFinder::minimumSize})
            .value_or(SqlValue {})
            .toInteger()
            .value_or(-1);
    });
    const double jdupes = median(jdupesTimes.wall);
    const double first = median(firstTimes.wall);
    const double second = median(secondTimes.wall);
    std::printf("medians of %d rounds:\n", rounds);
    std::printf("jdupes -r:             %.3f s\n", jdupes);
    std::printf("finder, first run:     %.3f s (%.2f x jdupes), %zu groups, read %.1f MB\n", first,
        first / jdupes, groups.size(), double(firstRead) / 1e6);
    std::printf("finder, second run:    %.3f s (%.1f %% of the first), %zu groups, read %.1f MB\n",
        second, 100 * second / first, secondGroups, double(secondRead) / 1e6);
    // On a busy machine the threads get what the scheduler leaves them; the processor time
    // each contender used does not depend on that.
    const double jdupesProcessor = median(jdupesTimes.processor);
    const double firstProcessor = median(firstTimes.processor);
    const double secondProcessor = median(secondTimes.processor);
    std::printf("processor time:        jdupes %.3f s, first run %.3f s (%.2f x jdupes), second "
                "run %.3f s (%.1f %% of the first)\n",
        jdupesProcessor, firstProcessor, firstProcessor / jdupesProcessor, secondProcessor,
        100 * secondProcessor / firstProcessor);
    std::printf("candidates without a stored digest: %lld\n", static_cast<long long>(undigested));

    if (!sha)
        return 0;
    const std::string large = dir + "/large.bin";
    if (!fs::exists(large))
        writeRandom(large, std::size_t(1) << 30, 7);
    runCommand({"cat", large});
    const double openssl = bestOf(3, [&] { runCommand({"openssl", "dgst", "-sha256", large}); });
    const double ours = bestOf(3, [&] { FileHasher::full(large); });
    const double gigabytes = double(fs::file_size(large)) / 1e9;
    std::printf("SHA-256 of 1 GiB:      openssl %.2f GB/s, finder %.2f GB/s (%.2f x openssl)\n",
        gigabytes / openssl, gigabytes / ours, openssl / ours);
    return 0;
}
