// The batch program when memory runs out: the window's message on standard
// error, exit code 1, nothing exported. Big allocations fail here on demand
// through the program's own operator new.
#include "batch/batch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_bigAllocationsFail{false};
constexpr std::size_t kBig = std::size_t{4} << 20;

void* Allocate(std::size_t size)
{
    if (g_bigAllocationsFail && size >= kBig) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace Qt::Literals::StringLiterals;

TEST(BatchMemory, RunningOutOfMemoryIsReportedAndExportsNothing)
{
    QTemporaryDir out;
    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    tabulon::BatchIo io;
    io.out = &outStream;
    io.err = &errStream;
    io.programDir = out.path();
    g_bigAllocationsFail = true; // the load reads in chunks of 8 MiB
    const int code = tabulon::RunBatch(
        {u"--ausgabe"_s, out.path(), QStringLiteral(TABULON_FIXTURES "/feed.csv")}, io);
    g_bigAllocationsFail = false;
    outStream.flush();
    errStream.flush();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errText, u"Zu wenig Arbeitsspeicher.\n"_s);
    EXPECT_EQ(outText, QString());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}
