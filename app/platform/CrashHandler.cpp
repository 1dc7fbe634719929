/*
 * Writes a text crash report from inside a fatal-signal handler, then lets the signal end the
 * process as it would have. install() does every step that may allocate or load code: it makes the
 * folder, copies the folder path and a version header into fixed static buffers, runs one
 * backtrace, and sets up the alternate stack and the handler. The handler then only builds the
 * report's path by hand in a stack buffer, writes the signal, the header and the frames with raw
 * write calls, and re-raises. The static buffers are written once by install() and only read
 * afterwards.
 */
#include "app/platform/CrashHandler.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel::CrashHandler {

namespace {

// The handler is installed for each of these, and signalName names exactly these five; any other
// number prints as "signal".
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int maxFrames = 64;

// Prepared by install(), read by the handler.
char folderPath[4096];
// Holds "Version: …\nBuild: …\n", cut at 1024 bytes by install() and stored without a NUL, so
// headerLength says how many bytes handle() writes.
char header[1024];
std::size_t headerLength = 0;
// Set by the first handled signal. A signal that arrives while a report is being written
// (SA_NODEFER lets it in) skips the report and goes straight to raise.
volatile std::sig_atomic_t handling = 0;
// The handler runs on this stack (SA_ONSTACK), so it still has room when the fault was the main
// stack running out.
alignas(16) char alternateStack[64 * 1024];

// Loops because write may take fewer bytes than asked. It retries on EINTR and stops silently on
// any other error or a zero-byte write, since a handler has nowhere to report it.
void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= std::size_t(written);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// Appends `value` in decimal with at least `width` digits; returns the new end.
char* appendNumber(char* out, unsigned long long value, int width)
{
    // Twenty decimal digits cover any unsigned long long, so 24 is enough. Digits are gathered
    // lowest first, then copied out reversed after the zero padding: value 7 with width 2 gives
    // "07", and value 1234 with width 2 gives "1234", never cut.
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int pad = count; pad < width; ++pad)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// The UTC date and time of `seconds` as yyyymmdd-hhmmss, without the C library's time zone
// machinery (not safe in a signal handler): days to a civil date, after H. Hinnant.
char* appendTime(char* out, long long seconds)
{
    // Floors the division for times before 1970: seconds -1 gives days -1 and secondOfDay 86399,
    // that is 23:59:59 on the day before.
    const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const long long secondOfDay = seconds - days * 86400;
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Every field is zero-padded to a fixed width, so for four-digit years the stamp is always
    // eight digits, a dash, then six digits.
    out = appendNumber(out, (unsigned long long)year, 4);
    out = appendNumber(out, (unsigned long long)month, 2);
    out = appendNumber(out, (unsigned long long)day, 2);
    *out++ = '-';
    out = appendNumber(out, (unsigned long long)(secondOfDay / 3600), 2);
    out = appendNumber(out, (unsigned long long)(secondOfDay / 60 % 60), 2);
    out = appendNumber(out, (unsigned long long)(secondOfDay % 60), 2);
    return out;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Copies the symbolised frames from `from` to `to`, each module reduced to its file name:
// "/home/ann/bin/ambrel(main+0x12) [0x55]" becomes "ambrel(main+0x12) [0x55]".
void copyFramesWithoutFolders(int from, int to)
{
    // A line longer than 1024 bytes keeps only its first 1024 bytes; the rest is dropped up to the
    // next newline.
    char line[1024];
    std::size_t length = 0;
    auto flush = [&] {
        std::size_t start = 0;
        // The module part ends at "(" or, without a symbol, at " [".
        std::size_t moduleEnd = length;
        for (std::size_t i = 0; i < length; ++i) {
            if (line[i] == '(' || (line[i] == ' ' && i + 1 < length && line[i + 1] == '[')) {
                moduleEnd = i;
                break;
            }
        }
        // Only slashes before moduleEnd count, so a slash inside the symbol or address part stays
        // in the output.
        for (std::size_t i = 0; i < moduleEnd; ++i) {
            if (line[i] == '/')
                start = i + 1;
        }
        writeAll(to, "  ", 2);
        writeAll(to, line + start, length - start);
        writeAll(to, "\n", 1);
        length = 0;
    };
    char buffer[512];
    for (;;) {
        // Reads the scratch file in chunks from its start until read returns 0 at the end or
        // fails; EINTR is retried.
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[i] == '\n')
                flush();
            else if (length < sizeof line)
                line[length++] = buffer[i];
        }
    }
    // A last line without a newline is still written.
    if (length > 0)
        flush();
}

void handle(int signal)
{
    if (handling == 0) {
        handling = 1;
        // The extra 64 bytes fit "/Ambrel-", the 15-character time, '-', up to 20 pid digits,
        // ".crash" and the NUL; install() has already refused any folder longer than folderPath.
        char path[sizeof folderPath + 64];
        char* end = path;
        for (const char* c = folderPath; *c != '\0'; ++c)
            *end++ = *c;
        const char* prefix = "/Ambrel-";
        for (const char* c = prefix; *c != '\0'; ++c)
            *end++ = *c;
        end = appendTime(end, (long long)::time(nullptr));
        *end++ = '-';
        end = appendNumber(end, (unsigned long long)::getpid(), 1);
        const char* suffix = ".crash";
        for (const char* c = suffix; *c != '\0'; ++c)
            *end++ = *c;
        *end = '\0';

        // O_EXCL and O_NOFOLLOW make the open fail rather than write through an existing file or
        // link. In that case no report is written and the signal is simply re-raised.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char number[24];
            writeText(fd, "Signal: ");
            writeAll(fd, number, std::size_t(appendNumber(number, (unsigned)signal, 1) - number));
            writeText(fd, " (");
            writeText(fd, signalName(signal));
            writeText(fd, ")\n");
            writeAll(fd, header, headerLength);
            writeText(fd, "\nBacktrace:\n");
            void* frames[maxFrames];
            const int count = ::backtrace(frames, maxFrames);
            // Symbolised into a scratch file of its own first, to take the folders out.
            char scratch[sizeof path + 8];
            // The scratch name is the report path plus ".frames"; the 8 bytes copied include the
            // terminating NUL.
            std::memcpy(scratch, path, std::size_t(end - path));
            std::memcpy(scratch + (end - path), ".frames", 8);
            const int frameFile
                = ::open(scratch, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            // Unlinked at once, so the scratch file leaves no name behind even if the process dies
            // during the copy. The open descriptor keeps it readable, and lseek rewinds it before
            // the copy reads it back.
            if (frameFile >= 0) {
                ::unlink(scratch);
                ::backtrace_symbols_fd(frames, count, frameFile);
                ::lseek(frameFile, 0, SEEK_SET);
                copyFramesWithoutFolders(frameFile, fd);
                ::close(frameFile);
            }
            ::close(fd);
        }
    }
    // SA_RESETHAND put the default action back: the signal now ends the process as usual.
    ::raise(signal);
}

} // namespace

bool install(const std::string& folder, const std::string& version, const std::string& build,
    std::string* error)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    // A folder that does not fit folderPath together with its NUL is refused as well, with the
    // same message.
    if (failure || folder.size() + 1 > sizeof folderPath) {
        if (error)
            *error = "cannot make " + folder + ": " + failure.message();
        return false;
    }
    ::chmod(folder.c_str(), 0700);
    // The NUL is copied too; handle() stops at it to find the end of the folder.
    std::memcpy(folderPath, folder.c_str(), folder.size() + 1);
    const std::string text = "Version: " + version + "\nBuild: " + build + "\n";
    headerLength = std::min(text.size(), sizeof header);
    std::memcpy(header, text.data(), headerLength);

    // The first backtrace loads the unwinder; done here, where loading is allowed.
    void* frames[2];
    ::backtrace(frames, 2);

    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action { };
    action.sa_handler = &handle;
    // SA_RESETHAND restores the default action on entry, so the final raise ends the process.
    // SA_NODEFER leaves the signal unblocked, so that raise is delivered at once instead of after
    // the handler returns.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}

} // namespace ambrel::CrashHandler
