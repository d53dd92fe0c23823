#include "core/platform/crashhandler.h"

#include "core/log/diagnosticlogwriter.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

// Everything below runs inside a signal handler: only async-signal-safe calls (write, open, read, close,
// sigaction, raise), no allocation, no stdio calls, no waiting on a lock (the diagnostic logs' queue is
// only tried). backtrace() is called once at installation so that its unwinder library is already loaded
// when a crash comes.

namespace NYX::Platform {

namespace {

constexpr int kMaxFrames = 64;
constexpr size_t kAltStackSize = 256 * 1024;
constexpr size_t kMapsBufferSize = 512 * 1024;
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

alignas(16) char altStack[kAltStackSize];
char mapsBuffer[kMapsBufferSize];
size_t mapsLength = 0;
std::atomic_flag handling = ATOMIC_FLAG_INIT;
// How long a second crashing thread waits for the first one to finish its block and end the process.
constexpr int kSecondCrashWaitSteps = 50;
constexpr long kSecondCrashWaitStepNs = 100L * 1000 * 1000;

// A small fixed buffer with formatting that never allocates.
class LineWriter
{
public:
    void text(const char *s)
    {
        while (*s && m_length < sizeof m_buffer)
            m_buffer[m_length++] = *s++;
    }
    void text(const char *s, size_t n)
    {
        for (size_t i = 0; i < n && m_length < sizeof m_buffer; ++i)
            m_buffer[m_length++] = s[i];
    }
    void decimal(unsigned long long value, int minWidth = 0)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && n < 24);
        for (int i = n - 1; i >= 0; --i)
            put(digits[i]);
        for (int pad = minWidth - n; pad > 0; --pad)
            put(' ');
    }
    void hex(unsigned long long value)
    {
        static const char kDigits[] = "0123456789abcdef";
        char digits[16];
        int n = 0;
        do {
            digits[n++] = kDigits[value & 0xF];
            value >>= 4;
        } while (value && n < 16);
        text("0x");
        while (n--)
            put(digits[n]);
    }
    void flush()
    {
        size_t done = 0;
        while (done < m_length) {
            const ssize_t written = ::write(STDERR_FILENO, m_buffer + done, m_length - done);
            if (written <= 0)
                break;
            done += static_cast<size_t>(written);
        }
        m_length = 0;
    }

private:
    void put(char c)
    {
        if (m_length < sizeof m_buffer)
            m_buffer[m_length++] = c;
    }

    char m_buffer[512];
    size_t m_length = 0;
};

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void readMaps()
{
    mapsLength = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    while (mapsLength < kMapsBufferSize) {
        const ssize_t n = ::read(fd, mapsBuffer + mapsLength, kMapsBufferSize - mapsLength);
        if (n <= 0)
            break;
        mapsLength += static_cast<size_t>(n);
    }
    ::close(fd);
}

unsigned long long parseHex(const char *&p, const char *end)
{
    unsigned long long value = 0;
    for (; p < end; ++p) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    return value;
}

void skipBlanks(const char *&p, const char *end)
{
    while (p < end && *p == ' ')
        ++p;
}

// Skips the blanks before a field and the field itself.
void skipField(const char *&p, const char *end)
{
    skipBlanks(p, end);
    while (p < end && *p != ' ')
        ++p;
}

// Finds the mapped file holding the address: its base name and the address's offset in the file.
bool findModule(uintptr_t address, const char *&name, size_t &nameLength, unsigned long long &offset)
{
    const char *line = mapsBuffer;
    const char *const bufferEnd = mapsBuffer + mapsLength;
    while (line < bufferEnd) {
        const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', bufferEnd - line));
        if (!lineEnd)
            lineEnd = bufferEnd;
        const char *p = line;
        const unsigned long long start = parseHex(p, lineEnd);
        if (p < lineEnd && *p == '-')
            ++p;
        const unsigned long long stop = parseHex(p, lineEnd);
        if (address >= start && address < stop) {
            skipField(p, lineEnd); // permissions
            skipBlanks(p, lineEnd);
            const unsigned long long fileOffset = parseHex(p, lineEnd);
            skipField(p, lineEnd); // device
            skipField(p, lineEnd); // inode
            skipBlanks(p, lineEnd);
            if (p >= lineEnd || *p != '/')
                return false;
            const char *base = p;
            for (const char *q = p; q < lineEnd; ++q) {
                if (*q == '/')
                    base = q + 1;
            }
            name = base;
            nameLength = static_cast<size_t>(lineEnd - base);
            offset = address - start + fileOffset;
            return true;
        }
        line = lineEnd + 1;
    }
    return false;
}

uintptr_t faultingPc(void *uc)
{
#if defined(__x86_64__)
    return static_cast<uintptr_t>(static_cast<ucontext_t *>(uc)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(static_cast<ucontext_t *>(uc)->uc_mcontext.pc);
#elif defined(__i386__)
    return static_cast<uintptr_t>(static_cast<ucontext_t *>(uc)->uc_mcontext.gregs[REG_EIP]);
#else
    (void)uc;
    return 0;
#endif
}

// Lines still in stderr's buffer go out first, so that the block follows the last lines written before
// the crash. glibc keeps the buffered bytes between the FILE's write base and write pointer.
void writeBufferedStderr()
{
#ifdef __GLIBC__
    const char *begin = stderr->_IO_write_base;
    const char *end = stderr->_IO_write_ptr;
    if (!begin || end <= begin)
        return;
    while (begin < end) {
        const ssize_t written = ::write(STDERR_FILENO, begin, static_cast<size_t>(end - begin));
        if (written <= 0)
            break;
        begin += written;
    }
    stderr->_IO_write_ptr = stderr->_IO_write_base;
#endif
}

void writeCrashBlock(int sig, siginfo_t *info, void *uc)
{
    writeBufferedStderr();
    writePendingDiagnosticLogsAfterCrash();

    const uintptr_t pc = faultingPc(uc);
    LineWriter out;
    out.text("\n=== NYX5 CRASH: Signal ");
    out.decimal(static_cast<unsigned>(sig));
    out.text(" (");
    out.text(signalName(sig));
    out.text(") at ");
    out.hex(pc);
    if (info && info->si_code > 0 && sig != SIGABRT) {
        out.text(", fault address ");
        out.hex(reinterpret_cast<uintptr_t>(info->si_addr));
    }
    out.text(" ===\n");
    out.flush();

    void *frames[kMaxFrames + 8];
    const int count = ::backtrace(frames, kMaxFrames + 8);
    // Start at the interrupted code, skipping the handler's own frames.
    int first = 0;
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<uintptr_t>(frames[i]) == pc) {
            first = i;
            break;
        }
    }
    readMaps();
    for (int i = first, index = 0; i < count && index < kMaxFrames; ++i, ++index) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(frames[i]);
        if (address == 0)
            break;
        const char *name = nullptr;
        size_t nameLength = 0;
        unsigned long long offset = 0;
        out.text("#");
        out.decimal(static_cast<unsigned>(index), 2);
        out.text(" ");
        if (findModule(address, name, nameLength, offset)) {
            out.text(name, nameLength);
            out.text("+");
            out.hex(offset);
        } else {
            out.hex(address);
        }
        out.text("\n");
        out.flush();
    }
    out.text("=== END CRASH ===\n");
    out.flush();
}

void onCrashSignal(int sig, siginfo_t *info, void *uc)
{
    if (!handling.test_and_set()) {
        writeCrashBlock(sig, info, uc);
    } else {
        // Another thread is writing its block (or the handler itself crashed): give it time to end
        // the process, then take the default action.
        const timespec step = {0, kSecondCrashWaitStepNs};
        for (int i = 0; i < kSecondCrashWaitSteps; ++i)
            ::nanosleep(&step, nullptr);
    }
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    ::sigaction(sig, &defaults, nullptr);
    // Delivered with the default action once the handler returns (the signal is blocked until then).
    ::raise(sig);
}

// The alternate signal stack of a thread other than the installing one, mapped when the thread asks for
// it and unmapped when the thread ends.
class ThreadAltStack
{
public:
    ThreadAltStack()
    {
        stack_t current = {};
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
            return;
        void *memory = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED)
            return;
        stack_t stack = {};
        stack.ss_sp = memory;
        stack.ss_size = kAltStackSize;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(memory, kAltStackSize);
            return;
        }
        m_memory = memory;
    }

    ~ThreadAltStack()
    {
        if (!m_memory)
            return;
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(m_memory, kAltStackSize);
    }

    ThreadAltStack(const ThreadAltStack &) = delete;
    ThreadAltStack &operator=(const ThreadAltStack &) = delete;

private:
    void *m_memory = nullptr;
};

} // namespace

void installThreadSignalStack()
{
    thread_local ThreadAltStack stack;
    (void)stack;
}

void installCrashHandler()
{
    void *warmUp[2];
    ::backtrace(warmUp, 2);

    stack_t stack = {};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = onCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int sig : kCrashSignals)
        ::sigaction(sig, &action, nullptr);
}

} // namespace NYX::Platform
